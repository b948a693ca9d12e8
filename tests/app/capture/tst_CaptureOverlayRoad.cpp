// What the capture overlay's toolbar, info pill and mode bar offer, tried
// with the real program on a real X server: typed text, the corner radius,
// every button of the default layout, the outline under a resting pointer
// and the free-form path.
#include "app/Program.h"
#include "controls/CaptureSelectionToolbar.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "core/settings/AppSettings.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureWindow.h"

#include "../AppTestSupport.h"
#include "CaptureRoad.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

using Ostrane::App::Program;
using Ostrane::Core::AppSettings;
using Ostrane::Windows::CaptureWindow;
using Tamrix::Test::TamrixProcess;
using namespace Tamrix::Test::CaptureRoad;

namespace {

const QRgb RootColour = qRgb(0x2a, 0x7f, 0x3c);
const QRect Selection(100, 100, 200, 150);
// The default annotation colour, which new text takes.
const QRgb TextColour = qRgb(0x33, 0x88, 0xff);

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage Grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of one colour, as a set of points relative to the image.
QList<QPoint> PixelsOf(const QImage& image, QRgb colour)
{
    QList<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), colour, 40))
                points.append(QPoint(x, y));
    return points;
}

int ChangedPixels(const QImage& before, const QImage& after)
{
    int changed = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (!Near(before.pixel(x, y), after.pixel(x, y), 8))
                ++changed;
    return changed;
}

QString XText(const QPoint& point)
{
    return QString::number(point.x());
}

// A managed window with a flat colour, for the window outline.
class FlatWindow final : public QWidget
{
public:
    explicit FlatWindow(QColor colour)
    {
        setWindowTitle(QStringLiteral("flat"));
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(700, 300, 240, 160);
    }
};

// Where the overlay puts its controls for the test's selection: a hidden
// overlay of this process laid out the same way, since the layout depends
// only on the screen, the layout setting and the fonts.
struct OverlayMap
{
    std::unique_ptr<CaptureWindow> Twin;

    void Build()
    {
        Twin = std::make_unique<CaptureWindow>();
        Twin->resize(QGuiApplication::primaryScreen()->size());
        Twin->ApplyToolbarLayout();
        Twin->UpdateOverlay(QRectF(Selection), Selection, true, true);
    }

    // The centre of a named control of the overlay, in screen pixels.
    QPoint Centre(QWidget* control) const { return control->mapTo(Twin.get(), control->rect().center()); }
    QPoint Centre(const QString& name) const
    {
        // Only the toolbar's own: the mode bar has a button of the same name.
        QWidget* control = Twin->Chrome().Elements().ActionBar->findChild<QWidget*>(name);
        return control ? Centre(control) : QPoint(-1, -1);
    }
    QRect Bounds(QWidget* control) const { return QRect(control->mapTo(Twin.get(), QPoint(0, 0)), control->size()); }
    // The option bar the tool shows, in screen pixels.
    QRect OptionBarOf(const QString& tool) const
    {
        Twin->SetActiveTool(tool);
        Twin->UpdateOverlay(QRectF(Selection), Selection, true, true);
        const QRect bar = Bounds(Twin->Chrome().Elements().ToolOptionsBar);
        Twin->SetActiveTool(std::nullopt);
        return bar;
    }
    // The selection-mode bar's button, centred at the top of the screen.
    QPoint ModeBarButton(const QString& name) const
    {
        auto* bar = Twin->Chrome().Elements().SelectionModeBar;
        const QSize size = Ostrane::Controls::LayoutMetrics::MeasureNow(bar);
        bar->setGeometry(
            QRect(QPoint(QGuiApplication::primaryScreen()->size().width() / 2 - size.width() / 2, 20), size));
        // Lays the buttons out.
        (void)bar->grab();
        QWidget* button = bar->findChild<QWidget*>(name);
        return button ? button->mapTo(Twin.get(), button->rect().center()) : QPoint(-1, -1);
    }
};

