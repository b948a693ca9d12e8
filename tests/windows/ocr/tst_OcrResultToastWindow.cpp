// The recognition toast: its lifetime from the settings, the preview, one
// toast at a time, the countdown that hovering pauses on a test clock, the
// placement table and the click that opens the result window.

#include "windows/ocr/OcrResultToastWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/ScreenPixels.h"
#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/OcrWindow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Platform::WindowHelper;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrResultToastWindow;
using Ostrane::Windows::OcrWindow;
using namespace std::chrono_literals;

namespace {

OcrResultData Result(const QString& text)
{
    OcrResultData result;
    result.Text = text;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        OcrResultBox box;
        box.Text = line;
        box.Index = int(result.Lines.size());
        box.Bounds = QRectF(0, box.Index * 20, 80, 16);
        box.Points = {box.Bounds.topLeft(), box.Bounds.topRight(), box.Bounds.bottomRight(), box.Bounds.bottomLeft()};
        result.Lines.append(box);
    }
    return result;
}

QImage Picture()
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

void SaveToastSettings(const QString& position, int seconds)
{
    const auto settings = AppSettings::Current();
    settings->OcrToastPosition = position;
    settings->OcrToastSeconds = seconds;
    QVERIFY(settings->Save());
}

void Enter(QWidget* widget)
{
    QEnterEvent event(QPointF(40, 40), QPointF(40, 40), widget->mapToGlobal(QPointF(40, 40)));
    QCoreApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

QStringList TextsIn(const QWidget* widget)
{
    QStringList texts;
    for (const auto* block : widget->findChildren<Ostrane::Controls::TextBlock*>())
        texts.append(block->text());
    return texts;
}

} // namespace

class tst_OcrResultToastWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void durationFromTheSetting_data();
    void durationFromTheSetting();
    void previewText_data();
    void previewText();
    void previewLines_data();
    void previewLines();
    void windowLayoutAndFlags();
    void theCardTakesTheWindowsColours_data();
    void theCardTakesTheWindowsColours();
    void aSecondToastClosesTheFirst();
    void noneShowsNoToast();

    void countdownClosesAtTheDeadline();
    void hoverPausesAndLeavingResumes();
    void leavingWithNoTimeLeftGivesAGrace();

    void cardPosition_data();
    void cardPosition();
    void placedOnTheScreen_data();
    void placedOnTheScreen();

    void aClickOpensTheResultWindow();

private:
    OcrResultToastWindow* ShowToast(const QString& text = u"recognised"_qs);
    void Advance(std::chrono::milliseconds span) { m_now = m_now.addMSecs(span.count()); }

    QDateTime m_now;
};

void tst_OcrResultToastWindow::init()
{
    m_now = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
    OcrResultToastWindow::SetClock([this] { return m_now; });
    SaveToastSettings(u"BottomCenter"_qs, 5);
}

void tst_OcrResultToastWindow::cleanup()
{
    if (OcrResultToastWindow* toast = OcrResultToastWindow::CurrentInstance()) {
        QPointer<OcrResultToastWindow> closing = toast;
        toast->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    }
    if (OcrWindow* window = OcrWindow::CurrentInstance()) {
        QPointer<OcrWindow> closing = window;
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    }
    OcrResultToastWindow::SetClock({});
}

OcrResultToastWindow* tst_OcrResultToastWindow::ShowToast(const QString& text)
{
    OcrResultToastWindow::Show(Result(text), Picture(), 1.25);
    OcrResultToastWindow* toast = OcrResultToastWindow::CurrentInstance();
    if (toast != nullptr)
        [&] { QVERIFY(QTest::qWaitForWindowExposed(toast)); }();
    return toast;
}

// ---- showing

void tst_OcrResultToastWindow::durationFromTheSetting_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<double>("seconds");
    QTest::newRow("0") << 0 << 3.0;
    QTest::newRow("4") << 4 << 3.0;
    QTest::newRow("5") << 5 << 5.0;
    QTest::newRow("7") << 7 << 5.0;
    QTest::newRow("8") << 8 << 10.0;
    QTest::newRow("30") << 30 << 10.0;
}

