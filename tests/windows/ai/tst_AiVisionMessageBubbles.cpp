// The AI chat window's message bubbles on a real X server: their trees,
// corners and theme colours, the reasoning panel by hand, the stop and copy
// buttons, both context menus with the real clipboard, and which links the
// window hands to the desktop.

#include "windows/ai/AiVisionResultWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "themes/ThemeResolver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::CornerRadius;
using Ostrane::Controls::SelectableMarkdownTextBlock;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiVisionResultWindow;

namespace {

const int Long = 10000;
const QString TestMark = u"[tst] bubbles next test"_qs;

// The window's delays, run when the test says so.
class RecordedDelays
{
public:
    AiVisionResultWindow::Environment Environment()
    {
        AiVisionResultWindow::Environment environment = AiVisionResultWindow::DefaultEnvironment();
        environment.Delay = [this](int ms, QObject* context, std::function<void()> done) {
            m_pending.append({ms, QPointer<QObject>(context), std::move(done)});
        };
        return environment;
    }

    int Count(int ms) const
    {
        return int(std::count_if(m_pending.cbegin(), m_pending.cend(), [ms](const Pending& p) { return p.Ms == ms; }));
    }

    void Fire(int ms)
    {
        for (qsizetype i = 0; i < m_pending.size();) {
            if (m_pending.at(i).Ms != ms) {
                ++i;
                continue;
            }
            const Pending due = m_pending.takeAt(i);
            if (due.Context)
                due.Done();
        }
    }

    void Clear() { m_pending.clear(); }

private:
    struct Pending
    {
        int Ms;
        QPointer<QObject> Context;
        std::function<void()> Done;
    };
    QList<Pending> m_pending;
};

// Where the desktop would have opened an address.
class UrlSink : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened << url; }
};

int CountLog(const QString& level, const QString& text)
{
    const QList<Ostrane::Core::LogEntry> all = AppLogger::GetSnapshot();
    qsizetype start = 0;
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).Message == TestMark) {
            start = i + 1;
            break;
        }
    }
    int count = 0;
    for (qsizetype i = start; i < all.size(); ++i)
        // An error's first line; the exception's description follows it.
        count += all.at(i).Level == level && all.at(i).Message.section(u"\r\n"_qs, 0, 0) == text ? 1 : 0;
    return count;
}

QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    painter.fillRect(2, 2, width / 3, height / 3, Qt::yellow);
    return image;
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

bool ToastSays(const AiVisionResultWindow& window, const QString& text)
{
    return QTest::qWaitFor([&] { return window.ToastText->text() == text; }, Long);
}

QAction* Action(const QWidget* bubble, const char* menuName, const QString& text)
{
    const auto* menu = bubble->findChild<QMenu*>(QString::fromLatin1(menuName));
    if (menu == nullptr)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The menu's visible entries as it would open now, "|" for a separator.
QStringList VisibleEntries(const QWidget* bubble, const char* menuName)
{
    auto* menu = bubble->findChild<QMenu*>(QString::fromLatin1(menuName));
    emit menu->aboutToShow();
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            entries << (action->isSeparator() ? u"|"_qs : action->text());
    }
    return entries;
}

QString ChipCaption(const StyledButton* chip)
{
    const auto* label = chip->Content() ? chip->Content()->findChild<TextBlock*>() : nullptr;
    return label != nullptr ? label->text() + (label->font().weight() >= QFont::DemiBold ? u" (bold)"_qs : u""_qs)
                            : QString();
}

} // namespace

class tst_AiVisionMessageBubbles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        AppSettings::ResetCurrentForTesting();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        m_delays.Clear();
        AiVisionResultWindow::SetEnvironment(m_delays.Environment());
        QGuiApplication::clipboard()->setText(u"before"_qs);
        AppLogger::Info(TestMark);
    }

    void userBubble_data();
    void userBubble();
    void userTextTakesFocusOnPress();
    void wrappedQuestionShowsEveryLine();
    void brandIcon();
    void aiBubble();
    void bubbleColoursFollowTheTheme();
    void reasoningPanelByHand();
    void stopFollowsTheStatusRow();
    void copyButton();
    void aiMenu_data();
    void aiMenu();
    void answerImage_data();
    void answerImage();
    void userMenu();
    void userMenuEntries_data();
    void userMenuEntries();
    void openUrl_data();
    void openUrl();

private:
    RecordedDelays m_delays;
};