void Click(const QPoint& at)
{
    // Away at once, so that no tooltip comes up under the pointer.
    Xdotool({QStringLiteral("mousemove"), XText(at), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
}

} // namespace

class tst_CaptureOverlayRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { m_tamrix.reset(); }

    void windowUnderTheRestingPointerIsOutlined();
    void typedTextIsInTheCopiedPicture();
    void freeFormPathDimsOutsideThePath();
    void infoPillRadiusRoundsThisCapture();
    void toolbarButtonsAnswer_data();
    void toolbarButtonsAnswer();

private:
    void OpenAndDrag();
    void Open();
    QString SettingsText() const;

    std::unique_ptr<TamrixProcess> m_tamrix;
    OverlayMap m_map;
    QString m_saveFolder;
};

void tst_CaptureOverlayRoad::initTestCase()
{
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2a7f3c")}), 0);
    m_saveFolder = Tamrix::Test::ScratchPath(QStringLiteral("saved"));
    QDir().mkpath(m_saveFolder);
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->SaveDirectory = m_saveFolder;
    settings->CheckUpdateOnStartup = false;
    QVERIFY(settings->Save());
    m_map.Build();
    StartProgram(m_tamrix);
}

void tst_CaptureOverlayRoad::init()
{
    for (const QString& file : Files(m_saveFolder))
        QFile::remove(QDir(m_saveFolder).filePath(file));
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
}

void tst_CaptureOverlayRoad::cleanup()
{
    // A test that failed half-way leaves its overlay: the next one needs the screen.
    for (int attempt = 0; attempt < 5 && !OverlayId().isEmpty(); ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        (void)QTest::qWaitFor([] { return OverlayId().isEmpty(); }, 2000);
    }
}

void tst_CaptureOverlayRoad::Open()
{
    Tamrix::Test::CaptureRoad::OpenOverlay(*m_tamrix);
}

void tst_CaptureOverlayRoad::OpenAndDrag()
{
    Open();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("mousedown"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("180"), QStringLiteral("170"),
             QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("250"), QStringLiteral("mouseup"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("760")});
    // The bars stand where this process lays them out.
    const QRect bar = m_map.Bounds(m_map.Twin->Chrome().Elements().ActionBar);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return ChangedPixels(Grab(bar),
                                          m_map.Twin->Chrome().Elements().ActionBar->grab().toImage().convertToFormat(
                                              QImage::Format_RGB32)) < bar.width() * bar.height() / 10;
                 },
                 WaitMs),
             "the toolbar is not where this process lays it out");
}

QString tst_CaptureOverlayRoad::SettingsText() const
{
    QFile file(AppSettings::SettingsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_CaptureOverlayRoad::windowUnderTheRestingPointerIsOutlined()
{
    FlatWindow flat(QColor(0xd0, 0x40, 0x90));
    flat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flat));
    const QPoint inside = flat.mapToGlobal(flat.rect().center());
    const QPoint outside(inside.x(), flat.frameGeometry().bottom() + 60);
    QTRY_VERIFY(Near(Grab(QRect(inside, QSize(1, 1))).pixel(0, 0), qRgb(0xd0, 0x40, 0x90), 4));
    // The pointer rests on the window before the overlay opens and never moves.
    Xdotool({QStringLiteral("mousemove"), XText(inside), QString::number(inside.y())});
    Open();
    if (QTest::currentTestFailed())
        return;
    // Lit inside the outlined window, dimmed around it.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return Near(Grab(QRect(inside, QSize(1, 1))).pixel(0, 0), qRgb(0xd0, 0x40, 0x90), 4) &&
                            !Near(Grab(QRect(outside, QSize(1, 1))).pixel(0, 0), RootColour, 4);
                 },
                 5000),
             "no outline under the resting pointer");
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    WaitOverlayGone();
}

