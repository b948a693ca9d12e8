#include "services/capture/CaptureGuidelines.h"

#include "CaptureSessionTestSupport.h"
#include "controls/SelectionLayer.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/selection/SelectionState.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureMagnifier.h"
#include "support/TestSupport.h"
#include "windows/capture/CaptureMagnifierHost.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::CapturedFrame;
using Ostrane::Core::Capture::SelectionState;
using Ostrane::Services::CaptureGuidelines;
using Ostrane::Services::CaptureInteractionState;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::CaptureMagnifierHost;
using Tamrix::Test::RunTask;
using Tamrix::Test::TestHost;

namespace {

const QString Off = CaptureGuidelines::ModeOff;
const QString WhileAlt = CaptureGuidelines::ModeWhileAlt;
const QString Always = CaptureGuidelines::ModeAlways;

// Three upright bands of 96 px: black, white and mid-grey.
QImage Bands()
{
    QImage image(288, 96, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 96, 96, Qt::black);
    painter.fillRect(96, 0, 96, 96, Qt::white);
    painter.fillRect(192, 0, 96, 96, QColor(128, 128, 128));
    return image;
}

QByteArray Classes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// An overlay that keeps what the aids set on it.
class AidsOverlay final : public Tamrix::Test::NullCaptureOverlay
{
public:
    bool IsOverlayVisible() const override
    {
        ++VisibleReads;
        return true;
    }
    QSizeF DipSize() const override { return Size; }
    QPoint ScreenOrigin() const override { return Origin; }
    void SetGuidelines(const QVector<double>& verticals, const QVector<double>& horizontals) override
    {
        Verticals = verticals;
        Horizontals = horizontals;
        ++GuidelineSets;
    }
    void SetCrosshair(const std::optional<QPointF>& centre) override { Crosshair = centre; }
    void SetCrosshairSegmentsV(const std::optional<QByteArray>& segments) override
    {
        SegmentsV = segments;
        ++SegmentsVSets;
    }
    void SetCrosshairSegmentsH(const std::optional<QByteArray>& segments) override
    {
        SegmentsH = segments;
        ++SegmentsHSets;
    }
    void SetAimCursor(const std::optional<QPointF>& centre) override { Aim = centre; }
    void SetOverlayCursor(std::optional<Qt::CursorShape> shape) override { Cursor = shape; }
    std::optional<Qt::CursorShape> OverlayCursor() const override { return Cursor; }
    void RequestAnimationFrame(std::function<void()> callback) override { Frames.push_back(std::move(callback)); }
    void RunFrames()
    {
        std::vector<std::function<void()>> frames = std::move(Frames);
        Frames.clear();
        for (const auto& frame : frames)
            frame();
    }

    QSizeF Size{288, 96};
    QPoint Origin;
    QVector<double> Verticals;
    QVector<double> Horizontals;
    int GuidelineSets = 0;
    std::optional<QPointF> Crosshair;
    std::optional<QByteArray> SegmentsV;
    std::optional<QByteArray> SegmentsH;
    int SegmentsVSets = 0;
    int SegmentsHSets = 0;
    std::optional<QPointF> Aim;
    std::optional<Qt::CursorShape> Cursor;
    std::vector<std::function<void()>> Frames;
    mutable int VisibleReads = 0;
};

// The aids of one capture over the bands, without running the capture.
struct Aids
{
    explicit Aids(const QString& guidelineMode = Always, const QString& crosshairMode = Always)
        : Settings(std::make_shared<AppSettings>())
        , Frame(Bands(), QRect(0, 0, 288, 96), 1.0)
    {
        Settings->GuidelineMode = guidelineMode;
        Settings->CrosshairMode = crosshairMode;
        Session = std::make_unique<CaptureSession>(Settings, nullptr, CaptureSession::TextWriter{}, Host);
        State = std::make_unique<CaptureInteractionState>(*Session, Window, Selection, &Frame, nullptr);
        Guidelines().IsAltDown = [this] {
            ++AltReads;
            return AltDown;
        };
        Guidelines().GetCursorPos = [this](QPoint& point) {
            point = Cursor;
            return true;
        };
    }

    CaptureGuidelines& Guidelines() { return State->Guidelines(); }

