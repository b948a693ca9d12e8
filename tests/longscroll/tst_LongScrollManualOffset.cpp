// The trim handle and the axis button of a run's real bar: the pointer is
// moved on the X server while the handle is held, as a user drags it.
#include "longscroll/LegacyLongScrollSession.h"

#include "support/TestSupport.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include "StitchingSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;
using Tamrix::Test::LogWatch;

namespace {

enum class Scrolled
{
    Down,
    Up,
    Nowhere
};

struct Fixture
{
    explicit Fixture(LegacyLongScrollSession::Environment environment = {})
    {
        environment.WatchMouse = false;
        environment.Windows = &Windows;
        Session = StitchingSession(ScrollAxis::Vertical, QSize(240, 200), std::move(environment));
        Bar()->show();
        // Room above for the longest drag.
        Bar()->move(300, 600);
    }

    QWidget* Bar() const { return dynamic_cast<QWidget*>(Session->ControlBar()); }

    // A canvas of 300 lines of the page; with a footer, its last 30 lines
    // are a fixed layer.
    void Scroll(Scrolled scrolled, int footer = 0)
    {
        if (scrolled == Scrolled::Nowhere)
            return;
        bool covered = false;
        if (scrolled == Scrolled::Down) {
            QVERIFY(Session->StartCanvas(Crop(Page, ScrollAxis::Vertical, 0, 200)));
            if (footer > 0)
                QVERIFY(Session->TryPromoteInitialFixedLayers(0, footer));
            QVERIFY(Session->TryApplyFrameToCanvas(Crop(Page, ScrollAxis::Vertical, 100, 200), 100, false, covered));
        } else {
            QVERIFY(Session->StartCanvas(Crop(Page, ScrollAxis::Vertical, 300, 200)));
            QVERIFY(Session->TryApplyFrameToCanvas(Crop(Page, ScrollAxis::Vertical, 200, 200), -100, true, covered));
        }
    }

    // Holds the trim handle, moves the pointer by delta along the axis, lets go.
    void Drag(int delta)
    {
        auto* handle = Bar()->findChild<QWidget*>(QStringLiteral("BtnManualOffset"));
        QVERIFY(handle);
        QTRY_VERIFY(handle->isVisible());
        QTRY_COMPARE(Bar()->pos(), QPoint(300, 600));
        const QPoint local = handle->rect().center();
        const QPoint start = handle->mapToGlobal(local);
        QCursor::setPos(start);
        QTRY_COMPARE(QCursor::pos(), start);
        QTest::mousePress(handle, Qt::LeftButton, {}, local);
        QVERIFY(Session->IsManualOffsetActive());
        QCursor::setPos(start + QPoint(0, delta));
        QTRY_COMPARE(QCursor::pos(), start + QPoint(0, delta));
        QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(0, delta)), QPointF(start + QPoint(0, delta)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, local + QPoint(0, delta));
        QVERIFY(!Session->IsManualOffsetActive());
    }

    const QImage Page = RandomLinesPage(ScrollAxis::Vertical, 240, 600, 7);
    Ostrane::Windows::LongScrollControlWindowFactory Windows;
    std::unique_ptr<LegacyLongScrollSession> Session;
};

} // namespace