void tst_CaptureOverlayRoad::typedTextIsInTheCopiedPicture()
{
    ClearClipboard();
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    const QRect area(Selection.x(), 190, Selection.width(), 60);
    Xdotool({QStringLiteral("key"), QStringLiteral("shift+t")});
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("110"), QStringLiteral("200"), QStringLiteral("click"),
             QStringLiteral("1")});
    // Without an input method xdotool types CJK by lending a spare key code the symbol.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("你好 Tamrix")});
    QVERIFY2(QTest::qWaitFor([&] { return PixelsOf(Grab(area), TextColour).size() >= 150; }, WaitMs),
             "the typed text is not on the screen");
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
    // What the screen shows once the edit has ended, before the confirmation.
    QImage shown;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage first = Grab(area);
            QTest::qWait(100);
            shown = Grab(area);
            return first == shown;
        },
        WaitMs));
    const QList<QPoint> onScreen = PixelsOf(shown, TextColour);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    WaitOverlayGone();
    const QImage copied = WaitClipboardPng();
    QCOMPARE(copied.size(), Selection.size());
    const QList<QPoint> inCopy =
        PixelsOf(copied.copy(area.translated(-Selection.topLeft())).convertToFormat(QImage::Format_RGB32), TextColour);
    int both = 0;
    for (const QPoint& point : onScreen)
        both += inCopy.contains(point) ? 1 : 0;
    // The glyph pixels of the copy where the screen showed them (the screen
    // may add the layer's selection frame).
    QVERIFY2(
        inCopy.size() >= 150 && both >= inCopy.size() * 9 / 10,
        qPrintable(QStringLiteral("screen %1, copy %2, both %3").arg(onScreen.size()).arg(inCopy.size()).arg(both)));
}

void tst_CaptureOverlayRoad::freeFormPathDimsOutsideThePath()
{
    Open();
    if (QTest::currentTestFailed())
        return;
    const QPoint freehand = m_map.ModeBarButton(QStringLiteral("BtnFreehand"));
    // The bar is placed once the overlay has opened: click it when it is there.
    const QRgb dimmed = Grab(QRect(1000, 400, 1, 1)).pixel(0, 0);
    QVERIFY2(QTest::qWaitFor([&] { return !Near(Grab(QRect(freehand, QSize(1, 1))).pixel(0, 0), dimmed, 8); }, WaitMs),
             "no mode bar");
    const QRect button(freehand - QPoint(12, 12), QSize(25, 25));
    const QImage unchosen = Grab(button);
    Click(freehand);
    // A click the bar took shows as the chosen button once the pointer has left it;
    // a trace before that would draw a rectangle.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});
    QVERIFY2(QTest::qWaitFor([&] { return Grab(button) != unchosen; }, WaitMs), "the free-form mode was not chosen");
    // A triangle traced edge by edge. A busy overlay merges the motion events
    // it has queued into the last one, so each edge waits until the overlay
    // has drawn it before the next begins.
    const QList<QPoint> corners{{400, 300}, {600, 300}, {500, 500}};
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("mousedown"),
             QStringLiteral("1")});
    for (qsizetype edge = 0; edge + 1 < corners.size(); ++edge) {
        QStringList trace;
        for (int step = 1; step <= 10; ++step) {
            const QPoint point = corners[edge] + (corners[edge + 1] - corners[edge]) * step / 10;
            trace << QStringLiteral("mousemove") << QString::number(point.x()) << QString::number(point.y());
        }
        Xdotool(trace);
        const QPoint middle = (corners[edge] + corners[edge + 1]) / 2;
        QVERIFY2(
            QTest::qWaitFor([&] { return !Near(Grab(QRect(middle, QSize(1, 1))).pixel(0, 0), dimmed, 8); }, WaitMs),
            "the edge was not drawn");
    }
    // The release closes the path back to its start.
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("1200"),
             QStringLiteral("760")});
    // Merged motion events may cut corners off the trace, but the lit part
    // keeps a triangle's shape: wide rows at the top, narrow ones below. A
    // lit bounding rectangle would give every row the same width.
    const QRect around(380, 280, 240, 240);
    const auto litWidths = [&] {
        const QImage shown = Grab(around);
        int widest = 0;
        int narrowest = shown.width();
        for (int y = 0; y < shown.height(); ++y) {
            int lit = 0;
            for (int x = 0; x < shown.width(); ++x)
                lit += Near(shown.pixel(x, y), RootColour, 4) ? 1 : 0;
            if (lit > 0) {
                widest = std::max(widest, lit);
                narrowest = std::min(narrowest, lit);
            }
        }
        return std::pair{widest, narrowest};
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const auto [widest, narrowest] = litWidths();
                     return widest >= 60 && widest - narrowest >= 40;
                 },
                 WaitMs),
             "the dimming does not follow the path");
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    WaitOverlayGone();
}

