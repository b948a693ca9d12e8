#include "core/actions/ActionDefinition.h"
#include "core/actions/ActionMouseBinding.h"

#include <QRegularExpression>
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
        QTest::newRow("generic Ctrl, left Ctrl")
            << ActionMouseKey{17, 0, false} << ActionMouseKey{162, 29, false} << true;
        QTest::newRow("left Ctrl, right Ctrl")
            << ActionMouseKey{162, 29, false} << ActionMouseKey{163, 29, true} << false;
        QTest::newRow("left Ctrl without scan")
            << ActionMouseKey{162, 29, false} << ActionMouseKey{162, 0, false} << true;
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

    void hasMouseBinding_data()
    {
        QTest::addColumn<ActionDefinition>("action");
        QTest::addColumn<bool>("bound");
        QTest::newRow("new action") << ActionDefinition() << false;
        QTest::newRow("bare button") << Binding(0) << false;
        QTest::newRow("left Ctrl prefix") << Binding(0, {162, 29, false}) << true;
        QTest::newRow("modifiers 16") << Binding(16) << false;
        QTest::newRow("scan code 256") << Binding(2, {162, 256, false}) << false;
        QTest::newRow("key code 255") << Binding(2, {255, 0, false}) << false;
        QTest::newRow("trigger 2") << Binding(2, {}, 2) << false;
    }
    void hasMouseBinding()
    {
        QFETCH(ActionDefinition, action);
        QFETCH(bool, bound);
        QCOMPARE(action.HasMouseBinding(), bound);
    }

    void newActionDefaults()
    {
        const ActionDefinition action;
        QVERIFY(action.Enabled);
        QVERIFY(!action.IsBuiltin);
        QVERIFY(action.Id.isEmpty() && action.Name.isEmpty() && action.Script.isEmpty());
        QCOMPARE(action.HotKeyVirtualKey, 0u);
    }

    void newCustomId()
    {
        const QRegularExpression form(u"^custom\\.[0-9a-f]{32}$"_qs);
        const QString first = ActionDefinition::NewCustomId();
        const QString second = ActionDefinition::NewCustomId();
        QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
        QVERIFY(form.match(second).hasMatch());
        QVERIFY(first != second);
    }

    void keyText_data()
    {
        QTest::addColumn<ActionMouseKey>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ActionMouseKey{} << u"未设置"_qs;
        QTest::newRow("keypad Enter") << ActionMouseKey{13, 28, true} << u"小键盘 Enter"_qs;
        QTest::newRow("Enter") << ActionMouseKey{13, 28, false} << u"Enter"_qs;
        QTest::newRow("A") << ActionMouseKey{65, 30, false} << u"A"_qs;
        QTest::newRow("F24") << ActionMouseKey{135, 0, false} << u"F24"_qs;
        QTest::newRow("left Alt") << ActionMouseKey{164, 56, false} << u"左 Alt"_qs;
        QTest::newRow("OEM key without scan code") << ActionMouseKey{186, 0, false} << u"VK BA"_qs;
        QTest::newRow("key 31") << ActionMouseKey{31, 0, false} << u"VK 1F"_qs;
    }
    void keyText()
    {
        QFETCH(ActionMouseKey, key);
        QFETCH(QString, text);
        QCOMPARE(key.ToString(), text);
    }

    void format_data()
    {
        QTest::addColumn<ActionDefinition>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl left drag") << Binding(2, {}, 1) << u"Ctrl＋左键拖动"_qs;
        ActionDefinition altRight = Binding(1, {164, 56, false});
        altRight.MouseButton = 2;
        QTest::newRow("left Alt prefix, right click") << altRight << u"左 Alt＋右键点击"_qs;
        QTest::newRow("all modifiers") << Binding(15) << u"Shift＋Ctrl＋Alt＋Win＋左键点击"_qs;
        QTest::newRow("unbound") << ActionDefinition() << u"未绑定"_qs;
    }
    void format()
    {
        QFETCH(ActionDefinition, action);
        QFETCH(QString, text);
        QCOMPARE(ActionMouseBinding::Format(action), text);
    }

    void supportsDrag_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("drag");
        QTest::newRow("pinning capture") << u"Tamrix.screenShot('Pin');"_qs << true;
        QTest::newRow("workflow from a capture")
            << u"Tamrix.captureImage('原图');\nTamrix.copyResult('原图');"_qs << true;
        QTest::newRow("translate to text") << u"Tamrix.translate('ImageToText');"_qs << true;
        QTest::newRow("matting") << u"Tamrix.matting('General');"_qs << true;
        QTest::newRow("recording") << u"Tamrix.screenRecord();"_qs << true;
        QTest::newRow("translate clipboard") << u"Tamrix.translate('Clipboard');"_qs << false;
        QTest::newRow("matting of a sticker") << u"Tamrix.matting('Sticker');"_qs << false;
        QTest::newRow("pin from clipboard") << u"Tamrix.pinFromClipboard();"_qs << false;
        QTest::newRow("two captures") << u"Tamrix.screenShot('Copy');\nTamrix.screenShot('Pin');"_qs << false;
        QTest::newRow("workflow from the clipboard")
            << u"Tamrix.readClipboard('Text');\nTamrix.copyResult();"_qs << false;
    }
    void supportsDrag()
    {
        QFETCH(QString, script);
        QFETCH(bool, drag);
        QCOMPARE(ActionMouseBinding::SupportsDrag(script), drag);
    }

    void conflicts()
    {
        // The trigger is not compared: a click and a drag on the same keys collide.
        QVERIFY(ActionMouseBinding::Conflicts(Binding(2), Binding(2, {}, 1)));
        QVERIFY(!ActionMouseBinding::Conflicts(Binding(2), Binding(2, {32, 57, false})));
        QVERIFY(ActionMouseBinding::Conflicts(Binding(2), Binding(2)));
        QVERIFY(!ActionMouseBinding::Conflicts(Binding(2), Binding(4)));
        // A Ctrl prefix key holds Ctrl itself.
        QVERIFY(ActionMouseBinding::Conflicts(Binding(2, {17, 0, false}), Binding(0, {163, 0, false})));
        QVERIFY(!ActionMouseBinding::Conflicts(Binding(2, {0x5A, 0, false}), Binding(2)));
    }
};

QTEST_GUILESS_MAIN(tst_ActionMouseBinding)
#include "tst_ActionMouseBinding.moc"
