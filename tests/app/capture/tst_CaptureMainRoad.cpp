// The capture's main road with the real program on a real X server: the
// hotkey opens the overlay, xdotool drags, and the keys and buttons end it.
#include "app/Program.h"
#include "core/settings/AppSettings.h"

#include "../AppTestSupport.h"
#include "CaptureRoad.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <memory>

using Ostrane::App::Program;
using Ostrane::Core::AppSettings;
using Tamrix::Test::TamrixProcess;
using namespace Tamrix::Test::CaptureRoad;

namespace {

const QRgb RootColour = qRgb(0x2a, 0x7f, 0x3c);
// The pattern window, in physical pixels; the selection covers part of it.
const QRect PatternRect(80, 90, 150, 120);
const QRect Selection(100, 100, 200, 150);

QRgb PatternPixel(int x, int y)
{
    return qRgb((x * 7) & 0xff, (y * 5) & 0xff, 200);
}

QRgb ScreenPixel(int x, int y)
{
    if (PatternRect.contains(x, y))
        return PatternPixel(x - PatternRect.x(), y - PatternRect.y());
    return RootColour;
}

// The pattern drawn pixel by pixel.
void PaintPattern(QPainter& painter, const QRect& area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, PatternPixel(x, y));
    painter.drawImage(0, 0, image);
}

} // namespace

class tst_CaptureMainRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { m_tamrix.reset(); }

    void enterCopiesTheDraggedRectangle();
    void quickSaveWritesTheFileWithItsPlace();
    void saveAsAsksAboveTheOverlay();
    void escapeAndRightClickLeaveNothing();
    void rectangleToolDrawsOnTheOverlayAndUndoRemovesIt();
    void scaledScreenCopiesTheSamePhysicalRegion();
    void colourKeyCopiesTheColourUnderThePointer();
    // Last: the sticker stays on the screen.
    void middleClickPinsTheCrop();

private:
    void StartTamrix();
    // Hotkey, overlay, drag from (100,100) to (300,250).
    void OpenAndDrag();
    void OpenOverlay();
    void CheckClipboardHoldsTheSelection();
    void CheckHoldsTheSelection(const QImage& image);

    std::unique_ptr<TamrixProcess> m_tamrix;
    std::unique_ptr<Tamrix::Test::CaptureRoad::StillPage> m_pattern;
    QString m_saveFolder;
};

void tst_CaptureMainRoad::initTestCase()
{
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2a7f3c")}), 0);
    m_pattern = std::make_unique<Tamrix::Test::CaptureRoad::StillPage>(PatternRect, &PaintPattern);
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    m_saveFolder = Tamrix::Test::ScratchPath(QStringLiteral("saved"));
    QDir().mkpath(m_saveFolder);
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->SaveDirectory = m_saveFolder;
    settings->CheckUpdateOnStartup = false;
    QVERIFY(settings->Save());
    StartTamrix();
}

void tst_CaptureMainRoad::StartTamrix()
{
    StartProgram(m_tamrix);
}

void tst_CaptureMainRoad::init()
{
    for (const QString& file : Files(m_saveFolder))
        QFile::remove(QDir(m_saveFolder).filePath(file));
}

void tst_CaptureMainRoad::OpenAndDrag()
{
    OpenOverlay();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("mousedown"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("180"), QStringLiteral("170"),
             QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("250"), QStringLiteral("mouseup"),
             QStringLiteral("1")});
    // What follows reaches the program after the drag: the server keeps the order.
}

void tst_CaptureMainRoad::OpenOverlay()
{
    // The pattern was covered by the last overlay: paint it again before the grab.
    Tamrix::Test::CaptureRoad::OpenOverlay(*m_tamrix, [this] { m_pattern->repaint(); });
}

void tst_CaptureMainRoad::CheckClipboardHoldsTheSelection()
{
    QByteArray targets;
    QVERIFY(QTest::qWaitFor(
        [&targets] {
            targets =
                Run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")});
            return targets.contains("image/png");
        },
        WaitMs));
    QVERIFY(targets.contains("image/bmp"));
    const QByteArray png =
        Run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      QStringLiteral("image/png"), QStringLiteral("-o")});
    CheckHoldsTheSelection(QImage::fromData(png, "PNG"));
}

