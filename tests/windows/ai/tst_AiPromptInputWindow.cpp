// The AI prompt card offscreen: its layout, keys, model menu, shimmer and
// how it ends, and the awaitable card the AI flows ask through.

#include "windows/ai/AiPromptInputWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyledButton.h"
#include "controls/text/PlainTextPane.h"
#include "core/settings/AppSettings.h"
#include "platform/windows/WindowHelper.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiModelDropDownScroller.h"
#include "windows/ai/AiModelMenuRows.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiPromptInputWindows.h"

#include "support/TestSupport.h"
#include "support/TopLevelWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using Ostrane::Controls::PlainTextPane;
using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AiPromptPreset;
using Ostrane::Core::AppSettings;
using Ostrane::Platform::WindowHelper;
using Ostrane::Services::AiPromptInputResult;
using Ostrane::Windows::AiModelMenuRows;
using Ostrane::Windows::AiPromptInputWindow;
using Ostrane::Windows::AiPromptInputWindows;

namespace {

AiApiConfig Provider(const QString& id, const QString& name, const QString& model)
{
    AiApiConfig config;
    config.Id = id;
    config.Name = name;
    config.DefaultModel = model;
    config.IsEnabled = true;
    return config;
}

// A card shown offscreen; deleted by its own close or the test's cleanup.
AiPromptInputWindow* OpenCard(const QString& initial = {}, AiPromptInputWindow::Clock clock = {})
{
    auto* card = clock ? new AiPromptInputWindow(initial, std::move(clock)) : new AiPromptInputWindow(initial);
    card->show();
    if (!QTest::qWaitForWindowExposed(card))
        qWarning("the card was not exposed");
    return card;
}

int RowOf(const AiPromptInputWindow& card, const QString& model)
{
    const auto& items = card.ModelList()->Items();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).IsModel() && items.at(i).ModelId == model)
            return i;
    return -1;
}

QString SavedModel()
{
    return AppSettings::Load()->AiModel;
}

} // namespace

class tst_AiPromptInputWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(AppSettings::SettingsPath());
        AppSettings::ResetCurrentForTesting();
    }
    void cleanup() { Tamrix::Test::DeleteTopLevelWidgets<AiPromptInputWindow>(); }

    void layout();
    void initialPromptEndsAtTheCaret();
    void promptBoxGrowsToItsHighest();
    void lineBreaks_data();
    void lineBreaks();
    void enterConfirms_data();
    void enterConfirms();
    void escapeCancelsWithoutSaving();
    void escapeClosesThePresetListFirst();
    void enterPicksThePreset();
    void modelChoiceStaysInMemory();
    void confirmSavesTheModel();
    void failedSaveStillConfirms();
    void deactivationCancels();
    void shimmer();
    void closingCleansUp();
    void askPromptAsync();
};

