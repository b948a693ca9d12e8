#include "core/actions/ActionDefinition.h"
#include "core/actions/ActionMouseBinding.h"

#include <QTest>

using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionMouseBinding;
using Ostrane::Core::ActionMouseKey;

Q_DECLARE_METATYPE(ActionMouseKey)

namespace {

ActionDefinition Binding(quint32 modifiers, ActionMouseKey prefix = {}, int trigger = 0,
                         const QString& script = QStringLiteral("Tamrix.screenShot();"))
{
    ActionDefinition action;
    action.Script = script;
    action.MouseModifiers = modifiers;
    action.MouseButton = 1;
    action.MouseTrigger = trigger;
    action.MousePrefixKey = prefix;
    return action;
}

} // namespace

class tst_ActionMouseBinding : public QObject
{
    Q_OBJECT

private slots:
    void keysMatch_data()
    {
        QTest::addColumn<ActionMouseKey>("a");
        QTest::addColumn<ActionMouseKey>("b");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same key, no scan") << ActionMouseKey{0x41, 0, false} << ActionMouseKey{0x41, 30, false} << true;
        QTest::newRow("same key and scan")
            << ActionMouseKey{0x41, 30, false} << ActionMouseKey{0x41, 30, false} << true;
        QTest::newRow("other scan") << ActionMouseKey{0x41, 30, false} << ActionMouseKey{0x41, 31, false} << false;
        QTest::newRow("other extended flag")
            << ActionMouseKey{0x41, 30, false} << ActionMouseKey{0x41, 30, true} << false;
        QTest::newRow("generic Ctrl, right Ctrl")
            << ActionMouseKey{17, 0, false} << ActionMouseKey{163, 29, true} << true;
        QTest::newRow("right Ctrl, generic Ctrl")
            << ActionMouseKey{163, 29, true} << ActionMouseKey{17, 0, false} << true;
        QTest::newRow("generic Ctrl with scan")
            << ActionMouseKey{17, 29, false} << ActionMouseKey{163, 29, true} << false;
        QTest::newRow("generic Shift, Ctrl") << ActionMouseKey{16, 0, false} << ActionMouseKey{162, 0, false} << false;
        QTest::newRow("other key") << ActionMouseKey{0x41, 0, false} << ActionMouseKey{0x42, 0, false} << false;
    }
    void keysMatch()
    {
        QFETCH(ActionMouseKey, a);
        QFETCH(ActionMouseKey, b);
        QFETCH(bool, matches);
        QCOMPARE(a.Matches(b), matches);
    }

    void supported_data()
    {
        QTest::addColumn<ActionDefinition>("action");
        QTest::addColumn<bool>("supported");
        QTest::newRow("Ctrl click") << Binding(2) << true;
        QTest::newRow("no modifier, no prefix") << Binding(0) << false;
        QTest::newRow("prefix key alone") << Binding(0, {0x5A, 0, false}) << true;
        QTest::newRow("invalid prefix key") << Binding(0, {0x5A, 300, false}) << false;
        QTest::newRow("lead bit as mouse modifier") << Binding(0x10000) << false;
        QTest::newRow("drag into a capture") << Binding(2, {}, 1) << true;
        QTest::newRow("drag into no capture")
            << Binding(2, {}, 1, QStringLiteral("Tamrix.pinFromClipboard();")) << false;
        QTest::newRow("click of a broken script") << Binding(2, {}, 0, QStringLiteral("Tamrix.nothing(")) << false;
    }
    void supported()
    {
        QFETCH(ActionDefinition, action);
        QFETCH(bool, supported);
        QCOMPARE(ActionMouseBinding::IsSupported(action), supported);
    }

    void conflicts()
    {
        QVERIFY(ActionMouseBinding::Conflicts(Binding(2), Binding(2)));
        QVERIFY(!ActionMouseBinding::Conflicts(Binding(2), Binding(4)));
        // A Ctrl prefix key holds Ctrl itself.
        QVERIFY(ActionMouseBinding::Conflicts(Binding(2, {17, 0, false}), Binding(0, {163, 0, false})));
        QVERIFY(!ActionMouseBinding::Conflicts(Binding(2, {0x5A, 0, false}), Binding(2)));
    }
};

QTEST_GUILESS_MAIN(tst_ActionMouseBinding)
#include "tst_ActionMouseBinding.moc"
