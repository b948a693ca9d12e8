#include "platform/input/VirtualKeys.h"

#include <QSet>
#include <QTest>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

using Ostrane::Platform::VirtualKeys;

class tst_VirtualKeys : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<quint32>("virtualKey");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("name");
        QTest::newRow("A") << 0x41u << quint32(XK_a) << int(Qt::Key_A) << false << QStringLiteral("A");
        QTest::newRow("Z") << 0x5Au << quint32(XK_z) << int(Qt::Key_Z) << false << QStringLiteral("Z");
        QTest::newRow("7") << 0x37u << quint32(XK_7) << int(Qt::Key_7) << false << QStringLiteral("D7");
        QTest::newRow("F1") << 0x70u << quint32(XK_F1) << int(Qt::Key_F1) << false << QStringLiteral("F1");
        QTest::newRow("F24") << 0x87u << quint32(XK_F24) << int(Qt::Key_F24) << false << QStringLiteral("F24");
        QTest::newRow("keypad 0") << 0x60u << quint32(XK_KP_0) << int(Qt::Key_0) << true << QStringLiteral("NumPad0");
        QTest::newRow("keypad 9") << 0x69u << quint32(XK_KP_9) << int(Qt::Key_9) << true << QStringLiteral("NumPad9");
        QTest::newRow("keypad minus") << 0x6Du << quint32(XK_KP_Subtract) << int(Qt::Key_Minus) << true
                                      << QStringLiteral("Subtract");
        QTest::newRow("main minus") << 0xBDu << quint32(XK_minus) << int(Qt::Key_Minus) << false
                                    << QStringLiteral("OemMinus");
        QTest::newRow("print screen") << 0x2Cu << quint32(XK_Print) << int(Qt::Key_Print) << false
                                      << QStringLiteral("PrintScreen");
        QTest::newRow("page up") << 0x21u << quint32(XK_Prior) << int(Qt::Key_PageUp) << false
                                 << QStringLiteral("PageUp");
        QTest::newRow("left Win") << 0x5Bu << quint32(XK_Super_L) << int(Qt::Key_Super_L) << false
                                  << QStringLiteral("LWin");
        QTest::newRow("grave") << 0xC0u << quint32(XK_grave) << int(Qt::Key_QuoteLeft) << false
                               << QStringLiteral("OemTilde");
        QTest::newRow("ISO extra key") << 0xE2u << quint32(XK_less) << int(Qt::Key_Less) << false
                                       << QStringLiteral("OemBackslash");
        QTest::newRow("volume up") << 0xAFu << quint32(XF86XK_AudioRaiseVolume) << int(Qt::Key_VolumeUp) << false
                                   << QStringLiteral("VolumeUp");
    }

    void rows()
    {
        QFETCH(quint32, virtualKey);
        QFETCH(quint32, keysym);
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(QString, name);
        QCOMPARE(VirtualKeys::KeysymOf(virtualKey), keysym);
        QCOMPARE(VirtualKeys::VirtualKeyOfKeysym(keysym), virtualKey);
        QCOMPARE(int(VirtualKeys::QtKeyOf(virtualKey)), qtKey);
        QCOMPARE(VirtualKeys::VirtualKeyOfQtKey(Qt::Key(qtKey), keypad), virtualKey);
        QCOMPARE(VirtualKeys::NameOf(virtualKey), name);
    }

    void eventKeysymsMapToTheirKey_data()
    {
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<quint32>("virtualKey");
        QTest::newRow("upper-case letter") << quint32(XK_Q) << 0x51u;
        QTest::newRow("Shift+Tab") << quint32(XK_ISO_Left_Tab) << 0x09u;
        QTest::newRow("keypad Enter") << quint32(XK_KP_Enter) << 0x0Du;
        QTest::newRow("keypad 7, NumLock off") << quint32(XK_KP_Home) << 0x24u;
        QTest::newRow("AltGr") << quint32(XK_ISO_Level3_Shift) << 0xA5u;
        // A key event names the sided key, never the generic one.
        QTest::newRow("left Shift") << quint32(XK_Shift_L) << 0xA0u;
        QTest::newRow("left Alt") << quint32(XK_Alt_L) << 0xA4u;
        QTest::newRow("right Ctrl") << quint32(XK_Control_R) << 0xA3u;
        QTest::newRow("unknown") << 0x12345678u << 0u;
    }

    void eventKeysymsMapToTheirKey()
    {
        QFETCH(quint32, keysym);
        QFETCH(quint32, virtualKey);
        QCOMPARE(VirtualKeys::VirtualKeyOfKeysym(keysym), virtualKey);
    }

    void qtKeysOfSeveralRowsGiveTheGenericOrMainKey_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<quint32>("virtualKey");
        QTest::newRow("Shift") << int(Qt::Key_Shift) << false << 0x10u;
        QTest::newRow("Control") << int(Qt::Key_Control) << false << 0x11u;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << false << 0x12u;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true << 0x0Du;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << false << 0x09u;
        QTest::newRow("main 5") << int(Qt::Key_5) << false << 0x35u;
        QTest::newRow("keypad 5") << int(Qt::Key_5) << true << 0x65u;
        QTest::newRow("Meta") << int(Qt::Key_Meta) << false << 0x5Bu;
        QTest::newRow("AltGr") << int(Qt::Key_AltGr) << false << 0xA5u;
        QTest::newRow("no such key") << int(Qt::Key_Dead_Grave) << false << 0u;
    }

    void qtKeysOfSeveralRowsGiveTheGenericOrMainKey()
    {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(quint32, virtualKey);
        QCOMPARE(VirtualKeys::VirtualKeyOfQtKey(Qt::Key(qtKey), keypad), virtualKey);
    }

    void tableIsConsistent()
    {
        QSet<quint32> codes;
        for (const auto& row : VirtualKeys::All()) {
            QVERIFY2(!codes.contains(row.VirtualKey), qPrintable(row.Name));
            codes.insert(row.VirtualKey);
            QVERIFY(row.VirtualKey >= 3 && row.VirtualKey <= 254);
            QVERIFY(!row.Name.isEmpty());
        }
        // Letters, digits, F1..F24, keypad digits and every classic key.
        QVERIFY(codes.size() >= 26 + 10 + 24 + 10 + 60);
        QVERIFY(!VirtualKeys::ByVirtualKey(0x01)); // mouse buttons have no row
        QCOMPARE(VirtualKeys::NameOf(0x01), QString());
        QCOMPARE(VirtualKeys::KeysymOf(0x07), 0u);
    }
};

QTEST_GUILESS_MAIN(tst_VirtualKeys)
#include "tst_VirtualKeys.moc"