void tst_AiPromptInputWindow::layout()
{
    AiPromptInputWindow* card = OpenCard();
    QCOMPARE(card->windowTitle(), u"AI 识图提问"_qs);
    QVERIFY(card->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Alpha and the card's shadow only where a compositor shows them.
    QVERIFY(!WindowHelper::HasCompositor());
    QVERIFY(!card->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(card->RootCardBorder->BoxShadow().isEmpty());
    QCOMPARE(card->width(), 528);
    // Not resizable: the layout fixes the size.
    QCOMPARE(card->minimumSize(), card->maximumSize());
    QVERIFY(card->RootCardBorder && card->ShimmerSweepOverlay && card->TxtPromptInput && card->CmbModelSelect &&
            card->BtnSendPrompt);
    QCOMPARE(card->RootCardBorder->geometry(), QRect(24, 18, 480, card->height() - 18 - 34));
    QCOMPARE(card->TxtPromptInput->placeholderText(), u"输入提示词或提问…（@ 唤起预设，Enter 发送，Esc 退出）"_qs);
    QCOMPARE(card->PromptScroller()->height(), 54);
    QCOMPARE(card->BtnSendPrompt->toolTip(), u"发送 (Enter)"_qs);
    QVERIFY(card->TxtPromptInput->hasFocus());
}

void tst_AiPromptInputWindow::initialPromptEndsAtTheCaret()
{
    AiPromptInputWindow* card = OpenCard(u"描述这张图"_qs);
    QCOMPARE(card->TxtPromptInput->Text(), u"描述这张图"_qs);
    QCOMPARE(card->TxtPromptInput->SelectionStart(), 5);
    QCOMPARE(card->TxtPromptInput->SelectionEnd(), 5);
    AiPromptInputWindow* blank = OpenCard(u"   "_qs);
    QCOMPARE(blank->TxtPromptInput->Text(), QString());
}

void tst_AiPromptInputWindow::promptBoxGrowsToItsHighest()
{
    AiPromptInputWindow* card = OpenCard();
    const int height = card->height();
    card->TxtPromptInput->SetText(u"一\n二\n三"_qs);
    QTRY_COMPARE(card->PromptScroller()->height(), 60);
    QTRY_COMPARE(card->height(), height + 6);
    card->TxtPromptInput->SetText(QString(u"行\n"_qs).repeated(20));
    QTRY_COMPARE(card->PromptScroller()->height(), 150);
}

void tst_AiPromptInputWindow::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::newRow("Ctrl+Enter at the caret") << u"abcd"_qs << 2 << 2 << int(Qt::ControlModifier) << u"ab\ncd"_qs << 3;
    QTest::newRow("Shift+Enter over a selection") << u"abc"_qs << 1 << 2 << int(Qt::ShiftModifier) << u"a\nc"_qs << 2;
    QTest::newRow("a selection made backwards") << u"abc"_qs << 2 << 1 << int(Qt::ControlModifier) << u"a\nc"_qs << 2;
    QTest::newRow("at the end") << u"ab"_qs << 2 << 2 << int(Qt::ShiftModifier) << u"ab\n"_qs << 3;
}

void tst_AiPromptInputWindow::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    AiPromptInputWindow* card = OpenCard(text);
    card->TxtPromptInput->SetSelection(anchor, position);
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(card->TxtPromptInput->Text(), expected);
    QCOMPARE(card->TxtPromptInput->SelectionStart(), caret);
    QCOMPARE(card->TxtPromptInput->SelectionEnd(), caret);
    QVERIFY(!card->IsClosing());
}

void tst_AiPromptInputWindow::enterConfirms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("Enter, trimmed") << u"  这是什么？ "_qs << int(Qt::Key_Return) << 0 << u"这是什么？"_qs;
    QTest::newRow("Alt+Enter") << u"x"_qs << int(Qt::Key_Return) << int(Qt::AltModifier) << u"x"_qs;
    QTest::newRow("keypad Enter") << u"y"_qs << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << u"y"_qs;
    QTest::newRow("empty box") << QString() << int(Qt::Key_Return) << 0 << u""_qs;
}

void tst_AiPromptInputWindow::enterConfirms()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, prompt);
    const QPointer<AiPromptInputWindow> card = OpenCard();
    QSignalSpy closed(card.data(), &AiPromptInputWindow::Closed);
    card->TxtPromptInput->insertPlainText(typed);
    QTest::keyClick(card->TxtPromptInput, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(closed.count(), 1);
    QVERIFY(card->IsConfirmed());
    QCOMPARE(card->PromptText(), prompt);
    QVERIFY(!card->PromptText().isNull());
    QVERIFY(!card->isVisible());
    // Once only: a later cancel changes nothing.
    card->CancelAndClose();
    QVERIFY(card->IsConfirmed());
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(!card);
}

void tst_AiPromptInputWindow::escapeCancelsWithoutSaving()
{
    const QPointer<AiPromptInputWindow> card = OpenCard();
    QSignalSpy closed(card.data(), &AiPromptInputWindow::Closed);
    card->CmbModelSelect->setCurrentIndex(RowOf(*card, u"deepseek-chat"_qs));
    QCOMPARE(AppSettings::Current()->AiModel, u"deepseek-chat"_qs);
    QTest::keyClicks(card->TxtPromptInput, u"abc"_qs);
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!card->IsConfirmed());
    QVERIFY(card->PromptText().isNull());
    // The box never saw the Escape; the choice stays in memory only.
    QCOMPARE(card->TxtPromptInput->Text(), u"abc"_qs);
    QCOMPARE(AppSettings::Current()->AiModel, u"deepseek-chat"_qs);
    QCOMPARE(SavedModel(), QString());
    card->ConfirmAndClose();
    QVERIFY(!card->IsConfirmed());
}