void tst_OcrResultToastWindow::durationFromTheSetting()
{
    QFETCH(int, setting);
    QFETCH(double, seconds);
    QCOMPARE(OcrResultToastWindow::DurationSeconds(setting), seconds);
    SaveToastSettings(u"BottomCenter"_qs, setting);
    OcrResultToastWindow* toast = ShowToast();
    QVERIFY(toast != nullptr);
    QCOMPARE(toast->Duration(), seconds);
    QVERIFY(toast->IsCountingDown());
    QCOMPARE(toast->Remaining(), std::chrono::milliseconds(qint64(seconds * 1000)));
}

void tst_OcrResultToastWindow::previewText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");
    const QString x400(400, u'x');
    QTest::newRow("401 characters") << x400 + u'y' << x400 + u"…"_qs;
    QTest::newRow("400 characters") << x400 << x400;
    QTest::newRow("blanks trimmed before counting") << u"  \n"_qs + x400 + u" \t"_qs << x400;
    QTest::newRow("inner line feeds stay") << u" a\nb "_qs << u"a\nb"_qs;
    QTest::newRow("empty") << QString() << u""_qs;
}

void tst_OcrResultToastWindow::previewText()
{
    QFETCH(QString, text);
    QFETCH(QString, preview);
    QCOMPARE(OcrResultToastWindow::PreviewText(text), preview);
    OcrResultToastWindow* toast = ShowToast(text);
    QVERIFY(toast != nullptr);
    QCOMPARE(toast->PreviewShown(), preview);
}

void tst_OcrResultToastWindow::previewLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("one short line") << u"short"_qs << 1;
    QTest::newRow("two recognised lines") << u"first\nsecond"_qs << 2;
    QTest::newRow("four recognised lines") << u"a\nb\nc\nd"_qs << 3;
    QTest::newRow("one long line wraps") << QString(500, u'字') << 3;
    QTest::newRow("nothing") << QString() << 0;
}

void tst_OcrResultToastWindow::previewLines()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    OcrResultToastWindow* toast = ShowToast(text);
    QVERIFY(toast != nullptr);
    QCOMPARE(toast->TxtPreview->height(), lines * 19);
}

void tst_OcrResultToastWindow::windowLayoutAndFlags()
{
    OcrResultToastWindow* toast = ShowToast(QString(500, u'字'));
    QVERIFY(toast != nullptr);
    const Qt::WindowFlags flags = toast->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::ToolTip);
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(toast->testAttribute(Qt::WA_ShowWithoutActivating));
    // Alpha only where a compositor shows it.
    QCOMPARE(toast->testAttribute(Qt::WA_TranslucentBackground), WindowHelper::HasCompositor());
    QCOMPARE(toast->windowTitle(), u"OCR 识别结果"_qs);
    QCOMPARE(toast->width(), OcrResultToastWindow::WidthDip);
    const QStringList texts = TextsIn(toast);
    QVERIFY(texts.contains(u"OCR 文本已复制到剪贴板"_qs));
    QVERIFY(texts.contains(u"编辑"_qs));
    // The card sits inside the shadow margin; at most three preview lines.
    QCOMPARE(toast->ShadowHost->geometry(), toast->rect().marginsRemoved(QMargins(26, 26, 26, 26)));
    QCOMPARE(toast->ProgressBar->height(), 2);
    QCOMPARE(toast->RootCard->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(toast->ProgressScale(), 1.0);
    QVERIFY(QApplication::activeWindow() != toast);
}

void tst_OcrResultToastWindow::theCardTakesTheWindowsColours_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::newRow("light") << ThemeVariant::Light;
    QTest::newRow("dark") << ThemeVariant::Dark;
}