void tst_AiVisionMessageBubbles::userBubble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("text under a wide picture, kept at 220 wide")
        << u"看看这张图"_qs << QSize(880, 360) << QSize(220, 90);
    QTest::newRow("a tall picture, kept at 180 high") << u"问"_qs << QSize(100, 400) << QSize(45, 180);
    QTest::newRow("a small picture as it is") << u"问"_qs << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("a picture without text") << u"  "_qs << QSize(300, 300) << QSize(180, 180);
    QTest::newRow("text alone") << u"line one\nline <two>"_qs << QSize() << QSize();
}

void tst_AiVisionMessageBubbles::userBubble()
{
    QFETCH(QString, text);
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    const bool hasPicture = picture.isValid();
    AiVisionResultWindow window;
    auto* bubble = qobject_cast<ContinuousBorder*>(
        window.AddUserMessageBubble(text, hasPicture ? Picture(picture.width(), picture.height()) : QImage()));
    QVERIFY(bubble != nullptr);
    QCOMPARE(CountLog(u"INFO"_qs,
                      u"[AiVisionWindow] AddUserMessageBubble: textLength=%1, hasThumbnail=%2"_qs.arg(text.size())
                          .arg(hasPicture ? u"True"_qs : u"False"_qs)),
             1);

    const double control = window.ScreenRadius(u"OztRadiusControl"_qs);
    const double small = window.ScreenRadius(u"OztRadiusSmall"_qs);
    QVERIFY(control > 0 && small > 0 && small != control);
    QCOMPARE(bubble->CornerRadius(), CornerRadius(control, control, small, control));
    QCOMPARE(bubble->BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(bubble->Padding(), hasPicture ? QMarginsF(10, 10, 10, 10) : QMarginsF(14, 10, 14, 10));
    QCOMPARE(bubble->parentWidget()->layout()->contentsMargins(), QMargins(40, 4, 0, 8));
    QVERIFY(bubble->parentWidget()->parentWidget() == window.ChatMessagesContainer);
    QVERIFY(window.EmptyStatePanel->isHidden());

    const auto* label = bubble->findChild<TextBlock*>(u"UserMessageText"_qs);
    QCOMPARE(label != nullptr, !text.trimmed().isEmpty());
    if (label != nullptr) {
        QCOMPARE(label->property("SelectionBrush").value<QColor>(),
                 window.ThemeBrush(u"OztOcrSelectionBrush"_qs).color());
        QCOMPARE(label->Foreground(), window.ThemeBrush(u"OztChatBubbleUserText"_qs).color());
        QVERIFY(label->wordWrap());
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Shown as written, markup and line breaks included.
        QVERIFY(label->text().contains(text.toHtmlEscaped()));
    }
    const auto* image = bubble->findChild<QLabel*>(u"UserMessageImage"_qs);
    QCOMPARE(image != nullptr, hasPicture);
    if (!hasPicture) {
        QVERIFY(bubble->Child() == label);
        return;
    }
    QCOMPARE(image->pixmap().size(), shown);
    const auto* frame = qobject_cast<ContinuousBorder*>(image->parentWidget());
    QVERIFY(frame != nullptr);
    QCOMPARE(frame->CornerRadius(), CornerRadius(control));
    QCOMPARE(frame->Background().color(), window.ThemeBrush(u"OztImagePreviewBg"_qs).color());
    const QLayout* stack = bubble->Child()->layout();
    QCOMPARE(stack->spacing(), 8);
    QCOMPARE(stack->indexOf(const_cast<ContinuousBorder*>(frame)), 0);
    if (label != nullptr) {
        QCOMPARE(stack->indexOf(const_cast<TextBlock*>(label)), 1);
        QCOMPARE(label->contentsMargins(), QMargins(4, 2, 4, 2));
    }
}

void tst_AiVisionMessageBubbles::userTextTakesFocusOnPress()
{
    AiVisionResultWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* bubble = window.AddUserMessageBubble(u"选中我再复制"_qs, QImage());
    auto* label = bubble->findChild<TextBlock*>(u"UserMessageText"_qs);
    QVERIFY(QTest::qWaitFor([&] { return label->isVisible() && label->width() > 0; }, Long));
    window.TxtPromptInput->setFocus();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(label->hasFocus());
}

void tst_AiVisionMessageBubbles::wrappedQuestionShowsEveryLine()
{
    AiVisionResultWindow window;
    window.resize(560, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Longer than the widest bubble, so it wraps beside any picture.
    QWidget* bubble =
        window.AddUserMessageBubble(u"这张图里是什么？请详细说明一下图中的内容。"_qs.repeated(3), Picture(600, 300));
    auto* label = bubble->findChild<TextBlock*>(u"UserMessageText"_qs);
    QVERIFY(QTest::qWaitFor([&] { return label->isVisible() && label->width() > 0; }, Long));
    QVERIFY(QTest::qWaitFor([&] { return label->height() >= label->heightForWidth(label->width()); }, Long));
    QVERIFY(label->heightForWidth(label->width()) >= 2 * 20);
}

void tst_AiVisionMessageBubbles::brandIcon()
{
    const AiVisionResultWindow window;
    for (const QString& name : {u"White"_qs, u"Black"_qs}) {
        const std::unique_ptr<QLabel> icon = window.TryLoadBrandIcon(name, 20);
        QVERIFY(icon != nullptr);
        QCOMPARE(icon->size(), QSize(20, 20));
        QVERIFY(!icon->pixmap().isNull());
    }
    QVERIFY(window.TryLoadBrandIcon(u"Purple"_qs, 20) == nullptr);
    QVERIFY(window.TryLoadBrandIcon(u"White"_qs, 0) == nullptr);
}

void tst_AiVisionMessageBubbles::aiBubble()
{
    AiVisionResultWindow window;
    const QTime before = QTime::currentTime();
    const auto parts = window.AddAiMessageBubble(u"model-a"_qs);
    const double control = window.ScreenRadius(u"OztRadiusControl"_qs);
    const double small = window.ScreenRadius(u"OztRadiusSmall"_qs);

    const QWidget* row = parts.Bubble->parentWidget()->parentWidget();
    QCOMPARE(row->maximumWidth(), 600);
    QVERIFY(row->parentWidget() == window.ChatMessagesContainer);
    const auto* avatar = row->findChild<ContinuousBorder*>(u"AiAvatar"_qs);
    QCOMPARE(avatar->size(), QSize(28, 28));
    QCOMPARE(avatar->CornerRadius(), CornerRadius(14));
    QCOMPARE(avatar->Background().color(), window.ThemeBrush(u"OztAccentBrush"_qs).color());

    QCOMPARE(row->findChild<TextBlock*>(u"AiName"_qs)->text(), u"Tamrix AI"_qs);
    QCOMPARE(row->findChild<TextBlock*>(u"AiModelName"_qs)->text(), u"model-a"_qs);
    const QString time = row->findChild<TextBlock*>(u"AiTime"_qs)->text();
    QVERIFY(QRegularExpression(u"^\\d\\d:\\d\\d$"_qs).match(time).hasMatch());
    QVERIFY(time == before.toString(u"HH:mm"_qs) || time == QTime::currentTime().toString(u"HH:mm"_qs));

    QCOMPARE(parts.Bubble->CornerRadius(), CornerRadius(small, control, control, control));
    QCOMPARE(parts.Bubble->Padding(), QMarginsF(14, 11, 14, 11));
    QCOMPARE(parts.ContentStack->layout()->spacing(), 4);
    QVERIFY(parts.ReasoningPanel->isHidden());
    QCOMPARE(parts.ReasoningTitle->text(), u"深度思考中..."_qs);
    QCOMPARE(parts.ReasoningToggleText->text(), u"⌃ 收起"_qs);
    QVERIFY(!parts.ReasoningBody->isHidden());
    QCOMPARE(parts.ReasoningHeader->cursor().shape(), Qt::PointingHandCursor);

    QCOMPARE(parts.AnswerView->BaseFontSize(), 13.5);
    QVERIFY(!parts.AnswerView->CompactLayout());
    QVERIFY(parts.AnswerView->UseWorkspaceAppearance());
    QCOMPARE(parts.ReasoningView->BaseFontSize(), 12.5);
    QVERIFY(parts.ReasoningView->CompactLayout());
    QCOMPARE(parts.ReasoningView->PanelSpacing(), 4);
    const auto* dimmed = qobject_cast<QGraphicsOpacityEffect*>(parts.ReasoningView->graphicsEffect());
    QVERIFY(dimmed != nullptr);
    QCOMPARE(dimmed->opacity(), 0.88);
    QCOMPARE(parts.StatusText->text(), u"AI 正在思考并输出中..."_qs);
    QVERIFY(!parts.StatusRow->isHidden());

    QCOMPARE(parts.StopButton->text(), u"停止生成"_qs);
    QVERIFY(StyleClasses::Has(parts.StopButton, u"chipGhost"_qs));
    QCOMPARE(parts.CopyButton->text(), u"复制"_qs);
    QVERIFY(StyleClasses::Has(parts.CopyButton, u"chipGhost"_qs));
    QVERIFY(StyleClasses::Has(parts.CopyImageButton, u"chipAccent"_qs));
    QCOMPARE(ChipCaption(parts.CopyImageButton), u"复制图片"_qs);
    QCOMPARE(parts.CopyImageButton->toolTip(), u"将 AI 分析排版渲染为一张品牌长图并复制到剪贴板"_qs);

    const auto* menu = parts.Bubble->findChild<QMenu*>(u"AiBubbleMenu"_qs);
    QStringList items;
    for (const QAction* action : menu->actions()) {
        QVERIFY(!action->icon().isNull());
        items << action->text();
    }
    QCOMPARE(items, (QStringList{u"复制纯文本"_qs, u"复制 Markdown 源码"_qs, u"复制思考过程"_qs, u"复制生成图片"_qs}));

    // The bubble's parts are the current ones; a later menu choice leaves
    // the header as it was asked.
    QVERIFY(window.CurrentBubble().AnswerView == parts.AnswerView);
    QVERIFY(window.CurrentBubble().ReasoningPanel == parts.ReasoningPanel);
    window.InitModelList(u"model-b"_qs);
    QCOMPARE(row->findChild<TextBlock*>(u"AiModelName"_qs)->text(), u"model-a"_qs);
}

void tst_AiVisionMessageBubbles::bubbleColoursFollowTheTheme()
{
    AiVisionResultWindow window;
    QWidget* user = window.AddUserMessageBubble(u"q"_qs, QImage());
    const auto parts = window.AddAiMessageBubble(u"m"_qs);
    const auto* userBubble = qobject_cast<ContinuousBorder*>(user);
    const auto check = [&] {
        QCOMPARE(userBubble->Background().color(), window.ThemeBrush(u"OztChatBubbleUserBg"_qs).color());
        QCOMPARE(userBubble->BorderBrush().color(), window.ThemeBrush(u"OztChatBubbleUserBorder"_qs).color());
        QCOMPARE(parts.Bubble->Background().color(), window.ThemeBrush(u"OztChatBubbleAiBg"_qs).color());
        QCOMPARE(parts.Bubble->BorderBrush().color(), window.ThemeBrush(u"OztSoftBorderBrush"_qs).color());
    };
    check();
    const QColor light = parts.Bubble->Background().color();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    check();
    QVERIFY(parts.Bubble->Background().color() != light);
    // A missing radius key gives a square corner.
    QCOMPARE(window.ScreenRadius(u"OztNoSuchRadius"_qs), 0.0);
    QCOMPARE(window.ScreenRadius(u"OztAccentBrush"_qs), 0.0);
}

void tst_AiVisionMessageBubbles::reasoningPanelByHand()
{
    AiVisionResultWindow window;
    const auto older = window.AddAiMessageBubble(u"m"_qs);
    const auto current = window.AddAiMessageBubble(u"m"_qs);
    QVERIFY(window.ThinkingExpanded());

    QTest::mouseClick(older.ReasoningHeader, Qt::LeftButton);
    QVERIFY(older.ReasoningBody->isHidden());
    QCOMPARE(older.ReasoningToggleText->text(), u"⌄ 展开"_qs);
    QVERIFY(!current.ReasoningBody->isHidden());
    QVERIFY(window.ThinkingExpanded());

    QTest::mouseClick(current.ReasoningHeader, Qt::LeftButton);
    QVERIFY(current.ReasoningBody->isHidden());
    QCOMPARE(current.ReasoningToggleText->text(), u"⌄ 展开"_qs);
    QVERIFY(!window.ThinkingExpanded());
    QTest::mouseClick(current.ReasoningHeader, Qt::LeftButton);
    QVERIFY(!current.ReasoningBody->isHidden());
    QCOMPARE(current.ReasoningToggleText->text(), u"⌃ 收起"_qs);
    QVERIFY(window.ThinkingExpanded());
    // Only the left button toggles.
    QTest::mouseClick(current.ReasoningHeader, Qt::RightButton);
    QVERIFY(!current.ReasoningBody->isHidden());
}

void tst_AiVisionMessageBubbles::stopFollowsTheStatusRow()
{
    AiVisionResultWindow window;
    const auto parts = window.AddAiMessageBubble(u"m"_qs);
    QVERIFY(!parts.StopButton->isHidden());
    parts.StatusRow->hide();
    QVERIFY(parts.StopButton->isHidden());
    parts.StatusRow->show();
    QVERIFY(!parts.StopButton->isHidden());

    // It stops the question that runs now, from any bubble.
    const auto newer = window.AddAiMessageBubble(u"m"_qs);
    Q_UNUSED(newer);
    const std::stop_source running;
    window.SetCurrentCancellation(running);
    QTest::mouseClick(parts.StopButton, Qt::LeftButton);
    QVERIFY(running.stop_requested());
}

void tst_AiVisionMessageBubbles::copyButton()
{
    AiVisionResultWindow window;
    const auto parts = window.AddAiMessageBubble(u"m"_qs);
    QTest::mouseClick(parts.CopyButton, Qt::LeftButton);
    QCOMPARE(ClipboardText(), u"before"_qs);
    QCOMPARE(parts.CopyButton->text(), u"复制"_qs);
    QCOMPARE(m_delays.Count(AiVisionResultWindow::CopyCaptionMilliseconds), 0);

    parts.AnswerView->SetMarkdown(u"## 结论\n\n**粗体** 与 `代码`"_qs);
    QTest::mouseClick(parts.CopyButton, Qt::LeftButton);
    QCOMPARE(ClipboardText(), u"结论\n\n粗体 与 代码"_qs);
    QCOMPARE(parts.CopyButton->text(), u"✓ 已复制"_qs);
    QVERIFY(ToastSays(window, u"已复制此条回复纯文本到剪贴板"_qs));
    QCOMPARE(CountLog(u"INFO"_qs, u"[AiVisionWindow] HeaderCopyButton: Copied AI response plain text."_qs), 1);
    QCOMPARE(m_delays.Count(AiVisionResultWindow::CopyCaptionMilliseconds), 1);
    m_delays.Fire(AiVisionResultWindow::CopyCaptionMilliseconds);
    QCOMPARE(parts.CopyButton->text(), u"复制"_qs);
}

void tst_AiVisionMessageBubbles::aiMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reasoning");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("log");

    const QString answer = u"# 标题\n- **一**\n> 引用 [链接](https://a.test)"_qs;
    QTest::newRow("plain text") << u"复制纯文本"_qs << answer << QString() << u"标题\n一\n引用 链接"_qs
                                << u"已复制纯文本到剪贴板"_qs
                                << u"[AiVisionWindow] ContextMenu: Copied AI response plain text."_qs;
    QTest::newRow("plain text of an empty answer does nothing")
        << u"复制纯文本"_qs << QString() << QString() << u"before"_qs << QString() << QString();
    QTest::newRow("Markdown source") << u"复制 Markdown 源码"_qs << answer << QString() << answer
                                     << u"已复制 Markdown 源码到剪贴板"_qs
                                     << u"[AiVisionWindow] ContextMenu: Copied AI response markdown source."_qs;
    QTest::newRow("Markdown source of an empty answer does nothing")
        << u"复制 Markdown 源码"_qs << QString() << QString() << u"before"_qs << QString() << QString();
    QTest::newRow("reasoning") << u"复制思考过程"_qs << answer << u"先看 **图**"_qs << u"先看 **图**"_qs
                               << u"已复制思考过程到剪贴板"_qs
                               << u"[AiVisionWindow] ContextMenu: Copied AI thinking process."_qs;
    QTest::newRow("no reasoning") << u"复制思考过程"_qs << answer << QString() << u"before"_qs
                                  << u"此条回复暂无思考过程"_qs << QString();
}

void tst_AiVisionMessageBubbles::aiMenu()
{
    QFETCH(QString, item);
    QFETCH(QString, answer);
    QFETCH(QString, reasoning);
    QFETCH(QString, clipboard);
    QFETCH(QString, toast);
    QFETCH(QString, log);
    AiVisionResultWindow window;
    const auto parts = window.AddAiMessageBubble(u"m"_qs);
    // What the views show at the click counts, not what they showed before.
    parts.AnswerView->SetMarkdown(u"older"_qs);
    parts.AnswerView->SetMarkdown(answer);
    parts.ReasoningView->SetMarkdown(reasoning);
    window.ToastText->setText(QString());

    QAction* action = Action(parts.Bubble, "AiBubbleMenu", item);
    QVERIFY(action != nullptr);
    action->trigger();
    if (!toast.isEmpty())
        QVERIFY(ToastSays(window, toast));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.ToastText->text(), toast);
    QCOMPARE(ClipboardText(), clipboard);
    if (!log.isEmpty())
        QCOMPARE(CountLog(u"INFO"_qs, log), 1);
}

