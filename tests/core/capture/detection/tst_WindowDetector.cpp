#include "ManualDetectionScheduler.h"
#include "core/capture/detection/WindowDetector.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Core::Capture;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::WindowHelper;
using Tamrix::Test::LogWatch;
using Tamrix::Test::ManualDetectionScheduler;
using Tamrix::Test::XClient;

namespace {

NativeHandle Handle(QWidget& widget)
{
    return static_cast<NativeHandle>(widget.winId());
}

} // namespace

class tst_WindowDetector : public QObject
{
    Q_OBJECT

private:
    XClient m_x;

    std::unique_ptr<QWidget> Show(const QRect& rect) { return Tamrix::Test::ShowManagedWindow(m_x, rect); }

    // The client rectangle grown by the frame openbox reports for it.
    QRect Frame(QWidget& widget)
    {
        const QList<quint32> extents = m_x.Property(Handle(widget), QByteArrayLiteral("_NET_FRAME_EXTENTS"));
        if (extents.size() != 4)
            return {};
        const QRect client(widget.mapToGlobal(QPoint(0, 0)), widget.size());
        return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    }

private slots:
    void topmostFrameUnlessRegistered()
    {
        auto below = Show(QRect(100, 100, 400, 300));
        QVERIFY(below);
        auto above = Show(QRect(300, 200, 400, 300));
        QVERIFY(above);
        WindowDetector detector(std::make_shared<ManualDetectionScheduler>());
        detector.RefreshWindowSnapshot();
        const QPoint shared = Frame(*below).intersected(Frame(*above)).center();
        QCOMPARE(detector.DetectWindowAt(shared), std::optional<QRect>(Frame(*above)));
        QVERIFY(Frame(*above) != QRect(above->mapToGlobal(QPoint(0, 0)), above->size()));

        detector.AddExcludedWindow(Handle(*above));
        QCOMPARE(detector.DetectWindowAt(shared), std::optional<QRect>(Frame(*below)));
        detector.RefreshWindowSnapshot();
        const auto snapshot = detector.Snapshot();
        QVERIFY(std::none_of(snapshot.cbegin(), snapshot.cend(),
                             [&](const WindowDetector::Entry& entry) { return entry.Handle == Handle(*above); }));
    }

    void windowMappedAfterTheSnapshotIsFoundByHitTest()
    {
        auto clock = std::make_shared<ManualDetectionScheduler>();
        WindowDetector detector(clock);
        auto first = Show(QRect(60, 60, 300, 200));
        QVERIFY(first);
        // The capture overlay: above everything, and registered.
        auto overlay = Show(QRect(0, 0, 1280, 800));
        QVERIFY(overlay);
        WindowHelper::ForceTopmost(Handle(*overlay));
        detector.AddExcludedWindow(Handle(*overlay));
        detector.RefreshWindowSnapshot();

        auto later = Show(QRect(700, 400, 300, 200));
        QVERIFY(later);
        QTRY_COMPARE(WindowHelper::GetTopLevelWindowFromPoint(Frame(*later).center()), Handle(*overlay));
        LogWatch log;
        QCOMPARE(detector.DetectWindowAt(Frame(*later).center()), std::optional<QRect>(Frame(*later)));
        clock->Advance(WindowDetector::PerfPeriodMs);
        QCOMPARE(detector.DetectWindowAt(Frame(*first).center()), std::optional<QRect>(Frame(*first)));
        const QStringList lines = log.Messages(QStringLiteral("INFO"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"AutoDetect.Window perf: count=2, fallback=1, slow="),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().endsWith(u", result=" + WindowDetector::RectText(Frame(*first))));
        QCOMPARE(WindowDetector::RectText(std::nullopt), QStringLiteral("null"));
    }

    void validBoundsAreLargerThanTwoPixels_data()
    {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all zero") << QRect(0, 0, 0, 0) << false;
        QTest::newRow("3 x 3") << QRect(-5, -5, 3, 3) << true;
        QTest::newRow("2 px tall") << QRect(10, 10, 100, 2) << false;
    }

    void validBoundsAreLargerThanTwoPixels()
    {
        QFETCH(QRect, bounds);
        QFETCH(bool, valid);
        QCOMPARE(WindowDetector::IsValidWindowBounds(bounds), valid);
    }
};

QTEST_MAIN(tst_WindowDetector)
#include "tst_WindowDetector.moc"