class tst_LongScrollManualOffset : public QObject
{
    Q_OBJECT

private slots:
    void theTrimHandle_data()
    {
        QTest::addColumn<Scrolled>("scrolled");
        QTest::addColumn<int>("footer");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("canvas");
        QTest::addColumn<QString>("logged");

        QTest::newRow("down, up 50: footer first")
            << Scrolled::Down << 30 << -50 << QRect(0, 0, 240, 150) << 300 - 20
            << QString::fromUtf8("ManualOffset: trim-bottom crop=50 (fixed+strips), remain=0, "
                                 "displayH=280 (strips=280+fixed=0)");
        QTest::newRow("down, up 50") << Scrolled::Down << 0 << -50 << QRect(0, 0, 240, 150) << 250
                                     << QString::fromUtf8("ManualOffset: trim-bottom crop=50 (fixed+strips), remain=0");
        QTest::newRow("down, down 50") << Scrolled::Down << 0 << 50 << QRect(0, 0, 240, 250) << 300
                                       << QString::fromUtf8("ManualOffset: extend-bottom delta=50, ");
        QTest::newRow("up, down 50") << Scrolled::Up << 0 << 50 << QRect(0, 50, 240, 150) << 250
                                     << QString::fromUtf8("ManualOffset: trim-top crop=50 (fixed+strips), remain=0");
        QTest::newRow("up, up 50") << Scrolled::Up << 0 << -50 << QRect(0, -50, 240, 250) << 300
                                   << QString::fromUtf8("ManualOffset: extend-top delta=50, ");
        // 290 of the 300 lines go; what is left of the region is refused.
        QTest::newRow("more than the strips")
            << Scrolled::Down << 0 << -400 << QRect(0, 0, 240, 200) << 10
            << QString::fromUtf8("ManualOffset: trim-bottom crop=290 (fixed+strips), remain=110");
        QTest::newRow("nothing stitched") << Scrolled::Nowhere << 0 << -50 << QRect(0, 0, 240, 200) << 0 << QString();
    }
    void theTrimHandle()
    {
        QFETCH(Scrolled, scrolled);
        QFETCH(int, footer);
        QFETCH(int, delta);
        QFETCH(QRect, region);
        QFETCH(int, canvas);
        QFETCH(QString, logged);

        Fixture fixture;
        fixture.Scroll(scrolled, footer);
        QCOMPARE(fixture.Session->CanvasLength() + fixture.Session->FixedLayers().BottomHeight,
                 scrolled == Scrolled::Nowhere ? 0 : 300 + footer);
        const QImage before = fixture.Session->ComposeCanvas();
        LogWatch log;
        fixture.Drag(delta);

        QCOMPARE(fixture.Session->CaptureRegion(), region);
        QCOMPARE(fixture.Session->CanvasLength(), canvas);
        QCOMPARE(fixture.Session->FixedLayers().BottomHeight, 0);
        if (logged.isEmpty()) {
            QVERIFY(!log.Contains(QString(), QStringLiteral("ManualOffset:")));
            return;
        }
        QVERIFY2(log.Contains(QStringLiteral("INFO"), logged), qPrintable(log.Lines().join(QLatin1Char('\n'))));
        if (region.height() == 200 && canvas < 300)
            QVERIFY(log.Contains(QStringLiteral("WARN"), QStringLiteral("ManualOffset: 手动偏移已调整为 -90px")));
        if (region != QRect(0, 0, 240, 200))
            QVERIFY(log.Contains(QStringLiteral("INFO"),
                                 QStringLiteral("ManualOffset: capture-region {X=0,Y=0,Width=240,Height=200} -> ")));
        // What stays is what was there, less the cut end.
        const QImage after = fixture.Session->ComposeCanvas();
        if (scrolled == Scrolled::Up && delta > 0)
            QCOMPARE(after, before.copy(0, before.height() - after.height(), 240, after.height()));
        else if (footer == 0)
            QCOMPARE(after, before.copy(0, 0, 240, after.height()));
    }

    void anErrorInTheReleaseStillEndsTheDrag()
    {
        LegacyLongScrollSession::Environment environment;
        environment.BeforeManualOffsetRelease = [] { throw std::runtime_error("boom"); };
        Fixture fixture(std::move(environment));
        fixture.Scroll(Scrolled::Down);
        LogWatch log;
        fixture.Drag(-50);
        QVERIFY(log.Contains(QStringLiteral("WARN"),
                             QStringLiteral("LegacyLongScrollSession.OnManualOffsetReleased 异常: boom")));
        QCOMPARE(fixture.Session->CaptureRegion(), QRect(0, 0, 240, 200));
        QCOMPARE(fixture.Session->CanvasLength(), 300);
    }

    void theAxisButtonRestartsFromTheCurrentPicture()
    {
        Fixture fixture;
        fixture.Scroll(Scrolled::Down);
        QVERIFY(fixture.Session->StripCount() > 1);
        auto* button = fixture.Bar()->findChild<QAbstractButton*>(QStringLiteral("BtnToggleAxis"));
        QVERIFY(button);
        LogWatch log;
        button->click();
        QCOMPARE(fixture.Session->Options().Axis, ScrollAxis::Horizontal);
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("LegacyLongScrollSession.SwitchAxis: 从 Vertical 切换到 Horizontal")));
        button->click();
        QCOMPARE(fixture.Session->Options().Axis, ScrollAxis::Vertical);
        // The active strip alone, the first frame the canvas started from.
        QCOMPARE(fixture.Session->StripCount(), 1);
        QCOMPARE(fixture.Session->CanvasLength(), 200);
        QCOMPARE(fixture.Session->ComposeCanvas().convertToFormat(QImage::Format_RGB32),
                 fixture.Page.copy(0, 0, 240, 200).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(fixture.Session->ViewportPosition(), 0);
        QCOMPARE(fixture.Session->AcceptedFrames(), 0);
    }
};

QTEST_MAIN(tst_LongScrollManualOffset)
#include "tst_LongScrollManualOffset.moc"
