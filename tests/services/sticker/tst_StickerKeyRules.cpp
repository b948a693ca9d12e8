#include "services/sticker/StickerKeyRules.h"

#include "core/toolbar/BuiltinShortcutsStore.h"

#include <QKeyEvent>
#include <QTest>

using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Services::StickerKeyRules;

class tst_StickerKeyRules : public QObject
{
    Q_OBJECT

private slots:
    void counterStep_data();
    void counterStep();
    void arrows();
};

void tst_StickerKeyRules::counterStep_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("step");

    const int keypad = Qt::KeypadModifier;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << keypad << 1;
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << -1;
    QTest::newRow("main plus key (=)") << int(Qt::Key_Equal) << 0 << 1;
    QTest::newRow("main minus key") << int(Qt::Key_Minus) << 0 << -1;
    // Shift+= reports Qt's plus: a modifier is held, so no step.
    QTest::newRow("shift plus on the main keyboard") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("ctrl keypad plus") << int(Qt::Key_Plus) << (keypad | int(Qt::ControlModifier)) << 0;
    // Switching the keyboard group is no modifier the sticker sees.
    QTest::newRow("keypad plus in another group") << int(Qt::Key_Plus) << (keypad | int(Qt::GroupSwitchModifier)) << 1;
    QTest::newRow("other key") << int(Qt::Key_A) << 0 << 0;
}

// Through the shortcut file's own conversion of a key event, as the sticker
// reads every key.
void tst_StickerKeyRules::counterStep()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, step);
    const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(StickerKeyRules::CounterStep(BuiltinShortcutsStore::KeyOfEvent(event),
                                          BuiltinShortcutsStore::ModifiersOfEvent(event)),
             step);
}

void tst_StickerKeyRules::arrows()
{
    const auto key = [](Qt::Key k, bool keypad = false) {
        const QKeyEvent event(QEvent::KeyPress, k, keypad ? Qt::KeypadModifier : Qt::NoModifier);
        return BuiltinShortcutsStore::KeyOfEvent(event);
    };
    QCOMPARE(StickerKeyRules::ArrowStep(key(Qt::Key_Left)), QPoint(-1, 0));
    QCOMPARE(StickerKeyRules::ArrowStep(key(Qt::Key_Down)), QPoint(0, 1));
    QCOMPARE(StickerKeyRules::ArrowStep(key(Qt::Key_A)), QPoint());
    QVERIFY(StickerKeyRules::IsArrowKey(key(Qt::Key_Up)));
    QVERIFY(!StickerKeyRules::IsArrowKey(key(Qt::Key_Home)));
    QVERIFY(StickerKeyRules::MovesTextSelection(key(Qt::Key_Home)));
    QVERIFY(StickerKeyRules::MovesTextSelection(key(Qt::Key_A)));
    QVERIFY(!StickerKeyRules::MovesTextSelection(key(Qt::Key_B)));
    QVERIFY(!StickerKeyRules::IsArrowKey(0));
}

QTEST_GUILESS_MAIN(tst_StickerKeyRules)
#include "tst_StickerKeyRules.moc"