void tst_CaptureOverlayRoad::infoPillRadiusRoundsThisCapture()
{
    const auto radiusInSettings = [this] { return SettingsText().contains(QStringLiteral("\nCaptureCornerRadius=3")); };
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    const QPoint radius = m_map.Centre(m_map.Twin->Chrome().Elements().GroupRadius);
    Xdotool({QStringLiteral("mousemove"), XText(radius), QString::number(radius.y()), QStringLiteral("click"),
             QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("click"),
             QStringLiteral("4")});
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    QVERIFY(QTest::qWaitFor([&] { return Files(m_saveFolder).size() == 1; }, WaitMs));
    WaitOverlayGone();
    const QImage saved(QDir(m_saveFolder).filePath(Files(m_saveFolder).constFirst()));
    QCOMPARE(saved.size(), Selection.size());
    QCOMPARE(qAlpha(saved.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(saved.pixel(199, 149)), 0);
    QCOMPARE(qAlpha(saved.pixel(100, 75)), 255);
    QTRY_VERIFY(radiusInSettings());

    // Cancelled captures, in whatever overlay they get, keep the setting.
    for (int capture = 0; capture < 2; ++capture) {
        Open();
        if (QTest::currentTestFailed())
            return;
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        WaitOverlayGone();
        QVERIFY2(radiusInSettings(), qPrintable(SettingsText()));
    }

    // Back to square corners for the tests after this one.
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("mousemove"), XText(radius), QString::number(radius.y()), QStringLiteral("click"),
             QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"),
             QStringLiteral("5"), QStringLiteral("key"), QStringLiteral("Escape")});
    WaitOverlayGone();
    QTRY_VERIFY(SettingsText().contains(QStringLiteral("\nCaptureCornerRadius=0")));
}

void tst_CaptureOverlayRoad::toolbarButtonsAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("outcome");
    // Those that keep the overlay first; those that end it last.
    for (const char* tool :
         {"Mosaic", "Spotlight", "Record", "Brush", "Arrow", "Text", "Rectangle", "Counter", "Watermark", "Eraser"})
        QTest::newRow(tool) << QStringLiteral("Btn") + QLatin1String(tool)
                            << QStringLiteral("options:") + QLatin1String(tool);
    // The recognition, translation and cut-out buttons wait for their
    // components on the component card here; tst_FeatureFlowRoad and
    // tst_CaptureFeatureFlows follow them with the components in place.
    QTest::newRow("Undo") << QStringLiteral("BtnUndo") << QStringLiteral("undone");
    QTest::newRow("SaveAs") << QStringLiteral("BtnSaveAs") << QStringLiteral("dialog");
    QTest::newRow("QuickSave") << QStringLiteral("BtnQuickSave") << QStringLiteral("file");
    QTest::newRow("Confirm") << QStringLiteral("BtnConfirm") << QStringLiteral("clipboard");
    QTest::newRow("Cancel") << QStringLiteral("BtnCancel") << QStringLiteral("gone");
    QTest::newRow("Sticker") << QStringLiteral("BtnSticker") << QStringLiteral("sticker");
    // The AI chat takes the picture over.
    QTest::newRow("AiVision") << QStringLiteral("BtnAiVision") << QStringLiteral("gone");
    // Last: the long-scroll capture takes the screen over.
    QTest::newRow("LongScroll") << QStringLiteral("BtnLongScroll") << QStringLiteral("gone");
}

