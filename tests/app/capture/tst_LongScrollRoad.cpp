// Long scroll with the real program: the overlay's Shift+L over a scrolling
// page starts the run, the wheel scrolls the page, and its completion keys
// end it; the copied image goes through the accuracy tool.
#include "app/Program.h"
#include "core/FontSubstitutions.h"
#include "core/settings/AppSettings.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include "../AppTestSupport.h"
#include "CaptureRoad.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

using Ostrane::App::Program;
using Ostrane::Core::AppSettings;
using Tamrix::Test::TamrixProcess;
using namespace Tamrix::Test::CaptureRoad;

namespace {

const QRect Viewport(40, 60, 320, 240);
constexpr int Notch = 60;

// The accuracy tool's summary line for the image against the page.
QString Accuracy(const QImage& image, const QString& truthPath, bool horizontal = false)
{
    const QString out = Tamrix::Test::ScratchPath(QStringLiteral("stitched.png"));
    if (!image.save(out))
        return QStringLiteral("cannot save");
    const QStringList lines =
        QString::fromUtf8(Run(QStringLiteral(ACCURACY_PATH), {out, truthPath, QStringLiteral("--axis"),
                                                              horizontal ? QStringLiteral("h") : QStringLiteral("v")}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

// The page's lines from 0 to one viewport past the offset.
QString TruthUpTo(const QString& folder, const QString& name, bool horizontal, const QSize& view, int offset)
{
    const QImage page(QDir(folder).filePath(QStringLiteral("page.png")));
    const QImage truth = horizontal ? page.copy(0, 0, view.width() + offset, view.height())
                                    : page.copy(0, 0, view.width(), view.height() + offset);
    const QString path = QDir(folder).filePath(name);
    return truth.save(path) ? path : QString();
}

// Waits for "OFFSET n" from the page.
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

// The stitched length of the program's newest preview push, from its verbose
// log on standard error; -1 before the first.
int LaidLength(TamrixProcess& tamrix)
{
    static const QLatin1StringView push("LongScroll.UpdatePreviewPush: total=");
    const QString log = tamrix.StandardError();
    const qsizetype at = log.lastIndexOf(push);
    if (at < 0)
        return -1;
    const qsizetype from = at + push.size();
    return log.mid(from, log.indexOf(u',', from) - from).toInt();
}

// Wheel notches, each once the page has taken the last one and the program
// has laid all but the last few: notches sent at a fixed pace reach a loaded
// page in bunches, a jump past what the stitcher aligns, and a finish
// stitches only what is laid. The page runs at most a quarter of its
// viewport (along) ahead of the laid image. Empty when all notches went and
// are laid, else what did not come.
QString ScrollLaid(QProcess& page, QByteArray& pageOutput, TamrixProcess& tamrix, const QPoint& at, int button,
                   int along, int notches)
{
    const int ahead = std::max(1, along / 4 / Notch);
    if (!QTest::qWaitFor([&] { return LaidLength(tamrix) > 0; }, WaitMs))
        return QStringLiteral("the first frame was not laid");
    const int first = LaidLength(tamrix);
    const auto laidUpTo = [&](int notch) {
        return QTest::qWaitFor([&] { return LaidLength(tamrix) >= first + notch * Notch; }, WaitMs);
    };
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    for (int notch = 1; notch <= notches; ++notch) {
        if (!laidUpTo(notch - ahead))
            return QStringLiteral("notch %1 was not laid: %2 px").arg(notch - ahead).arg(LaidLength(tamrix));
        Xdotool({QStringLiteral("click"), QString::number(button)});
        if (!WaitOffset(page, pageOutput, notch * Notch))
            return QStringLiteral("the page did not take notch %1").arg(notch);
    }
    if (!laidUpTo(notches))
        return QStringLiteral("the last notch was not laid: %1 px").arg(LaidLength(tamrix));
    return {};
}

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if ((x.pixel(col, row) ^ y.pixel(col, row)) & 0x00FFFFFFu)
                return false;
    return true;
}

// The client window's rectangle on the root, from xwininfo.
QRect ClientGeometry(const QString& id)
{
    const QString info = QString::fromUtf8(Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    const auto value = [&info](const char* label) {
        static const QString number = QStringLiteral("\\s*(-?\\d+)");
        const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(label)) + number);
        const QRegularExpressionMatch match = pattern.match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:"));
}

// A tool's centre in the bar: from the window's right edge, and from the
// middle of the bar's surface. The same code lays the program's bar out.
QPoint ToolOffset(const QString& name)
{
    Ostrane::Windows::LongScrollControlWindow bar;
    bar.show();
    const auto* tool = bar.findChild<QWidget*>(name);
    if (tool == nullptr || !QTest::qWaitForWindowExposed(&bar))
        return {};
    const QPoint centre = tool->mapTo(&bar, tool->rect().center());
    const QRect surface = bar.rect().marginsRemoved(Ostrane::Windows::LongScrollControlWindow::ShadowMargin);
    return QPoint(bar.width() - centre.x(), centre.y() - surface.center().y());
}

} // namespace

class tst_LongScrollRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void returnCopiesTheRegion();
    void theBarsButtonsEndTheRun_data();
    void theBarsButtonsEndTheRun();
    void wheelScrolledPageIsCopiedRowForRow();
    void horizontalSelfCheckStitchesSideways_data();
    void horizontalSelfCheckStitchesSideways();

private:
    // Overlay, the viewport dragged, Shift+L, until the run's bar and its
    // preview of the first frame show.
    void StartLongScroll();

    std::unique_ptr<TamrixProcess> m_tamrix;
    QProcess m_page;
    QByteArray m_pageOutput;
    QString m_truthFolder;
    QImage m_truth;
    QString m_saveFolder;
};

void tst_LongScrollRoad::initTestCase()
{
    const QString truth = Tamrix::Test::ScratchPath(QStringLiteral("truth"));
    m_truthFolder = truth;
    QDir().mkpath(truth);
    m_page.start(QStringLiteral(SCROLLPAGE_PATH),
                 {QStringLiteral("--axis"), QStringLiteral("v"), QStringLiteral("--row-code"), QStringLiteral("--at"),
                  QStringLiteral("%1,%2").arg(Viewport.x()).arg(Viewport.y()), QStringLiteral("--viewport"),
                  QStringLiteral("%1x%2").arg(Viewport.width()).arg(Viewport.height()), QStringLiteral("--truth"),
                  truth});
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_page.waitForReadyRead(10);
            m_pageOutput += m_page.readAll();
            return m_pageOutput.contains("READY");
        },
        WaitMs));
    m_truth = QImage(QDir(truth).filePath(QStringLiteral("page.png"))).copy(QRect(QPoint(0, 0), Viewport.size()));

    m_saveFolder = Tamrix::Test::ScratchPath(QStringLiteral("saved"));
    QDir().mkpath(m_saveFolder);
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->SaveDirectory = m_saveFolder;
    settings->CheckUpdateOnStartup = false;
    // The preview shows once the first frame is laid: the sign for the
    // tests to go on, as finishing before it copies nothing.
    settings->ShowLongScrollPreview = true;
    QVERIFY(settings->Save());
    // The program's log on standard error, for LaidLength.
    qputenv("TAMRIX_VERBOSE_LOG", "1");
    StartProgram(m_tamrix);
    qunsetenv("TAMRIX_VERBOSE_LOG");
}

