#include "core/actions/ActionKeyboardBinding.h"

#include <QTest>

using Ostrane::Core::ActionKeyboardBinding;

class tst_ActionKeyboardBinding : public QObject
{
    Q_OBJECT

private slots:
    void modifierOf_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("bit");
        for (const quint32 key : {16u, 160u, 161u})
            QTest::addRow("shift %u", key) << key << 4u;
        for (const quint32 key : {17u, 162u, 163u})
            QTest::addRow("ctrl %u", key) << key << 2u;
        for (const quint32 key : {18u, 164u, 165u})
            QTest::addRow("alt %u", key) << key << 1u;
        QTest::newRow("left win") << 91u << 8u;
        QTest::newRow("right win") << 92u << 8u;
        QTest::newRow("caps lock") << 20u << 0x10000u;
        QTest::newRow("tab") << 9u << 0x20000u;
        QTest::newRow("space") << 32u << 0x40000u;
        QTest::newRow("A") << 0x41u << 0u;
        QTest::newRow("apps") << 93u << 0u;
    }

    void modifierOf()
    {
        QFETCH(quint32, key);
        QFETCH(quint32, bit);
        QCOMPARE(ActionKeyboardBinding::ModifierOf(key), bit);
    }

    void isValid_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ctrl+A") << 2u << 0x41u << true;
        QTest::newRow("no modifiers") << 0u << 0x70u << true;
        QTest::newRow("key 8") << 0u << 8u << true;
        QTest::newRow("key 254") << 0u << 254u << true;
        QTest::newRow("key 7") << 0u << 7u << false;
        QTest::newRow("key 255") << 0u << 255u << false;
        QTest::newRow("bit outside the mask") << 0x10u << 0x41u << false;
        QTest::newRow("all bits") << 0x7000Fu << 0x41u << true;
        QTest::newRow("lead key with a modifier key") << 0x10000u << 160u << false;
        QTest::newRow("lead key with a lead key") << 0x20000u << 32u << false;
        QTest::newRow("plain modifier key") << 2u << 160u << true;
        QTest::newRow("CapsLock+Ctrl+A") << 0x10002u << 65u << true;
        QTest::newRow("Shift key alone") << 0u << 16u << true;
        QTest::newRow("CapsLock under CapsLock") << 0x10000u << 20u << false;
        QTest::newRow("CapsLock with left Ctrl") << 0x10000u << 162u << false;
        QTest::newRow("bit 0x100") << 0x100u << 65u << false;
    }

    void isValid()
    {
        QFETCH(quint32, modifiers);
        QFETCH(quint32, key);
        QFETCH(bool, valid);
        QCOMPARE(ActionKeyboardBinding::IsValid(modifiers, key), valid);
    }

    void prefixConflict_data()
    {
        QTest::addColumn<quint32>("plainModifiers");
        QTest::addColumn<quint32>("plainKey");
        QTest::addColumn<quint32>("chordModifiers");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("plain Tab under Tab chord") << 0u << 9u << 0x20000u << true;
        QTest::newRow("CapsLock under CapsLock+Ctrl") << 0u << 20u << 0x10002u << true;
        QTest::newRow("Shift+CapsLock under CapsLock+Ctrl") << 4u << 20u << 0x10002u << false;
        QTest::newRow("lead plain under CapsLock+Ctrl") << 0x10000u << 20u << 0x10002u << false;
        QTest::newRow("ctrl+Space under ctrl+Space chord") << 2u << 32u << 0x40002u << true;
        QTest::newRow("modifier not in chord") << 2u << 32u << 0x40000u << false;
        QTest::newRow("other lead key") << 0u << 9u << 0x40000u << false;
        QTest::newRow("chord without lead key") << 0u << 9u << 2u << false;
        QTest::newRow("plain with lead key") << 0x20000u << 0x41u << 0x20000u << false;
        QTest::newRow("plain key is no lead key") << 0u << 0x41u << 0x20000u << false;
    }

    void prefixConflict()
    {
        QFETCH(quint32, plainModifiers);
        QFETCH(quint32, plainKey);
        QFETCH(quint32, chordModifiers);
        QFETCH(bool, conflict);
        QCOMPARE(ActionKeyboardBinding::PrefixConflict(plainModifiers, plainKey, chordModifiers), conflict);
    }

    void modifierNamesKeepTheirOrder()
    {
        QStringList names{QStringLiteral("before")};
        ActionKeyboardBinding::AddModifierNames(names, 0x7000F);
        QCOMPARE(names, (QStringList{QStringLiteral("before"), QStringLiteral("Ctrl"), QStringLiteral("Alt"),
                                     QStringLiteral("Shift"), QStringLiteral("Win"), QStringLiteral("CapsLock"),
                                     QStringLiteral("Tab"), QStringLiteral("Space")}));
        QStringList none;
        ActionKeyboardBinding::AddModifierNames(none, 0);
        QVERIFY(none.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ActionKeyboardBinding)
#include "tst_ActionKeyboardBinding.moc"