void tst_AiPromptInputWindow::escapeClosesThePresetListFirst()
{
    AiPromptInputWindow* card = OpenCard();
    QSignalSpy closed(card, &AiPromptInputWindow::Closed);
    QTest::keyClicks(card->TxtPromptInput, u"@"_qs);
    QVERIFY(card->MentionPopup()->IsOpen());
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Escape);
    QVERIFY(!card->MentionPopup()->IsOpen());
    QVERIFY(!card->IsClosing());
    QCOMPARE(card->TxtPromptInput->Text(), u"@"_qs);
    // Escape reaches the card from any of its controls.
    card->CmbModelSelect->setFocus();
    QTest::keyClick(card->CmbModelSelect, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!card->IsConfirmed());
}

void tst_AiPromptInputWindow::enterPicksThePreset()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    AiPromptPreset code;
    code.Id = u"code"_qs;
    code.Name = u"代码解析"_qs;
    code.Content = u"  解析这段代码  "_qs;
    AiPromptPreset text;
    text.Id = u"text"_qs;
    text.Name = u"提取文字"_qs;
    text.Content = u"提取图中文字"_qs;
    text.IsDefault = true;
    settings->AiPromptPresets = {code, text};
    AiPromptInputWindow* card = OpenCard(u"请，"_qs);
    card->TxtPromptInput->insertPlainText(u"@文字"_qs);
    QCOMPARE(card->MentionPopup()->MatchNames(), QStringList{u"提取文字"_qs});
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Return);
    QVERIFY(!card->IsClosing());
    QVERIFY(!card->MentionPopup()->IsOpen());
    QCOMPARE(card->TxtPromptInput->Text(), u"请，提取图中文字"_qs);
    QCOMPARE(card->TxtPromptInput->SelectionStart(), 8);
    // The next Enter sends.
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Return);
    QVERIFY(card->IsConfirmed());
    QCOMPARE(card->PromptText(), u"请，提取图中文字"_qs);
}

void tst_AiPromptInputWindow::modelChoiceStaysInMemory()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->AiConfigs = {Provider(u"p1"_qs, u"甲"_qs, u"m1"_qs), Provider(u"p2"_qs, u"乙"_qs, u"m2"_qs)};
    settings->AiModel = u"m2"_qs;
    settings->AiActiveConfigId = u"p2"_qs;
    AiPromptInputWindow* card = OpenCard();
    QCOMPARE(card->CmbModelSelect->currentIndex(), RowOf(*card, u"m2"_qs));
    QCOMPARE(card->SelectedModel(), u"m2"_qs);
    QCOMPARE(card->SelectedProvider(), u"p2"_qs);

    card->CmbModelSelect->setCurrentIndex(RowOf(*card, u"m1"_qs));
    QCOMPARE(settings->AiModel, u"m1"_qs);
    QCOMPARE(settings->AiActiveConfigId, u"p1"_qs);
    QCOMPARE(SavedModel(), QString());
    // Header rows cannot be chosen.
    QCOMPARE(card->ModelList()->flags(card->ModelList()->index(0)), Qt::NoItemFlags);
}

void tst_AiPromptInputWindow::confirmSavesTheModel()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->AiActiveConfigId = u"kept"_qs;
    AiPromptInputWindow* card = OpenCard();
    // No provider has models: the built-in group, whose id is never stored.
    QCOMPARE(card->ModelList()->Items().first().ConfigId, AiModelMenuRows::BuiltInConfigId);
    card->CmbModelSelect->setCurrentIndex(RowOf(*card, u"qwen-vl-max"_qs));
    QCOMPARE(card->SelectedProvider(), AiModelMenuRows::BuiltInConfigId);
    card->BtnSendPrompt->click();
    QVERIFY(card->IsConfirmed());
    QCOMPARE(SavedModel(), u"qwen-vl-max"_qs);
    QCOMPARE(AppSettings::Load()->AiActiveConfigId, u"default"_qs);
}

void tst_AiPromptInputWindow::failedSaveStillConfirms()
{
    // A folder where the file should be: the settings cannot be replaced.
    QVERIFY(QDir().mkpath(AppSettings::SettingsPath() + u"/blocked"_qs));
    AiPromptInputWindow* card = OpenCard(u"q"_qs);
    const Tamrix::Test::LogWatch log;
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Return);
    QVERIFY(card->IsConfirmed());
    QCOMPARE(card->PromptText(), u"q"_qs);
    QVERIFY(log.Contains(u"WARN"_qs, u"[AiPromptInputWindow] 同步模型设置失败: "_qs));
    QVERIFY(QDir().rmpath(AppSettings::SettingsPath() + u"/blocked"_qs) ||
            QDir(AppSettings::SettingsPath()).removeRecursively());
}