void tst_CaptureMainRoad::CheckHoldsTheSelection(const QImage& image)
{
    QCOMPARE(image.size(), Selection.size());
    QRect wrong;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) != ScreenPixel(Selection.x() + x, Selection.y() + y))
                wrong |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("pixels differ in %1,%2 %3x%4, first %5")
                                             .arg(wrong.x())
                                             .arg(wrong.y())
                                             .arg(wrong.width())
                                             .arg(wrong.height())
                                             .arg(image.pixel(wrong.topLeft()), 0, 16)));
}

void tst_CaptureMainRoad::colourKeyCopiesTheColourUnderThePointer()
{
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#FF8000")}), 0);
    const auto clipboardText = [] {
        return QString::fromUtf8(Run(QStringLiteral("xclip"), {QStringLiteral("-selection"),
                                                               QStringLiteral("clipboard"), QStringLiteral("-o")}));
    };
    OpenOverlay();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400"), QStringLiteral("key"),
             QStringLiteral("c")});
    WaitOverlayGone();
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("#FF8000"), WaitMs);
    // The next capture starts in hexadecimal again; one Shift tap switches it.
    OpenOverlay();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400"), QStringLiteral("key"),
             QStringLiteral("shift"), QStringLiteral("key"), QStringLiteral("c")});
    WaitOverlayGone();
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("255, 128, 0"), WaitMs);
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2a7f3c")}), 0);
}

void tst_CaptureMainRoad::enterCopiesTheDraggedRectangle()
{
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    WaitOverlayGone();
    CheckClipboardHoldsTheSelection();
    QCOMPARE(Files(m_saveFolder), QStringList());
}

void tst_CaptureMainRoad::quickSaveWritesTheFileWithItsPlace()
{
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+s")});
    // A file may be written under another name first and renamed; its place
    // is written into it after its pixels.
    const QRegularExpression pattern(QStringLiteral("^Screenshot_\\d{8}_\\d{6}\\.png$"));
    QString name;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QStringList files = Files(m_saveFolder);
                     if (files.size() != 1 || !pattern.match(files.first()).hasMatch())
                         return false;
                     name = files.first();
                     return Run(QStringLiteral("pngcheck"), {QStringLiteral("-t"), QDir(m_saveFolder).filePath(name)})
                         .contains("ScreenCapture.Info");
                 },
                 WaitMs),
             qPrintable(Files(m_saveFolder).join(QLatin1Char(' '))));
    WaitOverlayGone();
    const QString check =
        QString::fromUtf8(Run(QStringLiteral("pngcheck"), {QStringLiteral("-t"), QDir(m_saveFolder).filePath(name)}));
    QVERIFY2(check.contains(QStringLiteral("ScreenCapture.Info")), qPrintable(check));
    QVERIFY2(check.contains(QStringLiteral("x=100;y=100;w=200;h=150")), qPrintable(check));
    QFile file(QDir(m_saveFolder).filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    CheckHoldsTheSelection(QImage::fromData(file.readAll(), "PNG"));
}

void tst_CaptureMainRoad::saveAsAsksAboveTheOverlay()
{
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    const QString overlay = OverlayId();
    const auto dialogId = [] { return VisibleWindows(QStringLiteral("截图另存为")).value(0); };
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    QVERIFY2(QTest::qWaitFor([&] { return !dialogId().isEmpty(); }, WaitMs), "no save-as dialog");
    // Top first: the dialog stands above the overlay.
    const QString tree =
        QString::fromUtf8(Run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}));
    const qsizetype dialogAt = tree.indexOf(QStringLiteral("0x") + QString::number(dialogId().toULongLong(), 16));
    const qsizetype overlayAt = tree.indexOf(QStringLiteral("0x") + QString::number(overlay.toULongLong(), 16));
    QVERIFY2(dialogAt >= 0 && overlayAt >= 0 && dialogAt < overlayAt, qPrintable(tree));

    // Escape in the dialog keeps the overlay and its selection. Shown is not
    // yet focused on a slow machine; an Escape before would go to the overlay.
    QVERIFY2(QTest::qWaitFor([] { return FocusedWindowName() == u"截图另存为"; }, WaitMs),
             qPrintable(FocusedWindowName()));
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(QTest::qWaitFor([&] { return dialogId().isEmpty(); }, WaitMs));
    QCOMPARE(OverlayId(), overlay);

    // The overlay takes the keyboard back a moment after the dialog went.
    bool reopened = false;
    for (int attempt = 0; attempt < 10 && !reopened; ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
        reopened = QTest::qWaitFor([&] { return !dialogId().isEmpty(); }, 2000);
    }
    QVERIFY2(reopened, "no second save-as dialog");
    const QString path = QDir(m_saveFolder).filePath(QStringLiteral("chosen.jpg"));
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), path});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(path) && QFileInfo(path).size() > 0; }, WaitMs));
    WaitOverlayGone();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    QVERIFY(!bytes.contains("ScreenCapture.Info"));
    QCOMPARE(QImage::fromData(bytes).size(), Selection.size());
}