void tst_LongScrollRoad::cleanupTestCase()
{
    m_tamrix.reset();
    m_page.kill();
    m_page.waitForFinished();
}

void tst_LongScrollRoad::StartLongScroll()
{
    OpenOverlay(*m_tamrix);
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
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^LongScrollPreview$")).isEmpty(); }, WaitMs),
             "the first frame's preview did not show");
}

void tst_LongScrollRoad::returnCopiesTheRegion()
{
    ClearClipboard();
    StartLongScroll();
    if (QTest::currentTestFailed())
        return;
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = WaitClipboardPng();
    QVERIFY(!copied.isNull());
    if (!SamePixels(copied, m_truth))
        copied.save(Tamrix::Test::ScratchPath(QStringLiteral("first-frame.png")));
    QVERIFY2(SamePixels(copied, m_truth), qPrintable(QStringLiteral("%1x%2").arg(copied.width()).arg(copied.height())));
    QVERIFY(QTest::qWaitFor([] { return VisibleWindows(QStringLiteral("^Quelvora 2026$")).isEmpty(); }, WaitMs));
}

// The finish and cancel buttons, clicked on the program's bar beside the region.
void tst_LongScrollRoad::theBarsButtonsEndTheRun_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("copies");
    QTest::newRow("finish") << QStringLiteral("BtnFinish") << true;
    QTest::newRow("cancel") << QStringLiteral("BtnStop") << false;
}

