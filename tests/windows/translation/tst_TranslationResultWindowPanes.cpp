// The full translation window's two panes: the source drawer under the
// pointer (click, drag, double press), the layout by width, the sentence
// linkage through carets and clicks, and the synchronised scrolling.

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledCheckBox.h"
#include "controls/TextBlock.h"
#include "controls/text/PlainTextPane.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Ostrane::Controls::PlainTextPane;
using Ostrane::Controls::StyleClasses;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::TranslationResult;
using Ostrane::Core::TranslationTextPair;
using Ostrane::Windows::TranslationResultWindow;
using Pairs = QList<TranslationTextPair>;

namespace {

constexpr int Long = 20000;

// Offsets of the texts as delivered, CR LF and U+2028 included: a pane that
// rewrote the breaks without mapping the pairs would highlight shifted text.
const QString Source = u"First one.\r\nSecond one. Third\u2028one."_qs;
const QString Target = u"Erst.\r\nZweit. Dritt\u2028eins."_qs;
const Pairs SmallPairs{{0, 10, 0, 5}, {12, 11, 7, 6}, {24, 10, 14, 11}};

// Forty lines each, one pair per line.
struct LongTexts
{
    QString Source;
    QString Target;
    Pairs Spans;
};

LongTexts MakeLong()
{
    LongTexts texts;
    for (int i = 0; i < 40; ++i) {
        const QString source = u"Sentence number "_qs + QString::number(i) + u'.';
        const QString target = u"Satz "_qs + QString::number(i) + u'.';
        texts.Spans.append({static_cast<int>(texts.Source.size()), static_cast<int>(source.size()),
                            static_cast<int>(texts.Target.size()), static_cast<int>(target.size())});
        texts.Source += source + u"\r\n"_qs;
        texts.Target += target + u"\r\n"_qs;
    }
    return texts;
}

TranslationResult Result(const QString& source, const QString& target, const Pairs& pairs)
{
    return TranslationResult::Ok(source, target, u"en"_qs, u"de"_qs, {}, u"bilibili-index"_qs, 1.0, pairs);
}

QPoint GripCentre(const TranslationResultWindow* window)
{
    return window->DividerGrip->rect().center();
}

// Where the character at offset of a pane's text is, to click on it.
QPoint CharacterAt(const PlainTextPane* pane, int offset)
{
    return pane->viewport()->mapFrom(pane, pane->CaretRect(offset).center() + QPoint(2, 0));
}

void ClickText(PlainTextPane* pane, int offset)
{
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, CharacterAt(pane, offset));
}

} // namespace

class tst_TranslationResultWindowPanes : public QObject
{
    Q_OBJECT

private:
    QList<QPointer<TranslationResultWindow>> m_windows;

    TranslationResultWindow* Shown(TranslationResultWindow* window)
    {
        m_windows.append(window);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window was never exposed");
        return window;
    }

    TranslationResultWindow* Open(const TranslationResult& result, const AppSettings& settings = {})
    {
        return Shown(TranslationResultWindow::FromResult(result, settings));
    }

    static AppSettings Sized(double width, double height, double drawerWidth = 200, double drawerHeight = 96)
    {
        AppSettings settings;
        settings.TranslationEditWindowWidth = width;
        settings.TranslationEditWindowHeight = height;
        settings.TranslationEditDrawerWidth = drawerWidth;
        settings.TranslationEditDrawerHeight = drawerHeight;
        return settings;
    }