void tst_CaptureMainRoad::escapeAndRightClickLeaveNothing()
{
    Run(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), QStringLiteral("/dev/null")});
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    WaitOverlayGone();

    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("click"), QStringLiteral("3")});
    WaitOverlayGone();

    QCOMPARE(Files(m_saveFolder), QStringList());
    const QByteArray targets =
        Run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      QStringLiteral("TARGETS"), QStringLiteral("-o")});
    QVERIFY(!targets.contains("image/png"));
}

void tst_CaptureMainRoad::rectangleToolDrawsOnTheOverlayAndUndoRemovesIt()
{
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    // Shift+R picks the rectangle; it is dragged inside the selection.
    Xdotool({QStringLiteral("key"), QStringLiteral("shift+r")});
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("140"), QStringLiteral("130"), QStringLiteral("mousedown"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("180"),
             QStringLiteral("mousemove"), QStringLiteral("260"), QStringLiteral("220"), QStringLiteral("mouseup"),
             QStringLiteral("1")});
    // The pixels of the annotation colour around the rectangle's left edge,
    // as the screen shows them.
    const QRgb stroke = qRgb(0x33, 0x88, 0xff);
    const QRect edge(125, 150, 30, 50);
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto strokePixels = [&] {
        const QImage shown = screen->grabWindow(0, edge.x(), edge.y(), edge.width(), edge.height()).toImage();
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (std::abs(qRed(pixel) - qRed(stroke)) <= 12 && std::abs(qGreen(pixel) - qGreen(stroke)) <= 12 &&
                    std::abs(qBlue(pixel) - qBlue(stroke)) <= 12)
                    ++count;
            }
        }
        return count;
    };
    // A stroke at least a few pixels wide down the whole strip.
    QVERIFY2(QTest::qWaitFor([&] { return strokePixels() >= 4 * edge.height(); }, WaitMs),
             qPrintable(QString::number(strokePixels())));
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
    QVERIFY2(QTest::qWaitFor([&] { return strokePixels() == 0; }, WaitMs), qPrintable(QString::number(strokePixels())));
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    WaitOverlayGone();
}

void tst_CaptureMainRoad::middleClickPinsTheCrop()
{
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("click"), QStringLiteral("2")});
    WaitOverlayGone();
    // With the pattern gone only the sticker can show it.
    m_pattern->hide();
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage shown =
                screen->grabWindow(0, Selection.x(), Selection.y(), Selection.width(), Selection.height()).toImage();
            return shown.size() == Selection.size() &&
                   (shown.pixel(0, 0) | 0xff000000u) == ScreenPixel(Selection.x(), Selection.y()) &&
                   (shown.pixel(40, 30) | 0xff000000u) == ScreenPixel(Selection.x() + 40, Selection.y() + 30) &&
                   (shown.pixel(199, 149) | 0xff000000u) == RootColour;
        },
        WaitMs));
    const QImage shown =
        screen->grabWindow(0, Selection.x(), Selection.y(), Selection.width(), Selection.height()).toImage();
    CheckHoldsTheSelection(shown);
    const QString tree =
        QString::fromUtf8(Run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    QVERIFY2(tree.contains(QStringLiteral("\"贴图\"")), qPrintable(tree));
    QCOMPARE(Files(m_saveFolder), QStringList());
}

void tst_CaptureMainRoad::scaledScreenCopiesTheSamePhysicalRegion()
{
    m_tamrix.reset();
    QProcess merge;
    merge.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
    QVERIFY(merge.waitForStarted());
    merge.write("Xft.dpi: 144\n");
    merge.closeWriteChannel();
    QVERIFY(merge.waitForFinished());
    StartTamrix();
    if (QTest::currentTestFailed())
        return;
    OpenAndDrag();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    WaitOverlayGone();
    CheckClipboardHoldsTheSelection();
}

QTEST_MAIN(tst_CaptureMainRoad)
#include "tst_CaptureMainRoad.moc"