    TestHost Host;
    std::shared_ptr<AppSettings> Settings;
    CapturedFrame Frame;
    AidsOverlay Window;
    SelectionState Selection;
    std::unique_ptr<CaptureSession> Session;
    std::unique_ptr<CaptureInteractionState> State;
    bool AltDown = false;
    int AltReads = 0;
    QPoint Cursor{40, 20};
};

// The whole screen in three upright bands: black, white and mid-grey.
class BandsCapturer final : public Ostrane::Core::Capture::ScreenCapturer
{
public:
    explicit BandsCapturer(QRect screen)
        : m_screen(screen)
    {}

    CapturedFrame CaptureVirtualScreen() const override
    {
        QImage image(m_screen.size(), QImage::Format_RGB32);
        const int third = m_screen.width() / 3;
        QPainter painter(&image);
        painter.fillRect(0, 0, third, m_screen.height(), Qt::black);
        painter.fillRect(third, 0, third, m_screen.height(), Qt::white);
        painter.fillRect(2 * third, 0, m_screen.width() - 2 * third, m_screen.height(), QColor(128, 128, 128));
        painter.end();
        return CapturedFrame(image, m_screen, 1.0);
    }

private:
    QRect m_screen;
};

int Lightness(QRgb pixel)
{
    return QColor::fromRgb(pixel).lightness();
}

std::shared_ptr<AppSettings> ScratchSettings(const QString& mode)
{
    auto settings = std::make_shared<AppSettings>();
    settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
    QDir().mkpath(settings->SaveDirectory);
    settings->GuidelineMode = mode;
    settings->CrosshairMode = mode;
    return settings;
}

} // namespace

class tst_CaptureGuidelines : public QObject
{
    Q_OBJECT

private slots:
    void segmentClasses_data();
    void segmentClasses();
    void segmentsSampledOnlyWhenTheLineMoved();
    void modes_data();
    void modes();
    void guidelinesFollowTheReferenceRectangle_data();
    void guidelinesFollowTheReferenceRectangle();
    void movesWithinOneFrameRefreshOnce();
    void aimCursorHidesThePointer();
    void shiftTapSwitchesTheColourFormat_data();
    void shiftTapSwitchesTheColourFormat();
    void crosshairContrastsWithEachBandOnScreen();
    void altHeldAndReleasedOnTheServer();
    void watchdogHidesWhenTheKeyUpIsLost();
    void aClosedWindowHearsNothingMore();
};

void tst_CaptureGuidelines::segmentClasses_data()
{
    QTest::addColumn<QPoint>("aim");
    QTest::addColumn<QByteArray>("vertical");
    QTest::newRow("over black") << QPoint(40, 50) << Classes({1, 1, 1});
    QTest::newRow("over white") << QPoint(130, 50) << Classes({0, 0, 0});
    QTest::newRow("over grey") << QPoint(250, 50) << Classes({2, 2, 2});
}

void tst_CaptureGuidelines::segmentClasses()
{
    QFETCH(QPoint, aim);
    QFETCH(QByteArray, vertical);
    Aids aids;
    aids.Guidelines().AimPoint = aim;
    aids.Guidelines().UpdateGuidelines();
    QCOMPARE(aids.Window.Crosshair, std::optional<QPointF>(QPointF(aim)));
    QCOMPARE(aids.Window.SegmentsV.value_or(QByteArray()), vertical);
    // The row crosses all three bands, three segments each.
    QCOMPARE(aids.Window.SegmentsH.value_or(QByteArray()), Classes({1, 1, 1, 0, 0, 0, 2, 2, 2}));
}

void tst_CaptureGuidelines::segmentsSampledOnlyWhenTheLineMoved()
{
    Aids aids;
    CaptureGuidelines& guidelines = aids.Guidelines();
    guidelines.UpdateCrosshairSegments(QPoint(40, 50), 1.0, 0, 0);
    QCOMPARE(aids.Window.SegmentsVSets, 1);
    QCOMPARE(aids.Window.SegmentsHSets, 1);
    const QByteArray first = *aids.Window.SegmentsV;
    // Same column: the vertical line is not sampled again.
    guidelines.UpdateCrosshairSegments(QPoint(40, 60), 1.0, 0, 0);
    QCOMPARE(aids.Window.SegmentsVSets, 1);
    QCOMPARE(aids.Window.SegmentsHSets, 2);
    guidelines.UpdateCrosshairSegments(QPoint(130, 60), 1.0, 0, 0);
    QCOMPARE(aids.Window.SegmentsVSets, 2);
    QCOMPARE(aids.Window.SegmentsHSets, 2);
    // The other array of the pair: what the layer holds is never rewritten.
    QVERIFY(aids.Window.SegmentsV->constData() != first.constData());
    QCOMPARE(first, Classes({1, 1, 1}));

    // A window of another size re-allocates and samples both lines anew.
    aids.Window.Size = QSizeF(96, 64);
    guidelines.UpdateCrosshairSegments(QPoint(130, 60), 1.0, 0, 0);
    QCOMPARE(aids.Window.SegmentsVSets, 3);
    QCOMPARE(aids.Window.SegmentsHSets, 3);
    QCOMPARE(aids.Window.SegmentsH->size(), 3);
    QCOMPARE(aids.Window.SegmentsV->size(), 2);
}