void tst_AiVisionMessageBubbles::answerImage_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("layout");
    QTest::newRow("the chip, text") << false << QSize() << u"TextOnly) 604x"_qs;
    QTest::newRow("the menu, text") << true << QSize() << u"TextOnly) 604x"_qs;
    QTest::newRow("the chip, wide picture") << false << QSize(1600, 900) << u"TopBottom) 724x"_qs;
}

void tst_AiVisionMessageBubbles::answerImage()
{
    QFETCH(bool, fromMenu);
    QFETCH(QSize, picture);
    QFETCH(QString, layout);
    AiVisionResultWindow window;
    if (picture.isValid()) {
        // Without a usable key the question ends at once, picture prepared.
        QVERIFY(window.SetTargetImage(Picture(picture.width(), picture.height()), u"问"_qs));
        QVERIFY(QTest::qWaitFor([&] { return !window.TargetPreview().isNull(); }, Long));
    }
    const auto parts = window.AddAiMessageBubble(u"m"_qs);
    const auto copy = [&] {
        if (fromMenu)
            Action(parts.Bubble, "AiBubbleMenu", u"复制生成图片"_qs)->trigger();
        else
            QTest::mouseClick(parts.CopyImageButton, Qt::LeftButton);
    };
    copy();
    QVERIFY(ToastSays(window, u"内容为空，无法生成图片"_qs));
    QCOMPARE(ClipboardText(), u"before"_qs);

    parts.AnswerView->SetMarkdown(u"# 结论\n\n正文一段。\n\n## 参考来源\n- [甲](https://a.test)"_qs);
    copy();
    QVERIFY(ToastSays(window, u"已生成图片，粘贴即可使用"_qs));
    const QString prefix = u"[AiVisionWindow] CopyAnswerAsImage: Rendered adaptive template card ("_qs;
    // The card's size, doubled, is what the clipboard holds.
    QString line;
    for (const auto& entry : AppLogger::GetSnapshot()) {
        if (entry.Level == u"INFO" && entry.Message.startsWith(prefix))
            line = entry.Message;
    }
    QVERIFY2(line.startsWith(prefix + layout), qPrintable(line));
    QCOMPARE(CountLog(u"INFO"_qs, line), 1);
    static const QRegularExpression sizes(uR"(\) (\d+)x(\d+) \(scaled (\d+)x(\d+)\) to clipboard\.$)"_qs);
    const QRegularExpressionMatch match = sizes.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    QCOMPARE(match.captured(3).toInt(), 2 * match.captured(1).toInt());
    QCOMPARE(match.captured(4).toInt(), 2 * match.captured(2).toInt());
    const QImage pasted = ClipboardService::TryGetImage();
    QCOMPARE(pasted.size(), QSize(match.captured(3).toInt(), match.captured(4).toInt()));
    QCOMPARE(ChipCaption(parts.CopyImageButton), u"已复制 (bold)"_qs);
    QCOMPARE(m_delays.Count(AiVisionResultWindow::CopyCaptionMilliseconds), 1);
    m_delays.Fire(AiVisionResultWindow::CopyCaptionMilliseconds);
    QCOMPARE(ChipCaption(parts.CopyImageButton), u"复制图片"_qs);
}