// The card's fill and outline are the brushes of the toast's own styles
// (the workspace's), from its first paint on.
void tst_OcrResultToastWindow::theCardTakesTheWindowsColours()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver& resolver = ThemeResolver::Instance();
    const ThemeVariant before = resolver.ActualVariant();
    resolver.SetActualVariant(variant);
    const auto restore = qScopeGuard([&] { resolver.SetActualVariant(before); });
    OcrResultToastWindow* toast = ShowToast(u"line"_qs);
    QVERIFY(toast != nullptr);
    const QColor fill = resolver.BrushColorOr(toast, u"OztCardFillBrush"_qs, Qt::transparent);
    const QColor outline = resolver.BrushColorOr(toast, u"OztSoftBorderBrush"_qs, Qt::transparent);
    QVERIFY(fill.alpha() == 255 && outline.alpha() == 255);
    QVERIFY(fill != outline);
    const QImage card = toast->RootCard->grab().toImage();
    // Inside the text's left margin, and the middle of the top edge.
    QCOMPARE(card.pixelColor(8, card.height() / 2), fill);
    QCOMPARE(card.pixelColor(card.width() / 2, 0), outline);
}

void tst_OcrResultToastWindow::aSecondToastClosesTheFirst()
{
    QPointer<OcrResultToastWindow> first = ShowToast(u"first"_qs);
    QVERIFY(first);
    OcrResultToastWindow* second = ShowToast(u"second"_qs);
    QVERIFY(second != nullptr);
    QVERIFY(second != first.data());
    QVERIFY(first.isNull() || !first->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 20000);
    QCOMPARE(OcrResultToastWindow::CurrentInstance(), second);
    QCOMPARE(second->PreviewShown(), u"second"_qs);
}

void tst_OcrResultToastWindow::noneShowsNoToast()
{
    QPointer<OcrResultToastWindow> live = ShowToast(u"live"_qs);
    SaveToastSettings(u"None"_qs, 5);
    OcrResultToastWindow::Show(Result(u"text"_qs), Picture(), 1);
    QVERIFY(OcrResultToastWindow::CurrentInstance() == nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(live.isNull(), 20000);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(qobject_cast<OcrResultToastWindow*>(widget) == nullptr || !widget->isVisible());
}

// ---- countdown

void tst_OcrResultToastWindow::countdownClosesAtTheDeadline()
{
    SaveToastSettings(u"BottomCenter"_qs, 4);
    QPointer<OcrResultToastWindow> toast = ShowToast();
    QVERIFY(toast);
    Advance(1500ms);
    QTRY_COMPARE_WITH_TIMEOUT(toast->ProgressScale(), 0.5, 20000);
    QVERIFY(toast->isVisible());
    Advance(1500ms);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 20000);
    QVERIFY(OcrResultToastWindow::CurrentInstance() == nullptr);
}

void tst_OcrResultToastWindow::hoverPausesAndLeavingResumes()
{
    SaveToastSettings(u"BottomCenter"_qs, 4);
    QPointer<OcrResultToastWindow> toast = ShowToast();
    QVERIFY(toast);
    Advance(2000ms);
    Enter(toast);
    QVERIFY(!toast->IsCountingDown());
    QCOMPARE(toast->Remaining(), 1000ms);
    // Ten seconds under the pointer: nothing runs out.
    Advance(10000ms);
    QVERIFY(toast->isVisible());
    Leave(toast);
    QVERIFY(toast->IsCountingDown());
    QCOMPARE(toast->Remaining(), 1000ms);
    Advance(900ms);
    QTRY_COMPARE_WITH_TIMEOUT(toast->ProgressScale(), 100.0 / 3000, 20000);
    QVERIFY(toast->isVisible());
    Advance(100ms);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 20000);
}

void tst_OcrResultToastWindow::leavingWithNoTimeLeftGivesAGrace()
{
    SaveToastSettings(u"BottomCenter"_qs, 4);
    QPointer<OcrResultToastWindow> toast = ShowToast();
    QVERIFY(toast);
    // Past the deadline, before the next tick sees it.
    Advance(5000ms);
    Enter(toast);
    QVERIFY(!toast->IsCountingDown());
    QCOMPARE(toast->Remaining(), 0ms);
    Leave(toast);
    QVERIFY(toast->IsCountingDown());
    QCOMPARE(toast->Remaining(), OcrResultToastWindow::ResumeGrace);
    Advance(400ms);
    QTRY_VERIFY_WITH_TIMEOUT(!qFuzzyCompare(toast->ProgressScale(), 1.0), 20000);
    QVERIFY(toast->isVisible());
    Advance(100ms);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 20000);
}