void tst_CaptureGuidelines::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("shown");
    QTest::newRow("off") << Off << true << false;
    QTest::newRow("while Alt, Alt up") << WhileAlt << false << false;
    QTest::newRow("while Alt, Alt down") << WhileAlt << true << true;
    QTest::newRow("always") << Always << false << true;
}

void tst_CaptureGuidelines::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, alt);
    QFETCH(bool, shown);
    Aids aids(mode, mode);
    aids.AltDown = alt;
    aids.State->HoverCandidate = QRect(10, 10, 50, 50);
    // Before any move the crosshair stands at the pointer.
    aids.Guidelines().UpdateGuidelines();
    QCOMPARE(aids.Window.Crosshair.has_value(), shown);
    if (shown)
        QCOMPARE(*aids.Window.Crosshair, QPointF(aids.Cursor));
    QCOMPARE(aids.Window.Verticals.isEmpty(), !shown);
    QCOMPARE(aids.Window.Cursor == Qt::BlankCursor, shown);
    QCOMPARE(aids.Guidelines().GuidelineWatchdogArmed, shown && alt);
    // Each read is a round trip to the server: one serves the whole refresh.
    QCOMPARE(aids.AltReads, mode == Off ? 0 : 1);
}

void tst_CaptureGuidelines::guidelinesFollowTheReferenceRectangle_data()
{
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QRect>("hover");
    QTest::addColumn<QVector<double>>("verticals");
    QTest::addColumn<QVector<double>>("horizontals");
    QTest::addColumn<bool>("crosshair");
    QTest::newRow("hovered window") << false << QRect(20, 10, 40, 70) << QVector<double>{20, 60}
                                    << QVector<double>{10, 45, 80} << true;
    QTest::newRow("committed selection") << true << QRect() << QVector<double>{100, 140, 180} << QVector<double>{30, 50}
                                         << false;
    QTest::newRow("nothing to follow") << false << QRect() << QVector<double>{} << QVector<double>{} << true;
}

void tst_CaptureGuidelines::guidelinesFollowTheReferenceRectangle()
{
    QFETCH(bool, committed);
    QFETCH(QRect, hover);
    Aids aids;
    // The window stands 10 px right of the screen origin.
    aids.Window.Origin = QPoint(-10, 0);
    if (committed) {
        aids.Selection.SetRegion(QRect(90, 30, 80, 20));
        aids.State->SelectionCommitted = true;
    }
    if (!hover.isNull())
        aids.State->HoverCandidate = hover.translated(-10, 0);
    aids.Guidelines().UpdateGuidelines();
    QTEST(aids.Window.Verticals, "verticals");
    QTEST(aids.Window.Horizontals, "horizontals");
    QTEST(aids.Window.Crosshair.has_value(), "crosshair");
}

void tst_CaptureGuidelines::movesWithinOneFrameRefreshOnce()
{
    Aids aids;
    CaptureGuidelines& guidelines = aids.Guidelines();
    for (int i = 0; i < 5; ++i) {
        guidelines.AimPoint = QPoint(10 + i, 20);
        guidelines.RequestGuidelinesUpdate();
    }
    QCOMPARE(aids.Window.Frames.size(), size_t(1));
    aids.Window.RunFrames();
    QCOMPARE(aids.Window.GuidelineSets, 1);
    QCOMPARE(*aids.Window.Crosshair, QPointF(14, 20));
    // A direct refresh before the frame makes the frame's request stale.
    guidelines.RequestGuidelinesUpdate();
    guidelines.UpdateGuidelines();
    aids.Window.RunFrames();
    QCOMPARE(aids.Window.GuidelineSets, 2);
}