void tst_AiPromptInputWindow::deactivationCancels()
{
    AiPromptInputWindow* card = OpenCard();
    QEvent deactivate(QEvent::WindowDeactivate);
    // While the drop-down is open a lost activation is only noted.
    card->CmbModelSelect->showPopup();
    QTRY_VERIFY(card->CmbModelSelect->view()->isVisible());
    QCoreApplication::sendEvent(card, &deactivate);
    QVERIFY(card->DeactivatedWhileMenuOpen());
    QVERIFY(!card->IsClosing());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(card, &activate);
    QVERIFY(!card->DeactivatedWhileMenuOpen());
    card->CmbModelSelect->hidePopup();
    QVERIFY(!card->IsClosing());

    QCoreApplication::sendEvent(card, &deactivate);
    QVERIFY(card->IsClosing());
    QVERIFY(!card->IsConfirmed());
}

void tst_AiPromptInputWindow::shimmer()
{
    auto now = std::make_shared<qint64>(1000);
    AiPromptInputWindow* card = OpenCard({}, [now] { return *now; });
    QTimer* timer = card->ShimmerTimer();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), 16);
    QVERIFY(card->ShimmerSweepOverlay->isVisible());
    *now = 1375;
    // Half-way: eased 0.875, X = 528 * 2.2 * 0.875 - 528; the peak opacity.
    QTRY_VERIFY(qAbs(card->ShimmerX() - 488.4) < 1e-9);
    QVERIFY(qAbs(card->ShimmerOpacity() - 0.45) < 1e-9);
    *now = 1750;
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(card->ShimmerX(), 528 * 1.2);
    QCOMPARE(card->ShimmerOpacity(), 0.0);
    QVERIFY(!card->ShimmerSweepOverlay->isVisible());
    // The program's icon, once opened.
    QTRY_VERIFY(!card->windowIcon().isNull());
}

void tst_AiPromptInputWindow::closingCleansUp()
{
    AiPromptInputWindow* card = OpenCard();
    QTest::keyClicks(card->TxtPromptInput, u"@"_qs);
    QVERIFY(card->MentionPopup()->IsOpen());
    QVERIFY(card->ShimmerTimer());
    card->CancelAndClose();
    QVERIFY(!card->MentionPopup()->IsOpen());
    QVERIFY(!card->ShimmerTimer());
    QVERIFY(!card->ModelScroller()->Timer() || !card->ModelScroller()->Timer()->isActive());
}

namespace {

AiPromptInputWindow* ShownCard()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* card = qobject_cast<AiPromptInputWindow*>(widget); card && card->isVisible() && !card->IsClosing())
            return card;
    return nullptr;
}

QCoro::Task<void> Ask(AiPromptInputWindows& windows, std::shared_ptr<std::optional<AiPromptInputResult>> out)
{
    QCoro::Task<AiPromptInputResult> asking = windows.AskPromptAsync(u"起始"_qs);
    *out = co_await std::move(asking);
}

} // namespace

void tst_AiPromptInputWindow::askPromptAsync()
{
    AiPromptInputWindows windows;
    auto confirmed = std::make_shared<std::optional<AiPromptInputResult>>();
    Ask(windows, confirmed);
    QTRY_VERIFY(ShownCard());
    AiPromptInputWindow* card = ShownCard();
    QCOMPARE(card->TxtPromptInput->Text(), u"起始"_qs);
    card->TxtPromptInput->insertPlainText(u"问题"_qs);
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Return);
    QTRY_VERIFY(confirmed->has_value());
    QVERIFY((*confirmed)->IsConfirmed);
    QCOMPARE((*confirmed)->PromptText, u"起始问题"_qs);

    auto cancelled = std::make_shared<std::optional<AiPromptInputResult>>();
    Ask(windows, cancelled);
    QTRY_VERIFY(ShownCard());
    QTest::keyClick(ShownCard()->TxtPromptInput, Qt::Key_Escape);
    QTRY_VERIFY(cancelled->has_value());
    QVERIFY(!(*cancelled)->IsConfirmed);
    QVERIFY((*cancelled)->PromptText.isNull());

    auto dropped = std::make_shared<std::optional<AiPromptInputResult>>();
    Ask(windows, dropped);
    QTRY_VERIFY(ShownCard());
    delete ShownCard();
    QTRY_VERIFY(dropped->has_value());
    QVERIFY(!(*dropped)->IsConfirmed);
}

QTEST_MAIN(tst_AiPromptInputWindow)
#include "tst_AiPromptInputWindow.moc"