void tst_LongScrollRoad::theBarsButtonsEndTheRun()
{
    QFETCH(QString, tool);
    QFETCH(bool, copies);
    Ostrane::Core::InstallFontSubstitutions();
    const QPoint offset = ToolOffset(tool);
    QVERIFY(!offset.isNull());
    ClearClipboard();
    StartLongScroll();
    if (QTest::currentTestFailed())
        return;
    const QString id = VisibleWindows(QStringLiteral("^Quelvora 2026$")).value(0);
    // Placed right-aligned below the region: its surface 10 px under it.
    QRect bar;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     bar = ClientGeometry(id);
                     return bar.y() + 14 == Viewport.y() + Viewport.height() + 10;
                 },
                 WaitMs),
             qPrintable(QStringLiteral("bar at %1,%2").arg(bar.x()).arg(bar.y())));
    const QPoint at(bar.x() + bar.width() - offset.x(), bar.y() + 14 + (bar.height() - 34) / 2 + offset.y());
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    QVERIFY(QTest::qWaitFor([] { return VisibleWindows(QStringLiteral("^Quelvora 2026$")).isEmpty(); }, WaitMs));
    if (copies) {
        const QImage copied = WaitClipboardPng();
        QVERIFY(SamePixels(copied, m_truth));
    } else {
        QVERIFY(!Run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")})
                     .contains("image/png"));
    }
}

void tst_LongScrollRoad::wheelScrolledPageIsCopiedRowForRow()
{
    ClearClipboard();
    StartLongScroll();
    if (QTest::currentTestFailed())
        return;
    const QPoint inside = Viewport.center();
    constexpr int Notches = 30;
    const QString scrolled = ScrollLaid(m_page, m_pageOutput, *m_tamrix, inside, 5, Viewport.height(), Notches);
    QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QImage copied = WaitClipboardPng();
    QVERIFY(!copied.isNull());
    const QString truth =
        TruthUpTo(m_truthFolder, QStringLiteral("scrolled.png"), false, Viewport.size(), Notches * Notch);
    QCOMPARE(Accuracy(copied, truth), QStringLiteral("exact=100.00% missing=0 duplicated=0"));
    QVERIFY(QTest::qWaitFor([] { return VisibleWindows(QStringLiteral("^Quelvora 2026$")).isEmpty(); }, WaitMs));
}

// The shell's own check of a sideways run: a fresh program over the region,
// finishing by itself 12 s after the start (its default), room to lay the
// 40 notches sent as they are taken (laid about 4 s after the start on a
// quiet machine, under 6 s with the program frozen 40% of the time); also
// under a still sidebar and a still toolbar of 60 rows.
void tst_LongScrollRoad::horizontalSelfCheckStitchesSideways_data()
{
    QTest::addColumn<QStringList>("bands");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("sidebar and toolbar") << QStringList{QStringLiteral("--sidebar"), QStringLiteral("30"),
                                                        QStringLiteral("--toolbar-rows"), QStringLiteral("60")};
}