void tst_CaptureGuidelines::aimCursorHidesThePointer()
{
    Aids aids;
    CaptureGuidelines& guidelines = aids.Guidelines();
    guidelines.SetAimCursor(true);
    QCOMPARE(aids.Window.Cursor, std::optional(Qt::BlankCursor));
    guidelines.SetAimCursor(false);
    QCOMPARE(aids.Window.Cursor, std::nullopt);
    // The footprint keeps the pointer hidden; a cursor set by someone else stays.
    guidelines.SetAimCursor(true);
    guidelines.FootprintVisible = true;
    guidelines.SetAimCursor(false);
    QCOMPARE(aids.Window.Cursor, std::optional(Qt::BlankCursor));
    guidelines.FootprintVisible = false;
    guidelines.SetAimCursor(true);
    aids.Window.Cursor = Qt::SizeAllCursor;
    guidelines.SetAimCursor(false);
    QCOMPARE(aids.Window.Cursor, std::optional(Qt::SizeAllCursor));
}

void tst_CaptureGuidelines::shiftTapSwitchesTheColourFormat_data()
{
    QTest::addColumn<QList<int>>("between");
    QTest::addColumn<bool>("hex");
    QTest::newRow("Shift alone") << QList<int>{} << false;
    QTest::newRow("Shift with a key") << QList<int>{int(Qt::Key_A)} << true;
    QTest::newRow("Shift held, repeating") << QList<int>{int(Qt::Key_Shift)} << false;
}

void tst_CaptureGuidelines::shiftTapSwitchesTheColourFormat()
{
    QFETCH(QList<int>, between);
    Aids aids;
    const int shift = Ostrane::Core::BuiltinShortcutsStore::Modifier::Shift;
    Ostrane::Services::OverlayKeyEvent down{0, shift, Qt::Key_Shift, false, false};
    aids.State->OnKeyDown(down);
    for (const int key : between) {
        Ostrane::Services::OverlayKeyEvent other{0, shift, key, key == Qt::Key_Shift, false};
        aids.State->OnKeyDown(other);
    }
    Ostrane::Services::OverlayKeyEvent up{0, 0, Qt::Key_Shift, false, false};
    aids.State->OnKeyUp(up);
    QTEST(aids.Session->Magnifier().ColorTextAsHex, "hex");
    QVERIFY(!aids.State->ShiftTapped);
}

void tst_CaptureGuidelines::crosshairContrastsWithEachBandOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int third = screen.width() / 3;
    const QPoint aim(third / 2, screen.height() / 2 + 7);
    QVERIFY(
        Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(aim.x()), QString::number(aim.y())}));
    QTRY_COMPARE(QCursor::pos(), aim);
    TestHost host;
    CaptureSession session(ScratchSettings(Always), std::make_unique<BandsCapturer>(screen), {}, host);
    std::optional<RunTask> run;
    QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
    // Shown from the first frame at the pointer, before it moved over the overlay.
    QTRY_VERIFY(host.LastWindow->SelectionLayerElement()->Crosshair().has_value());
    QCOMPARE(*host.LastWindow->SelectionLayerElement()->Crosshair(), QPointF(aim));

    const QImage shot = host.LastWindow->grab().toImage();
    // Away from the aim cursor, on the line and 3 px beside it, in each band:
    // the line stands out from the (dimmed) screen under it.
    const int y = aim.y();
    const auto line = [&](int x) { return shot.pixel(x, y); };
    const auto beside = [&](int x) { return shot.pixel(x, y + 3); };
    const int black = third - 40;
    const int white = third + third / 2;
    const int grey = 2 * third + third / 2;
    QVERIFY2(Lightness(line(black)) > Lightness(beside(black)) + 60, qPrintable(QColor(line(black)).name()));
    QVERIFY2(Lightness(line(white)) + 60 < Lightness(beside(white)), qPrintable(QColor(line(white)).name()));
    QVERIFY2(line(grey) != beside(grey), qPrintable(QColor(line(grey)).name()));

    // The magnifier over the black band: the readout and light cross lines.
    QVERIFY(Tamrix::Test::RunXdotool(
        {QStringLiteral("mousemove"), QString::number(aim.x() + 1), QString::number(aim.y())}));
    QTRY_VERIFY(host.LastWindow->IsMagnifierVisible());
    CaptureMagnifierHost* magnifier = host.LastWindow->MagnifierHostElement();
    QTRY_COMPARE(magnifier->View().ColorText, u"#000000"_qs);
    const QImage card = magnifier->grab().toImage();
    const int crossY = 6 + CaptureMagnifierHost::ImageSize / 2;
    QVERIFY2(Lightness(card.pixel(7, crossY)) > 200, qPrintable(QColor(card.pixel(7, crossY)).name()));
    session.CancelCapture();
    QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
}