// ---- placement

void tst_OcrResultToastWindow::cardPosition_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QRect>("work");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<QPoint>("at");
    const QRect work(100, 50, 1001, 700);
    const QSize card(412, 141);
    QTest::newRow("TopCenter") << u"TopCenter"_qs << work << card << QPoint(100 + 294, 90);
    QTest::newRow("TopRight") << u"TopRight"_qs << work << card << QPoint(100 + 549, 90);
    QTest::newRow("BottomRight") << u"BottomRight"_qs << work << card << QPoint(100 + 549, 50 + 519);
    QTest::newRow("BottomCenter") << u"BottomCenter"_qs << work << card << QPoint(100 + 294, 50 + 519);
    QTest::newRow("Center is the bottom centre") << u"Center"_qs << work << card << QPoint(394, 569);
    QTest::newRow("anything else") << u"Left"_qs << work << card << QPoint(394, 569);
    QTest::newRow("card wider than the area") << u"TopRight"_qs << QRect(0, 0, 300, 100) << card << QPoint(0, 40);
    QTest::newRow("card taller than the area") << u"BottomCenter"_qs << QRect(0, 0, 300, 100) << card << QPoint(0, 0);
}

void tst_OcrResultToastWindow::cardPosition()
{
    QFETCH(QString, position);
    QFETCH(QRect, work);
    QFETCH(QSize, card);
    QFETCH(QPoint, at);
    QCOMPARE(OcrResultToastWindow::CardPosition(position, work, card), at);
}

void tst_OcrResultToastWindow::placedOnTheScreen_data()
{
    QTest::addColumn<QString>("position");
    for (const char* position : {"TopCenter", "TopRight", "BottomRight", "BottomCenter", "Center"})
        QTest::newRow(position) << QString::fromLatin1(position);
}

void tst_OcrResultToastWindow::placedOnTheScreen()
{
    QFETCH(QString, position);
    SaveToastSettings(position, 5);
    OcrResultToastWindow* toast = ShowToast();
    QVERIFY(toast != nullptr);
    QCOMPARE(toast->Position(), position);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = Ostrane::Controls::ScreenPixels::ToPhysical(*screen, screen->availableGeometry());
    const double s = screen->devicePixelRatio();
    const QSize card(qRound((toast->width() - 52) * s), qRound((toast->height() - 52) * s));
    const QPoint expected = OcrResultToastWindow::CardPosition(position, work, card) - QPoint(26, 26) * s;
    QCOMPARE(Ostrane::Controls::ScreenPixels::ToPhysical(*screen, toast->pos()), expected);
}

// ---- click

void tst_OcrResultToastWindow::aClickOpensTheResultWindow()
{
    QPointer<OcrResultToastWindow> toast = ShowToast(u"line one\nline two"_qs);
    QVERIFY(toast);
    QVERIFY(OcrWindow::CurrentInstance() == nullptr);
    QTest::mouseClick(toast->windowHandle(), Qt::LeftButton, {}, toast->RootCard->geometry().center());
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 20000);
    QVERIFY(OcrResultToastWindow::CurrentInstance() == nullptr);
    OcrWindow* window = OcrWindow::CurrentInstance();
    QVERIFY(window != nullptr);
    QStringList texts;
    for (const OcrLineItem* item : window->LineItems())
        texts.append(item->CurrentText());
    QCOMPARE(texts, (QStringList{u"line one"_qs, u"line two"_qs}));
    QCOMPARE(window->InitialRegions()->size(), 2);
    QCOMPARE(window->SourceBitmap(), Picture());
    QCOMPARE(window->TxtMetaTime->text(), u"1.25s"_qs);
}

QTEST_MAIN(tst_OcrResultToastWindow)
#include "tst_OcrResultToastWindow.moc"