    static void Drag(QWidget* grip, QPoint by)
    {
        const QPoint start = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, {}, start);
        QTest::mouseMove(grip, start + by / 2);
        QTest::mouseMove(grip, start + by);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, start + by);
    }

    // As the pointer gives a double click: press, release, the second press
    // as a double press, release.
    static void DoubleClick(QWidget* widget)
    {
        const QPoint centre = widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, centre);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, centre);
    }

    static QTimer* GeometryTimer(const TranslationResultWindow* window)
    {
        return window->findChild<QTimer*>(u"GeometryTimer"_qs);
    }

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void cleanup()
    {
        for (const QPointer<TranslationResultWindow>& window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
    }

    void aClickCollapsesTheDrawerAndAnotherExpandsIt()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs), Sized(760, 520, 260));
        QCOMPARE(window->DividerGrip->cursor().shape(), Qt::SizeHorCursor);
        QTRY_COMPARE(window->SrcPane->width(), 260);
        QCOMPARE(window->TxtHint->text(), u"Ctrl+Enter 翻译"_qs);
        QCOMPARE(window->DividerGripBar->size(), QSize(3, 28));

        QTest::mouseClick(window->DividerGrip, Qt::LeftButton, {}, GripCentre(window));
        QVERIFY(!window->IsDrawerOpen());
        QCOMPARE(window->DividerGrip->cursor().shape(), Qt::PointingHandCursor);
        QTRY_VERIFY(!window->SrcPane->isVisible());
        // The drawer column is empty and the grip sits 12 px into the target.
        QTRY_COMPARE(window->DividerGrip->geometry().left(), 12);
        QCOMPARE(window->TxtHint->text(), u"Ctrl+\\ 展开原文"_qs);
        QCOMPARE(window->TxtSyncScroll->text(), u"同步滚动 关"_qs);

        QTest::mouseClick(window->DividerGrip, Qt::LeftButton, {}, GripCentre(window));
        QVERIFY(window->IsDrawerOpen());
        QTRY_COMPARE(window->SrcPane->width(), 260);
        QTRY_COMPARE(window->DividerGrip->geometry().left(), 260);
        QCOMPARE(window->DividerGrip->cursor().shape(), Qt::SizeHorCursor);
        QTRY_VERIFY(window->TxtSource->hasFocus());
        QCOMPARE(window->TxtHint->text(), u"Ctrl+Enter 翻译"_qs);
    }

    void hoveringWidensTheBar()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs));
        QTest::mouseMove(window->TgtPane);
        QTest::mouseMove(window->DividerGrip, GripCentre(window));
        QTRY_COMPARE(window->DividerGripBar->size(), QSize(5, 40));
        QTest::mouseMove(window->TgtPane);
        QTRY_COMPARE(window->DividerGripBar->size(), QSize(3, 28));
    }

    void aDragClampsTheDrawerAndSavesWhenItEnds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<double>("drawerWidth");
        QTest::addColumn<double>("drawerHeight");
        QTest::newRow("side by side, past 420") << 760 << QPoint(400, 0) << 420.0 << 96.0;
        QTest::newRow("side by side, below 120") << 760 << QPoint(-150, 0) << 120.0 << 96.0;
        QTest::newRow("side by side, within") << 760 << QPoint(57, 0) << 257.0 << 96.0;
        QTest::newRow("stacked, past 240") << 610 << QPoint(0, 300) << 200.0 << 240.0;
        QTest::newRow("stacked, within") << 610 << QPoint(0, 40) << 200.0 << 136.0;
    }

    void aDragClampsTheDrawerAndSavesWhenItEnds()
    {
        QFETCH(int, width);
        QFETCH(QPoint, by);
        QFETCH(double, drawerWidth);
        QFETCH(double, drawerHeight);
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs), Sized(width, 600));
        QCOMPARE(window->IsNarrow(), width < 620);
        QCOMPARE(window->DividerGrip->cursor().shape(), width < 620 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        // Whatever the opening scheduled has been saved.
        QTimer* timer = GeometryTimer(window);
        QVERIFY(timer);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), Long);

        Drag(window->DividerGrip, by);
        QVERIFY(window->IsDrawerOpen());
        QCOMPARE(window->DrawerWidth(), drawerWidth);
        QCOMPARE(window->DrawerHeight(), drawerHeight);
        if (window->IsNarrow())
            QTRY_COMPARE(window->SrcPane->height(), qRound(drawerHeight));
        else
            QTRY_COMPARE(window->SrcPane->width(), qRound(drawerWidth));
        QVERIFY(timer->isActive());
        QSignalSpy saved(timer, &QTimer::timeout);
        QVERIFY(saved.wait(Long));
        QCOMPARE(AppSettings::Current()->TranslationEditDrawerWidth, drawerWidth);
        QCOMPARE(AppSettings::Current()->TranslationEditDrawerHeight, drawerHeight);
        QCOMPARE(AppSettings::Load()->TranslationEditDrawerWidth, drawerWidth);
        QCOMPARE(AppSettings::Load()->TranslationEditWindowWidth, double(width));
    }

    void aSaveThatFailsIsLoggedAsAWarning()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs));
        // A folder where the settings file belongs: no write can replace it.
        QFile::remove(AppSettings::SettingsPath());
        QVERIFY(QDir().mkpath(AppSettings::SettingsPath()));
        const auto removeFolder = qScopeGuard([] { QDir(AppSettings::SettingsPath()).removeRecursively(); });
        Drag(window->DividerGrip, QPoint(60, 0));
        window->close();
        const QList<Ostrane::Core::LogEntry> log = AppLogger::GetSnapshot();
        QVERIFY(std::any_of(log.begin(), log.end(), [](const Ostrane::Core::LogEntry& entry) {
            return entry.Level.contains(u"WARN"_qs, Qt::CaseInsensitive) &&
                   entry.Message.startsWith(u"TranslationResultWindow.SaveCurrentGeometry 异常："_qs);
        }));
    }

    void theSecondPressOfADoublePressResetsAnOpenDrawer()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs), Sized(760, 520, 330));
        // On an open drawer the first click closes it; the second press finds
        // it closed.
        DoubleClick(window->DividerGrip);
        QVERIFY(!window->IsDrawerOpen());
        QCOMPARE(window->DrawerWidth(), 330.0);
        // On a closed one the first click opens it and the second resets it.
        DoubleClick(window->DividerGrip);
        QVERIFY(window->IsDrawerOpen());
        QCOMPARE(window->DrawerWidth(), 200.0);
        QCOMPARE(window->DrawerHeight(), 96.0);
        QTRY_COMPARE(window->SrcPane->width(), 200);
        QVERIFY(GeometryTimer(window)->isActive());
    }

    void crossing620ReLaysOutAndKeepsBothDrawerSizes()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs), Sized(610, 520, 300, 120));
        QVERIFY(window->IsNarrow());
        QCOMPARE(window->width(), 610);
        // The restored sizes survive the first layout pass.
        QTRY_COMPARE(window->SrcPane->height(), 120);
        QTRY_COMPARE(window->DividerGrip->height(), 8);
        QTRY_VERIFY(window->TgtPane->y() >= window->SrcPane->geometry().bottom() + 8);
        QCOMPARE(window->SrcHost->layout()->contentsMargins(), QMargins(14, 8, 14, 8));
        QCOMPARE(window->DividerGrip->cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(window->DividerGripBar->size(), QSize(28, 3));

        window->resize(640, 520);
        QTRY_VERIFY(!window->IsNarrow());
        QTRY_COMPARE(window->SrcPane->width(), 300);
        QTRY_COMPARE(window->DividerGrip->width(), 8);
        QCOMPARE(window->SrcHost->layout()->contentsMargins(), QMargins(12, 10, 12, 12));
        QCOMPARE(window->DrawerHeight(), 120.0);
        QCOMPARE(window->DividerGrip->cursor().shape(), Qt::SizeHorCursor);

        window->resize(619, 520);
        QTRY_VERIFY(window->IsNarrow());
        QTRY_COMPARE(window->SrcPane->height(), 120);
        QCOMPARE(window->DrawerWidth(), 300.0);
    }

    void aCaretOrSelectionHighlightsThePartnerSentences()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs));
        QCOMPARE(window->TxtSyncScroll->text(), u"同步滚动 开"_qs);
        // Before the switch a caret highlights nothing.
        ClickText(window->TxtSource, 13);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());

        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QVERIFY(window->ChkSentenceLink->isChecked());
        QCOMPARE(window->TxtSyncScroll->text(), u"点选句子定位"_qs);
        // Turning it on links the caret the source already has.
        QCOMPARE(window->TxtTarget->SelectedText(), u"Zweit."_qs);

        ClickText(window->TxtSource, 25);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Dritt\u2028eins."_qs);
        // A selection by the keyboard across two sentences.
        window->TxtSource->setFocus();
        window->TxtSource->SetSelection(3, 3);
        QTest::keyClick(window->TxtSource, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Erst.\nZweit."_qs);
        QCOMPARE(window->SourceText(), u"First one.\nSecond one. Third\u2028one."_qs);

        // Off again: the target highlight goes, the source selection stays.
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
        QVERIFY(!window->TxtSource->SelectedText().isEmpty());
        QCOMPARE(window->TxtSyncScroll->text(), u"同步滚动 开"_qs);
    }

    void switchingOnWithoutPairsWarnsAndKeepsTheTexts()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, {}));
        const QString target = window->TargetText();
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QCOMPARE(window->TxtStatus->text(), u"当前结果没有精确句对，原译文保持不变"_qs);
        QVERIFY(StyleClasses::Has(window->TxtStatus, u"warn"_qs));
        QCOMPARE(window->TxtSyncScroll->text(), u"结果无精确句对"_qs);
        ClickText(window->TxtSource, 13);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
        QCOMPARE(window->TargetText(), target);
    }

    void aTargetClickWithTheDrawerClosedOpensItAndSelectsTheSource()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs));
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QTest::keyClick(window->TxtTarget, Qt::Key_Backslash, Qt::ControlModifier);
        QVERIFY(!window->IsDrawerOpen());
        ClickText(window->TxtTarget, 8);
        QVERIFY(window->IsDrawerOpen());
        QCOMPARE(window->TxtSource->SelectedText(), u"Second one."_qs);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
    }

    void anEditOfTheSourceStopsTheHighlighting()
    {
        TranslationResultWindow* window = Open(Result(Source, Target, SmallPairs));
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        ClickText(window->TxtSource, 13);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Zweit."_qs);
        // Typed and taken back: the texts match again, the pairs are gone.
        QTest::keyClick(window->TxtSource, Qt::Key_X);
        QTest::keyClick(window->TxtSource, Qt::Key_Backspace);
        QCOMPARE(window->SourceText(), u"First one.\nSecond one. Third\u2028one."_qs);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
        QCOMPARE(window->TxtSyncScroll->text(), u"结果无精确句对"_qs);
        ClickText(window->TxtSource, 2);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
    }

    void thePartnerScrollsToAThirdOfItsView()
    {
        const LongTexts texts = MakeLong();
        TranslationResultWindow* window = Open(Result(texts.Source, texts.Target, texts.Spans));
        QScrollBar* target = window->TgtScroll->verticalScrollBar();
        QTRY_VERIFY(target->maximum() > 0);
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        // The source's caret at the last sentence, as the keyboard puts it.
        window->TxtSource->setFocus();
        QTest::keyClick(window->TxtSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window->TxtSource, Qt::Key_Up);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Satz 39."_qs);
        QTRY_COMPARE(target->value(), target->maximum());
        QTest::keyClick(window->TxtSource, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Satz 0."_qs);
        QTRY_COMPARE(target->value(), 0);
        // A caret in the middle brings its partner one third down the view.
        window->TxtSource->SetSelection(0, 0);
        const int middle = texts.Spans.at(20).SourceStart - 20;
        window->TxtSource->setFocus();
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(window->TxtSource, Qt::Key_Down);
        QCOMPARE(window->TxtSource->SelectionStart(), middle);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Satz 20."_qs);
        const int y = window->TxtTarget->CaretRect(window->TxtTarget->SelectionStart()).top();
        const int viewport = window->TgtScroll->viewport()->height();
        QTRY_VERIFY(std::abs(target->value() - (y - viewport / 3)) <= 1);
    }

    void aPartnerScrollOvertakenByAnEditIsDropped()
    {
        const LongTexts texts = MakeLong();
        TranslationResultWindow* window = Open(Result(texts.Source, texts.Target, texts.Spans));
        QScrollBar* target = window->TgtScroll->verticalScrollBar();
        QTRY_VERIFY(target->maximum() > 0);
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QCOMPARE(target->value(), 0);
        // The caret at the last sentence posts the scroll; the edit comes
        // before it runs.
        window->TxtSource->SetSelection(texts.Spans.constLast().SourceStart - 39,
                                        texts.Spans.constLast().SourceStart - 39);
        QCOMPARE(window->TxtTarget->SelectedText(), u"Satz 39."_qs);
        window->TxtSource->insertPlainText(u"x"_qs);
        bool ran = false;
        Ostrane::Platform::UiDispatcher::Post(Ostrane::Platform::UiDispatcher::Priority::Loaded, [&] { ran = true; });
        QTRY_VERIFY(ran);
        QCOMPARE(target->value(), 0);
        QCOMPARE(window->TxtTarget->SelectedText(), QString());
    }

    void withTheSwitchOffThePanesScrollTogether()
    {
        const LongTexts texts = MakeLong();
        TranslationResultWindow* window = Open(Result(texts.Source, texts.Target, texts.Spans), Sized(760, 400));
        QScrollBar* source = window->SrcScroll->verticalScrollBar();
        QScrollBar* target = window->TgtScroll->verticalScrollBar();
        QTRY_VERIFY(source->maximum() > 0 && target->maximum() > 0);
        QVERIFY(source->maximum() != target->maximum());

        QTest::mouseMove(window->SrcScroll->viewport());
        source->setValue(source->maximum() / 2);
        QVERIFY(std::abs(target->value() - target->maximum() / 2) <= 1);
        // The follower moving by code does not lead back.
        const int led = source->value();
        target->setValue(target->maximum());
        QCOMPARE(source->value(), led);

        QTest::mouseMove(window->TgtScroll->viewport());
        target->setValue(0);
        QCOMPARE(source->value(), 0);

        // Linked, or with the drawer closed, nothing follows.
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QTest::mouseMove(window->TgtScroll->viewport());
        target->setValue(target->maximum());
        QCOMPARE(source->value(), 0);
        QTest::mouseClick(window->ChkSentenceLink, Qt::LeftButton);
        QTest::keyClick(window->TxtTarget, Qt::Key_Backslash, Qt::ControlModifier);
        QCOMPARE(window->TxtSyncScroll->text(), u"同步滚动 关"_qs);
        QTest::mouseMove(window->TgtScroll->viewport());
        target->setValue(0);
        target->setValue(target->maximum() / 2);
        QCOMPARE(source->value(), 0);
    }

    void aPaneWhoseContentFitsNeitherLeadsNorFollows()
    {
        const LongTexts texts = MakeLong();
        TranslationResultWindow* window = Open(Result(texts.Source, u"Kurz."_qs, {}), Sized(760, 400));
        QScrollBar* source = window->SrcScroll->verticalScrollBar();
        QScrollBar* target = window->TgtScroll->verticalScrollBar();
        QTRY_VERIFY(source->maximum() > 0);
        QCOMPARE(target->maximum(), 0);
        QTest::mouseMove(window->SrcScroll->viewport());
        source->setValue(source->maximum());
        QCOMPARE(target->value(), 0);
    }
};

QTEST_MAIN(tst_TranslationResultWindowPanes)
#include "tst_TranslationResultWindowPanes.moc"