void tst_AiVisionMessageBubbles::userMenu()
{
    // Without a usable key the question ends at once, bubbles in place.
    AiVisionResultWindow window;
    const QImage picture = Picture(64, 48);
    QVERIFY(window.SetTargetImage(picture, u"这是什么？"_qs));
    QVERIFY(QTest::qWaitFor([&] { return window.findChild<QWidget*>(u"UserMessageBubble"_qs) != nullptr; }, Long));
    QWidget* bubble = window.findChild<QWidget*>(u"UserMessageBubble"_qs);
    QCOMPARE(VisibleEntries(bubble, "UserBubbleMenu"),
             (QStringList{u"复制提问文本"_qs, u"复制图片"_qs, u"|"_qs, u"重新发送提问"_qs}));

    Action(bubble, "UserBubbleMenu", u"复制提问文本"_qs)->trigger();
    QCOMPARE(ClipboardText(), u"这是什么？"_qs);
    QVERIFY(ToastSays(window, u"已复制提问文本到剪贴板"_qs));
    QCOMPARE(CountLog(u"INFO"_qs, u"[AiVisionWindow] ContextMenu: Copied user prompt text."_qs), 1);

    Action(bubble, "UserBubbleMenu", u"复制图片"_qs)->trigger();
    QVERIFY(ToastSays(window, u"已复制图片到剪贴板"_qs));
    QCOMPARE(ClipboardService::TryGetImage().convertToFormat(QImage::Format_RGB32),
             picture.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(CountLog(u"INFO"_qs, u"[AiVisionWindow] ContextMenu: Copied user thumbnail image."_qs), 1);

    Action(bubble, "UserBubbleMenu", u"重新发送提问"_qs)->trigger();
    QCOMPARE(CountLog(u"INFO"_qs, u"[AiVisionWindow] ContextMenu: Retrying user prompt."_qs), 1);
    const QList<QWidget*> bubbles = window.findChildren<QWidget*>(u"UserMessageBubble"_qs);
    QCOMPARE(bubbles.size(), 2);
    // Asked again as a new question, without the picture.
    QVERIFY(bubbles.constLast()->findChild<QLabel*>(u"UserMessageImage"_qs) == nullptr);
    QVERIFY(bubbles.constLast()->findChild<TextBlock*>(u"UserMessageText"_qs)->text().contains(u"这是什么？"_qs));
}

void tst_AiVisionMessageBubbles::userMenuEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("text") << u"q"_qs << false << QStringList{u"复制提问文本"_qs, u"|"_qs, u"重新发送提问"_qs};
    // The window holds no picture of its own yet.
    QTest::newRow("a picture the window does not hold")
        << u"q"_qs << true << QStringList{u"复制提问文本"_qs, u"|"_qs, u"重新发送提问"_qs};
    QTest::newRow("blank text") << u"  "_qs << true << QStringList{};
}