void tst_CaptureGuidelines::altHeldAndReleasedOnTheServer()
{
    TestHost host;
    CaptureSession session(ScratchSettings(WhileAlt), nullptr, {}, host);
    std::optional<RunTask> run;
    QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
    QTRY_VERIFY(host.LastWindow->HasKeyboard());
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")}));
    Ostrane::Controls::SelectionLayer* layer = host.LastWindow->SelectionLayerElement();
    QTRY_VERIFY(session.Interaction()->Guidelines().AimPoint.has_value());
    QVERIFY(!layer->Crosshair());
    // Aiming without a selection: the magnifier follows.
    QTRY_VERIFY(host.LastWindow->IsMagnifierVisible());
    QTRY_COMPARE(host.LastWindow->MagnifierHostElement()->View().CoordText, u"X:300  Y:200"_qs);
    QCOMPARE(host.LastWindow->MagnifierHostElement()->pos(), QPoint(310, 210));

    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
    QTRY_VERIFY(layer->Crosshair().has_value());
    QCOMPARE(host.LastWindow->cursor().shape(), Qt::BlankCursor);
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
    QTRY_VERIFY(!layer->Crosshair().has_value());
    QVERIFY(host.LastWindow->cursor().shape() != Qt::BlankCursor);
    session.CancelCapture();
    QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
}

void tst_CaptureGuidelines::watchdogHidesWhenTheKeyUpIsLost()
{
    TestHost host;
    CaptureSession session(ScratchSettings(WhileAlt), nullptr, {}, host);
    std::optional<RunTask> run;
    QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
    QTRY_VERIFY(host.LastWindow->HasKeyboard());
    // The key-up goes elsewhere: the overlay never hears of it.
    Ostrane::Services::CaptureOverlayInput input = session.Interaction()->Input();
    input.KeyUp = [](Ostrane::Services::OverlayKeyEvent&) {};
    host.LastWindow->SetInput(input);
    Ostrane::Controls::SelectionLayer* layer = host.LastWindow->SelectionLayerElement();

    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
    QTRY_VERIFY(layer->Crosshair().has_value());
    QVERIFY(session.Interaction()->Guidelines().GuidelineWatchdogArmed);
    QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
    QTRY_VERIFY(!layer->Crosshair().has_value());
    QVERIFY(!session.Interaction()->Guidelines().GuidelinesShown);
    session.CancelCapture();
    QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
}

// A capture that lets its window go early (long scroll, recording) keeps its
// state, and the window may be freed: Alt's watchdog, a frame requested
// before and a later selection change all leave it alone.
void tst_CaptureGuidelines::aClosedWindowHearsNothingMore()
{
    Aids aids(WhileAlt, WhileAlt);
    aids.AltDown = true;
    aids.Guidelines().UpdateGuidelines();
    QVERIFY(aids.Guidelines().GuidelineWatchdogArmed);
    aids.Guidelines().RequestGuidelinesUpdate();
    QCOMPARE(aids.Window.Frames.size(), size_t(1));

    aids.State->OnWindowClosed();
    const int sets = aids.Window.GuidelineSets;
    const int reads = aids.Window.VisibleReads;
    aids.Window.RunFrames();
    aids.Selection.SetRegion(QRect(90, 30, 80, 20));
    aids.Guidelines().RequestGuidelinesUpdate();
    aids.Guidelines().ArmGuidelineWatchdog();
    // Until well past the watchdog's time, on a precise timer of its own.
    bool past = false;
    QTimer::singleShot(2 * CaptureGuidelines::AltWatchdogMs, Qt::PreciseTimer, [&past] { past = true; });
    QTRY_VERIFY(past);

    QCOMPARE(aids.Window.GuidelineSets, sets);
    QCOMPARE(aids.Window.VisibleReads, reads);
    QVERIFY(aids.Window.Frames.empty());
    QVERIFY(!aids.Guidelines().GuidelineWatchdogArmed);
}

QTEST_MAIN(tst_CaptureGuidelines)
#include "tst_CaptureGuidelines.moc"