void tst_CaptureOverlayRoad::toolbarButtonsAnswer()
{
    QFETCH(QString, button);
    QFETCH(QString, outcome);
    ClearClipboard();
    // An earlier toast must not count for this button.
    QVERIFY(QTest::qWaitFor([] { return VisibleWindows(QStringLiteral("^StickerToast$")).isEmpty(); }, WaitMs));
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    const QPoint at = m_map.Centre(button);
    QVERIFY2(at.x() >= 0, qPrintable(button));
    const QRect strip(125, 150, 30, 50);
    const auto strokePixels = [&] { return PixelsOf(Grab(strip), TextColour).size(); };
    if (outcome == u"undone") {
        Xdotool({QStringLiteral("key"), QStringLiteral("shift+r")});
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("140"), QStringLiteral("130"), QStringLiteral("mousedown"),
                 QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("180"),
                 QStringLiteral("mousemove"), QStringLiteral("260"), QStringLiteral("220"), QStringLiteral("mouseup"),
                 QStringLiteral("1")});
        QVERIFY(QTest::qWaitFor([&] { return strokePixels() >= 4 * strip.height(); }, WaitMs));
    }
    QRect optionBar;
    QImage before;
    if (outcome.startsWith(u"options:")) {
        optionBar = m_map.OptionBarOf(outcome.mid(8));
        QVERIFY(!optionBar.isEmpty());
        before = Grab(optionBar);
    }
    const QStringList stickers = VisibleWindows(QStringLiteral("^贴图$"));
    Click(at);

    if (outcome.startsWith(u"options:")) {
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return ChangedPixels(before, Grab(optionBar)) > optionBar.width() * optionBar.height() / 4; },
                WaitMs),
            "no option bar");
    } else if (outcome == u"toast") {
        QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^StickerToast$")).isEmpty(); }, WaitMs),
                 "no toast");
        QVERIFY(!OverlayId().isEmpty());
    } else if (outcome == u"undone") {
        QVERIFY2(QTest::qWaitFor([&] { return strokePixels() == 0; }, WaitMs), "the rectangle stayed");
    } else if (outcome == u"dialog") {
        QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("截图另存为")).isEmpty(); }, WaitMs),
                 "no save-as dialog");
        // Shown is not yet focused on a slow machine; an Escape before would go to the overlay.
        QVERIFY2(QTest::qWaitFor([] { return FocusedWindowName() == u"截图另存为"; }, WaitMs),
                 qPrintable(FocusedWindowName()));
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(QTest::qWaitFor([] { return VisibleWindows(QStringLiteral("截图另存为")).isEmpty(); }, WaitMs));
    } else if (outcome == u"file") {
        QVERIFY2(QTest::qWaitFor([&] { return Files(m_saveFolder).size() == 1; }, WaitMs), "no file");
    } else if (outcome == u"clipboard") {
        QCOMPARE(WaitClipboardPng().size(), Selection.size());
    } else if (outcome == u"sticker") {
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList now = VisibleWindows(QStringLiteral("^贴图$"));
                         return std::any_of(now.begin(), now.end(),
                                            [&](const QString& id) { return !stickers.contains(id); });
                     },
                     WaitMs),
                 "no sticker");
    }
    // Whatever is still open goes: the overlay, or a flow it handed the capture to.
    if (outcome.startsWith(u"options:") || outcome == u"toast" || outcome == u"undone" || outcome == u"dialog") {
        for (int attempt = 0; attempt < 20 && !OverlayId().isEmpty(); ++attempt) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            (void)QTest::qWaitFor([] { return OverlayId().isEmpty(); }, 1000);
        }
    }
    WaitOverlayGone();
    if (outcome == u"gone" && button == u"BtnCancel")
        QCOMPARE(Files(m_saveFolder), QStringList());
}

QTEST_MAIN(tst_CaptureOverlayRoad)
#include "tst_CaptureOverlayRoad.moc"