void tst_AiVisionMessageBubbles::userMenuEntries()
{
    QFETCH(QString, text);
    QFETCH(bool, picture);
    QFETCH(QStringList, entries);
    AiVisionResultWindow window;
    QWidget* bubble = window.AddUserMessageBubble(text, picture ? Picture(10, 10) : QImage());
    QCOMPARE(VisibleEntries(bubble, "UserBubbleMenu"), entries);
}

void tst_AiVisionMessageBubbles::openUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://example.test/page?q=1"_qs << true;
    QTest::newRow("http") << u"http://example.test/"_qs << true;
    QTest::newRow("a local file") << u"file:///etc/passwd"_qs << false;
    QTest::newRow("script") << u"javascript:alert(1)"_qs << false;
    QTest::newRow("a program's path") << u"/usr/bin/xterm"_qs << false;
    QTest::newRow("inline data") << u"data:text/html,<b>x</b>"_qs << false;
    QTest::newRow("a desktop entry") << u"file:///usr/share/applications/xterm.desktop"_qs << false;
}

void tst_AiVisionMessageBubbles::openUrl()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    UrlSink sink;
    for (const QString& scheme : {u"http"_qs, u"https"_qs, u"file"_qs, u"javascript"_qs, u"data"_qs})
        QDesktopServices::setUrlHandler(scheme, &sink, "Open");
    AiVisionResultWindow window;
    window.TxtStatus->setText(u"就绪"_qs);
    // A link in an answer goes the same way.
    const auto parts = window.AddAiMessageBubble(u"m"_qs);
    emit parts.AnswerView->LinkClicked(address);
    for (const QString& scheme : {u"http"_qs, u"https"_qs, u"file"_qs, u"javascript"_qs, u"data"_qs})
        QDesktopServices::unsetUrlHandler(scheme);

    QCOMPARE(sink.Opened, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    QCOMPARE(window.TxtStatus->text(), opened ? u"就绪"_qs : u"无法打开链接"_qs);
    QCOMPARE(CountLog(u"ERROR"_qs, u"[AiVisionWindow] OpenUrl failed: LinkOpenError"_qs), opened ? 0 : 1);
}

QTEST_MAIN(tst_AiVisionMessageBubbles)
#include "tst_AiVisionMessageBubbles.moc"
