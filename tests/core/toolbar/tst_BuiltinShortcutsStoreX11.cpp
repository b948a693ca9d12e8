#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11Keymap.h"

#include <QKeyEvent>
#include <QTest>

#include <X11/keysym.h>

using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::X11::X11Keymap;

namespace {

// The keycode of the server's key that carries keysym in any column.
quint32 KeycodeOf(quint32 keysym)
{
    Ostrane::Platform::X11::XcbConnection* connection = NativeMethods::ThreadConnection();
    return connection ? X11Keymap::OfThread(*connection).KeycodesOf(keysym).value(0) : 0;
}

} // namespace

// Key events as the toolkit reports them on X: the keycode says which key.
class tst_BuiltinShortcutsStoreX11 : public QObject
{
    Q_OBJECT

private slots:
    void keyOfEventFollowsTheKeycode_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("qtModifiers");
        QTest::addColumn<quint32>("keysymOfKey");
        QTest::addColumn<int>("key");
        QTest::newRow("Shift+1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << quint32(XK_1) << 35;
        QTest::newRow("Shift+,") << int(Qt::Key_Less) << int(Qt::ShiftModifier) << quint32(XK_comma) << 142;
        QTest::newRow("Shift+/") << int(Qt::Key_Question) << int(Qt::ShiftModifier) << quint32(XK_slash) << 145;
        // A layout whose Shift+7 types "/": the key is still the 7.
        QTest::newRow("/ typed on the 7 key") << int(Qt::Key_Slash) << int(Qt::ShiftModifier) << quint32(XK_7) << 41;
        QTest::newRow("right Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier) << quint32(XK_Control_R) << 119;
        QTest::newRow("keypad 1 with NumLock on")
            << int(Qt::Key_1) << int(Qt::KeypadModifier) << quint32(XK_KP_1) << 75;
    }
    void keyOfEventFollowsTheKeycode()
    {
        QFETCH(int, qtKey);
        QFETCH(int, qtModifiers);
        QFETCH(quint32, keysymOfKey);
        QFETCH(int, key);
        const quint32 keycode = KeycodeOf(keysymOfKey);
        QVERIFY(keycode != 0);
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(qtModifiers), keycode, 0, 0);
        QCOMPARE(BuiltinShortcutsStore::KeyOfEvent(event), key);
    }
};

QTEST_GUILESS_MAIN(tst_BuiltinShortcutsStoreX11)
#include "tst_BuiltinShortcutsStoreX11.moc"