void tst_LongScrollRoad::horizontalSelfCheckStitchesSideways()
{
    QFETCH(QStringList, bands);
    const QRect viewport(40, 400, 640, 240);
    const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("sideways"));
    QDir().mkpath(folder);
    QProcess page;
    page.start(QStringLiteral(SCROLLPAGE_PATH),
               QStringList{QStringLiteral("--axis"), QStringLiteral("h"), QStringLiteral("--row-code"),
                           QStringLiteral("--length"), QStringLiteral("4000"), QStringLiteral("--at"),
                           QStringLiteral("%1,%2").arg(viewport.x()).arg(viewport.y()), QStringLiteral("--viewport"),
                           QStringLiteral("%1x%2").arg(viewport.width()).arg(viewport.height()),
                           QStringLiteral("--truth"), folder} +
                   bands);
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            page.waitForReadyRead(10);
            output += page.readAll();
            return output.contains("READY");
        },
        WaitMs));
    ClearClipboard();

    // The first program lets the region go: one run at a time.
    m_tamrix.reset();
    const QString config = Tamrix::Test::ScratchPath(QStringLiteral("fresh-config"));
    QDir().mkpath(config);
    qputenv("TAMRIX_VERIFY_HORIZONTAL_REGION", QStringLiteral("%1,%2,%3,%4")
                                                   .arg(viewport.x())
                                                   .arg(viewport.y())
                                                   .arg(viewport.width())
                                                   .arg(viewport.height())
                                                   .toUtf8());
    qputenv("TAMRIX_VERIFY_HORIZONTAL_FINISH_MS", "12000");
    qputenv("TAMRIX_VERBOSE_LOG", "1");
    TamrixProcess tamrix(QStringList{}, TamrixProcess::Display::Inherited, config);
    qunsetenv("TAMRIX_VERIFY_HORIZONTAL_REGION");
    qunsetenv("TAMRIX_VERIFY_HORIZONTAL_FINISH_MS");
    qunsetenv("TAMRIX_VERBOSE_LOG");
    QVERIFY(tamrix.Started());
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^Quelvora 2026$")).isEmpty(); }, WaitMs),
             "the self check's bar did not show");

    constexpr int Notches = 40;
    const QString scrolled = ScrollLaid(page, output, tamrix, viewport.center(), 7, viewport.width(), Notches);
    QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
    const QImage copied = WaitClipboardPng();
    QVERIFY(!copied.isNull());
    const QString truth = TruthUpTo(folder, QStringLiteral("sideways.png"), true, viewport.size(), Notches * Notch);
    if (bands.isEmpty()) {
        QCOMPARE(Accuracy(copied, truth, true), QStringLiteral("exact=100.00% missing=0 duplicated=0"));
    } else {
        // The toolbar is cut across from every strip; the status bar of 30
        // rows stays. The page rows between them are compared.
        const int top = viewport.height() - copied.height();
        const int moving = copied.height() - 30;
        QVERIFY(top >= 60 && moving > 0);
        const QString rows = Tamrix::Test::ScratchPath(QStringLiteral("sideways-rows.png"));
        const QImage whole(truth);
        QVERIFY(whole.copy(0, top, whole.width(), moving).save(rows));
        // The cut takes the lines' codes with it, so lines of one group look
        // alike to the hash walk; every line at its place is the measure.
        QCOMPARE(copied.width(), whole.width());
        const QString summary = Accuracy(copied.copy(0, 0, copied.width(), moving), rows, true);
        QVERIFY2(summary.startsWith(QStringLiteral("exact=100.00%")), qPrintable(summary));
    }
    page.kill();
    page.waitForFinished();
}

QTEST_MAIN(tst_LongScrollRoad)
#include "tst_LongScrollRoad.moc"
