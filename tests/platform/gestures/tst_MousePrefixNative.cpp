#include "platform/gestures/MousePrefixNative.h"

#include <QTest>

using Ostrane::Platform::KeyboardHookEvent;
using Ostrane::Platform::MouseHookEvent;
using Ostrane::Platform::MousePrefixNative;
using Ostrane::Platform::ReplayInput;

class tst_MousePrefixNative : public QObject
{
    Q_OBJECT

private slots:
    void keyboardInputs_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("scan");
        QTest::addColumn<quint32>("eventFlags");
        QTest::addColumn<bool>("release");
        QTest::addColumn<quint16>("virtualKey");
        QTest::addColumn<quint32>("flags");
        QTest::newRow("by scan code") << 0x41u << 30u << 0u << false << quint16(0) << ReplayInput::KeyScanCode;
        QTest::newRow("extended release") << 0x2Eu << 83u << KeyboardHookEvent::FlagExtended << true << quint16(0)
                                          << (ReplayInput::KeyScanCode | ReplayInput::KeyExtended | ReplayInput::KeyUp);
        QTest::newRow("without scan code") << 0x14u << 0u << 0u << false << quint16(0x14) << 0u;
        QTest::newRow("Pause by key") << 19u << 69u << 0u << false << quint16(19) << 0u;
        QTest::newRow("Print Screen by key") << 44u << 55u << 0u << true << quint16(44) << ReplayInput::KeyUp;
    }
    void keyboardInputs()
    {
        QFETCH(quint32, key);
        QFETCH(quint32, scan);
        QFETCH(quint32, eventFlags);
        QFETCH(bool, release);
        QFETCH(quint16, virtualKey);
        QFETCH(quint32, flags);
        const ReplayInput input =
            MousePrefixNative::Keyboard({KeyboardHookEvent::WmKeyDown, key, scan, eventFlags, 0, 0}, release);
        QVERIFY(input.IsKeyboard());
        QCOMPARE(input.VirtualKey, virtualKey);
        QCOMPARE(input.Scan, quint16(scan));
        QCOMPARE(input.Flags, flags);
        QCOMPARE(input.IsRelease(), release);
    }

    void absoluteCoordinates_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("absolute");
        QTest::newRow("origin") << QPoint(0, 0) << QRect(0, 0, 1280, 800) << QPoint(25, 40);
        QTest::newRow("last pixel") << QPoint(1279, 799) << QRect(0, 0, 1280, 800) << QPoint(65509, 65494);
        QTest::newRow("negative origin") << QPoint(-1920, 0) << QRect(-1920, 0, 3840, 1080) << QPoint(8, 30);
        QTest::newRow("clamped") << QPoint(5000, -10) << QRect(0, 0, 1280, 800) << QPoint(65535, 0);
    }
    void absoluteCoordinates()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, screen);
        QFETCH(QPoint, absolute);
        QCOMPARE(MousePrefixNative::AbsoluteMouse(point, screen), absolute);
        if (screen.contains(point))
            QCOMPARE(MousePrefixNative::FromAbsolute(absolute.x(), absolute.y(), screen), point);
    }

    void mouseInputsPairWithTheirReleases()
    {
        MouseHookEvent press{MouseHookEvent::WmXButtonDown, {10, 10}, 2u << 16, 0, 0, 0};
        const ReplayInput input = MousePrefixNative::Mouse(press, {0, 0, 100, 100});
        QCOMPARE(input.Flags, ReplayInput::MouseXDown | ReplayInput::MousePlacement);
        QCOMPARE(input.MouseData, 2);
        QCOMPARE(input.Identity(), 5);
        const ReplayInput release = input.MatchingRelease();
        QCOMPARE(release.Flags, ReplayInput::MouseXUp | ReplayInput::MousePlacement);
        QVERIFY(release.IsRelease());
        QCOMPARE(release.Identity(), input.Identity());

        MouseHookEvent wheel{MouseHookEvent::WmMouseWheel, {1, 1}, quint32(quint16(-120)) << 16, 0, 0, 0};
        QCOMPARE(MousePrefixNative::Mouse(wheel, {0, 0, 100, 100}).MouseData, -120);
        QCOMPARE(MousePrefixNative::Mouse({MouseHookEvent::WmMouseMove, {}, 0, 0, 0, 0}, {}).Flags, 0u);
    }

    void keyIdentityKeepsSideAndScan()
    {
        ReplayInput a = MousePrefixNative::Keyboard({KeyboardHookEvent::WmKeyDown, 0x41, 30, 0, 0, 0}, false);
        ReplayInput b = MousePrefixNative::Keyboard({KeyboardHookEvent::WmKeyDown, 0x41, 30, 1, 0, 0}, false);
        QCOMPARE(a.Identity(), (qint64(30) << 16) | (qint64(1) << 48));
        QCOMPARE(b.Identity() - a.Identity(), qint64(1) << 32);
        QCOMPARE(a.MatchingRelease().Identity(), a.Identity());
    }

    void textForms()
    {
        QCOMPARE((MousePrefixNative::Context{1, 2, 3, 4}.ToString()),
                 QStringLiteral("Context { Foreground = 1, Focus = 2, Thread = 3, Layout = 4 }"));
        QCOMPARE((KeyboardHookEvent{256, 65, 30, 16, 99, 8756}.ToString()),
                 QStringLiteral(
                     "KeyboardHookEvent { Message = 256, Key = 65, Scan = 30, Flags = 16, Time = 99, Extra = 8756 }"));
        QVERIFY(MousePrefixNative::Context{}.IsEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_MousePrefixNative)
#include "tst_MousePrefixNative.moc"
