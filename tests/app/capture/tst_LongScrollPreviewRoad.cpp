// The live preview of a long scroll with the real program under a window
// manager and a compositor: Shift+L over a scrolling page starts the run,
// the preview shows beside the region, follows the page as the wheel
// scrolls it, lets clicks through to the window below, and the copied
// image still matches the page row for row.
#include "app/Program.h"
#include "core/settings/AppSettings.h"

#include "../AppTestSupport.h"
#include "CaptureRoad.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <memory>

using Ostrane::Core::AppSettings;
using Tamrix::Test::TamrixProcess;
using namespace Tamrix::Test::CaptureRoad;

namespace {

const QRect Viewport(40, 60, 320, 240);
constexpr int Notch = 60;

// Counts the clicks that reach it; an ordinary managed window, below the
// topmost ones.
class ClickCatcher final : public QWidget
{
public:
    explicit ClickCatcher(const QRect& geometry)
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(geometry);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(30, 120, 60));
        setPalette(colours);
    }
    int Clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Clicks; }
};

QRect WindowRect(const QString& id)
{
    const QString info = QString::fromUtf8(Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    const auto number = [&info](const QString& label) {
        const QRegularExpressionMatch match = QRegularExpression(label + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
                 number(QStringLiteral("Width")), number(QStringLiteral("Height")));
}

QString PreviewId()
{
    const QStringList ids = VisibleWindows(QStringLiteral("^LongScrollPreview$"));
    return ids.isEmpty() ? QString() : ids.first();
}

QImage Grab(const QRect& rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

QString Accuracy(const QImage& image, const QString& truthPath)
{
    const QString out = Tamrix::Test::ScratchPath(QStringLiteral("stitched.png"));
    if (!image.save(out))
        return QStringLiteral("cannot save");
    const QStringList lines = QString::fromUtf8(Run(QStringLiteral(ACCURACY_PATH),
                                                    {out, truthPath, QStringLiteral("--axis"), QStringLiteral("v")}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

bool WaitOffset(QProcess& page, QByteArray& output, int offset)
{
    const QByteArray line = "OFFSET " + QByteArray::number(offset) + '\n';
    return QTest::qWaitFor(
        [&] {
            page.waitForReadyRead(10);
            output += page.readAll();
            return output.contains(line);
        },
        WaitMs);
}

} // namespace

class tst_LongScrollPreviewRoad : public QObject
{
    Q_OBJECT

private slots:
    void previewFollowsThePageBesideTheRegion();
};

void tst_LongScrollPreviewRoad::previewFollowsThePageBesideTheRegion()
{
    const QString truthFolder = Tamrix::Test::ScratchPath(QStringLiteral("truth"));
    QDir().mkpath(truthFolder);
    QProcess page;
    page.start(QStringLiteral(SCROLLPAGE_PATH),
               {QStringLiteral("--axis"), QStringLiteral("v"), QStringLiteral("--row-code"), QStringLiteral("--at"),
                QStringLiteral("%1,%2").arg(Viewport.x()).arg(Viewport.y()), QStringLiteral("--viewport"),
                QStringLiteral("%1x%2").arg(Viewport.width()).arg(Viewport.height()), QStringLiteral("--truth"),
                truthFolder});
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            page.waitForReadyRead(10);
            output += page.readAll();
            return output.contains("READY");
        },
        WaitMs));

    // Whatever lies to the right of the region, under the preview.
    ClickCatcher below(QRect(Viewport.x() + Viewport.width() + 4, 0, 600, 700));
    below.setWindowTitle(QStringLiteral("BelowThePreview"));
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    QTRY_COMPARE_WITH_TIMEOUT(WindowRect(VisibleWindows(QStringLiteral("^BelowThePreview$")).value(0)).topLeft(),
                              below.geometry().topLeft(), WaitMs);

    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("saved"));
    settings->CheckUpdateOnStartup = false;
    settings->ShowLongScrollPreview = true;
    QVERIFY(settings->Save());
    std::unique_ptr<TamrixProcess> tamrix;
    StartProgram(tamrix);
    if (QTest::currentTestFailed())
        return;
    ClearClipboard();

    OpenOverlay(*tamrix);
    if (QTest::currentTestFailed())
        return;
    const QPoint end = Viewport.topLeft() + QPoint(Viewport.width(), Viewport.height());
    Xdotool({QStringLiteral("mousemove"), QString::number(Viewport.x()), QString::number(Viewport.y()),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("200"),
             QStringLiteral("200"), QStringLiteral("mousemove"), QString::number(end.x()), QString::number(end.y()),
             QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("shift+l")});
    WaitOverlayGone();
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^Quelvora 2026$")).isEmpty(); }, WaitMs),
             "the long-scroll bar did not show");

    QVERIFY2(QTest::qWaitFor([] { return !PreviewId().isEmpty(); }, WaitMs), "the preview did not show");
    QRect preview = WindowRect(PreviewId());
    QVERIFY2(!preview.intersects(Viewport.adjusted(-10, -10, 10, 10)), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                      .arg(preview.x())
                                                                                      .arg(preview.y())
                                                                                      .arg(preview.width())
                                                                                      .arg(preview.height())));
    // Beside the region, bottoms aligned.
    QCOMPARE(preview.x(), Viewport.x() + Viewport.width() + 10);
    QCOMPARE(preview.y() + preview.height(), Viewport.y() + Viewport.height());
    QTRY_VERIFY_WITH_TIMEOUT(Grab(preview).pixelColor(preview.width() / 2, preview.height() - 3) != QColor(30, 120, 60),
                             WaitMs);
    const QImage first = Grab(preview);

    // Clicks go through to the window below.
    const QPoint onPreview = preview.topLeft() + QPoint(preview.width() / 2, preview.height() - 10);
    Xdotool({QStringLiteral("mousemove"), QString::number(onPreview.x()), QString::number(onPreview.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(below.Clicks, 1, WaitMs);
    QVERIFY(!PreviewId().isEmpty());

    const QPoint inside = Viewport.center();
    constexpr int Notches = 20;
    Xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Notches), QStringLiteral("--delay"),
             QStringLiteral("150"), QStringLiteral("5")});
    QVERIFY(WaitOffset(page, output, Notches * Notch));
    // The preview shows the longer page, narrower now, still beside the region.
    QTRY_VERIFY_WITH_TIMEOUT(WindowRect(PreviewId()).width() < preview.width(), WaitMs);
    const QRect grown = WindowRect(PreviewId());
    QCOMPARE(grown.topLeft(), preview.topLeft());
    QCOMPARE(grown.height(), preview.height());
    QTRY_VERIFY_WITH_TIMEOUT(Grab(grown) != first.copy(QRect(QPoint(0, 0), grown.size())), WaitMs);

    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = WaitClipboardPng();
    QVERIFY(!copied.isNull());
    const QImage truthPage(QDir(truthFolder).filePath(QStringLiteral("page.png")));
    const QString truth = QDir(truthFolder).filePath(QStringLiteral("scrolled.png"));
    QVERIFY(truthPage.copy(0, 0, Viewport.width(), Viewport.height() + Notches * Notch).save(truth));
    QCOMPARE(Accuracy(copied, truth), QStringLiteral("exact=100.00% missing=0 duplicated=0"));
    QVERIFY(QTest::qWaitFor([] { return PreviewId().isEmpty(); }, WaitMs));
    page.kill();
    page.waitForFinished();
}

QTEST_MAIN(tst_LongScrollPreviewRoad)
#include "tst_LongScrollPreviewRoad.moc"
