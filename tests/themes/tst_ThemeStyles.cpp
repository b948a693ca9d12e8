#include "themes/ThemeStyles.h"

#include "controls/StyleClasses.h"
#include "themes/ControlStyles.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Themes;

namespace {

StyleRule Rule(const QString& type, const QStringList& classes, const QString& name, int value)
{
    StyleRule rule;
    rule.TypeKey = type;
    rule.Classes = classes;
    rule.Name = name;
    rule.Setters.append({QStringLiteral("Padding"), StyleValue::Of(value)});
    return rule;
}

} // namespace

class tst_ThemeStyles : public QObject
{
    Q_OBJECT

private slots:
    void init() { ThemeStyles::Application().Clear(); }
    void matching_data();
    void matching();
    void changesAreSignalled();
    void laterRulesReachMatchedLooks();
    void statesAndElementLists();
    void stateOnAStepAboveFollowsTheLists();
    void controlStylesAreSeeded();
    void selectorsOnAWidgetTree_data();
    void selectorsOnAWidgetTree();
    void rememberedMatchesFollowTheTree_data();
    void rememberedMatchesFollowTheTree();
    void rememberedPartsFollowTheirHost_data();
    void rememberedPartsFollowTheirHost();
};

void tst_ThemeStyles::matching_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected"); // 0: no style sets it

    QTest::newRow("type only") << QStringLiteral("Border") << QStringList{} << QString() << 1;
    QTest::newRow("other type") << QStringLiteral("ContentPresenter") << QStringList{} << QString() << 0;
    QTest::newRow("one class of two") << QStringLiteral("Border") << QStringList{QStringLiteral("card")} << QString()
                                      << 2;
    QTest::newRow("both classes: later rule wins")
        << QStringLiteral("Border") << QStringList{QStringLiteral("card"), QStringLiteral("on")} << QString() << 3;
    QTest::newRow("name") << QStringLiteral("Border") << QStringList{} << QStringLiteral("Card") << 4;
    QTest::newRow("a class rule outranks a later plain name rule")
        << QStringLiteral("Border") << QStringList{QStringLiteral("card"), QStringLiteral("on")}
        << QStringLiteral("Card") << 3;
    QTest::newRow("any type by class") << QStringLiteral("ContentPresenter") << QStringList{QStringLiteral("pill")}
                                       << QString() << 5;
}

void tst_ThemeStyles::matching()
{
    QFETCH(QString, type);
    QFETCH(QStringList, classes);
    QFETCH(QString, name);
    QFETCH(int, expected);
    ThemeStyles& styles = ThemeStyles::Application();
    styles.Add(Rule(QStringLiteral("Border"), {}, {}, 1));
    styles.Add(Rule(QStringLiteral("Border"), {QStringLiteral("card")}, {}, 2));
    styles.Add(Rule(QStringLiteral("Border"), {QStringLiteral("card"), QStringLiteral("on")}, {}, 3));
    styles.Add(Rule(QStringLiteral("Border"), {}, QStringLiteral("Card"), 4));
    styles.Add(Rule({}, {QStringLiteral("pill")}, {}, 5));
    const auto value = styles.Find(type, classes, name, QStringLiteral("Padding"));
    QCOMPARE(value ? value->Literal.toInt() : 0, expected);
    QVERIFY(!styles.Find(type, classes, name, QStringLiteral("Background")));
}

void tst_ThemeStyles::changesAreSignalled()
{
    ThemeStyles& styles = ThemeStyles::Application();
    QSignalSpy changed(&styles, &ThemeStyles::Changed);
    styles.Add(Rule(QStringLiteral("Border"), {}, {}, 1));
    styles.Clear();
    styles.Clear();
    QCOMPARE(changed.size(), 2);
}

// Elements of one look share what matched them: a rule added or cleared
// after a match must still reach the next match of that look.
void tst_ThemeStyles::laterRulesReachMatchedLooks()
{
    ThemeStyles& styles = ThemeStyles::Application();
    const auto padding = [&styles](const QStringList& classes) {
        const auto value = styles.Find(u"Border"_qs, classes, {}, u"Padding"_qs);
        return value ? value->Literal.toInt() : 0;
    };
    styles.Add(Rule(u"Border"_qs, {}, {}, 1));
    QCOMPARE(padding({u"card"_qs}), 1);
    styles.Add(Rule(u"Border"_qs, {u"card"_qs}, {}, 2));
    QCOMPARE(padding({u"card"_qs}), 2);
    QCOMPARE(padding({}), 1);
    styles.Clear();
    QCOMPARE(padding({u"card"_qs}), 0);
    styles.Add(QList<StyleRule>{Rule({}, {u"card"_qs}, {}, 3)});
    QCOMPARE(padding({u"card"_qs}), 3);
}

void tst_ThemeStyles::statesAndElementLists()
{
    ThemeStyles::Application().Add(Rule(QStringLiteral("Button"), {QStringLiteral("tool")}, {}, 1));
    QWidget window;
    auto* bar = new QWidget(&window);
    auto* button = new QWidget(bar);
    button->setObjectName(QStringLiteral("Btn"));
    const QStringList tool{QStringLiteral("tool")};
    const QString padding = QStringLiteral("Padding");
    const auto find = [&](const QStringList& states) {
        const auto value = ThemeStyles::FindFor(button, QStringLiteral("Button"), tool, states, padding);
        return value ? value->Literal.toInt() : 0;
    };
    QCOMPARE(find({}), 1);
    // The bar's own list comes before the application's, and reaches only
    // its subtree; a rule with a state applies while the state holds.
    StyleRule hover = Rule(QStringLiteral("Button"), tool, {}, 2);
    hover.States = {QStringLiteral("pointerover")};
    ThemeStyles::Of(bar).Add(hover);
    QCOMPARE(find({}), 1);
    QCOMPARE(find({QStringLiteral("pointerover")}), 2);
    QCOMPARE(find({QStringLiteral("pressed"), QStringLiteral("pointerover")}), 2);
    ThemeStyles::Of(&window).Add(Rule(QStringLiteral("Button"), tool, {}, 3));
    QCOMPARE(find({}), 3);
    QCOMPARE(find({QStringLiteral("pointerover")}), 2);
    QCOMPARE(ThemeStyles::FindFor(&window, QStringLiteral("Button"), tool, {QStringLiteral("pointerover")}, padding)
                 ->Literal.toInt(),
             3);
    QCOMPARE(&ThemeStyles::Of(bar), ThemeStyles::Find(bar));
}

void tst_ThemeStyles::stateOnAStepAboveFollowsTheLists()
{
    QWidget window;
    auto* group = new QWidget(&window);
    Ostrane::Controls::StyleClasses::Set(group, u"stepGroup"_qs);
    const QString over = u"pointerover"_qs;
    const QList<QPair<QString, StyleValue>> padding{{u"Padding"_qs, StyleValue::Of(1)}};
    QVERIFY(!ThemeStyles::SelectsBelowThrough(group, over));
    ThemeStyles& own = ThemeStyles::Of(&window);
    own.Add(StyleRule::Of(u"Widget.stepGroup:pointerover Border", padding));
    QVERIFY(ThemeStyles::SelectsBelowThrough(group, over));
    QVERIFY(!ThemeStyles::SelectsBelowThrough(group, u"pressed"_qs));
    own.Clear();
    QVERIFY(!ThemeStyles::SelectsBelowThrough(group, over));
    // The state on the last step restyles the group itself, nothing below.
    own.Add(StyleRule::Of(u"Border Widget.stepGroup:pointerover", padding));
    QVERIFY(!ThemeStyles::SelectsBelowThrough(group, over));
    own.Add(StyleRule::Of(u"Widget.stepGroup:pointerover > Border", padding));
    QVERIFY(ThemeStyles::SelectsBelowThrough(group, over));
    // A list that is gone reaches nothing.
    delete &own;
    QCOMPARE(ThemeStyles::Find(&window), nullptr);
    QVERIFY(!ThemeStyles::SelectsBelowThrough(group, over));
}

void tst_ThemeStyles::controlStylesAreSeeded()
{
    ThemeStyles styles;
    styles.Add(ControlStyles::Rules());
    const auto height = styles.Find(QStringLiteral("Button"), {QStringLiteral("tool")}, {}, QStringLiteral("Height"));
    QCOMPARE(height->Literal.toDouble(), 28.0);
    const auto width = styles.Find(QStringLiteral("Button"), {QStringLiteral("toolIcon")}, {}, QStringLiteral("Width"));
    QCOMPARE(width->Literal.toDouble(), 28.0);
    const auto fill = styles.Find(QStringLiteral("Path"), {QStringLiteral("icon"), QStringLiteral("iconFill")}, {},
                                  QStringLiteral("Fill"));
    QCOMPARE(fill->ResourceKey, QStringLiteral("OztIconBrush"));
    const auto stroke =
        styles.Find(QStringLiteral("Path"), {QStringLiteral("icon")}, {}, QStringLiteral("StrokeThickness"));
    QCOMPARE(stroke->Literal.toDouble(), 1.8);
}

void tst_ThemeStyles::selectorsOnAWidgetTree_data()
{
    // Rules are "list|selector|value": list "app" is the application's,
    // "win" the window's own. The tree: window > host (Border.host) > inner
    // > icon (Path.icon), and the icon's template part
    // ContentPresenter#PART_ContentPresenter.
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("element"); // "icon", "inner" or "part"
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("expected"); // 0: no rule applies

    QTest::newRow("descendant reaches a grandchild")
        << QStringList{u"app|Border.host Path|1"_qs} << u"icon"_qs << QStringList{} << 1;
    QTest::newRow("child does not") << QStringList{u"app|Border.host > Path|1"_qs} << u"icon"_qs << QStringList{} << 0;
    QTest::newRow("child reaches a child")
        << QStringList{u"app|Border.host > Widget|1"_qs} << u"inner"_qs << QStringList{} << 1;
    QTest::newRow("template part")
        << QStringList{u"app|Path.icon /template/ ContentPresenter#PART_ContentPresenter|1"_qs} << u"part"_qs
        << QStringList{} << 1;
    QTest::newRow("template step needs the part's name")
        << QStringList{u"app|Path.icon /template/ ContentPresenter#PART_Other|1"_qs} << u"part"_qs << QStringList{}
        << 0;
    QTest::newRow("a part is reached only through its template")
        << QStringList{u"app|ContentPresenter|1"_qs} << u"part"_qs << QStringList{} << 0;
    QTest::newRow("control rules do not reach the part")
        << QStringList{u"app|Path.icon|1"_qs} << u"part"_qs << QStringList{} << 0;
    QTest::newRow("second alternative") << QStringList{u"app|Button.x, Border.host Path.icon|1"_qs} << u"icon"_qs
                                        << QStringList{} << 1;
    QTest::newRow("later rule wins among equals")
        << QStringList{u"app|Path.icon|1"_qs, u"app|Border.host Path.icon|2"_qs} << u"icon"_qs << QStringList{} << 2;
    QTest::newRow("pseudo-class rule idle")
        << QStringList{u"app|Path:pointerover|1"_qs, u"app|Path|2"_qs} << u"icon"_qs << QStringList{} << 2;
    QTest::newRow("pseudo-class rule while its state holds")
        << QStringList{u"app|Path:pointerover|1"_qs, u"app|Path|2"_qs} << u"icon"_qs << QStringList{u"pointerover"_qs}
        << 1;
    QTest::newRow("not") << QStringList{u"app|Path:not(:pressed)|1"_qs} << u"icon"_qs << QStringList{u"pressed"_qs}
                         << 0;
    QTest::newRow("ancestor state") << QStringList{u"app|Border:disabled Path|1"_qs} << u"icon"_qs << QStringList{}
                                    << 1;
    QTest::newRow("window's rules come after the application's")
        << QStringList{u"win|Path.icon|1"_qs, u"app|Path.icon|2"_qs} << u"icon"_qs << QStringList{} << 1;
    QTest::newRow("an application class rule beats a window's plain rule")
        << QStringList{u"win|Path|1"_qs, u"app|Path.icon|2"_qs} << u"icon"_qs << QStringList{} << 2;
    QTest::newRow("malformed selector matches nothing")
        << QStringList{u"app|Path..icon|1"_qs} << u"icon"_qs << QStringList{} << 0;
}

void tst_ThemeStyles::selectorsOnAWidgetTree()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, element);
    QFETCH(QStringList, states);
    QFETCH(int, expected);
    QWidget window;
    auto* host = new QWidget(&window);
    host->setProperty(StyleElement::TypeKeyProperty, u"Border"_qs);
    host->setProperty(StyleElement::ClassProperty, QStringList{u"host"_qs});
    host->setEnabled(false);
    auto* inner = new QWidget(host);
    auto* icon = new QWidget(inner);
    icon->setProperty(StyleElement::TypeKeyProperty, u"Path"_qs);
    icon->setProperty(StyleElement::ClassProperty, QStringList{u"icon"_qs});
    for (const QString& line : rules) {
        const QStringList fields = line.split(QLatin1Char('|'));
        ThemeStyles& list = fields[0] == QLatin1String("app") ? ThemeStyles::Application() : ThemeStyles::Of(&window);
        list.Add(StyleRule::Of(fields[1], {{u"Padding"_qs, StyleValue::Of(fields[2].toInt())}}));
    }
    StyleElement target = StyleElement::Of(element == QLatin1String("inner") ? inner : icon);
    target.States = states;
    StyleElement part;
    part.TypeKey = u"ContentPresenter"_qs;
    part.Name = u"PART_ContentPresenter"_qs;
    part.Widget = icon;
    part.Parent = &target;
    part.IsTemplatePart = true;
    const auto value = ThemeStyles::MatchFor(element == QLatin1String("part") ? part : target).Find(u"Padding"_qs);
    QCOMPARE(value ? value->Literal.toInt() : 0, expected);
}

void tst_ThemeStyles::rememberedMatchesFollowTheTree_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing changed") << u"none"_qs << 1;
    QTest::newRow("an ancestor's classes change") << u"classes"_qs << 2;
    QTest::newRow("moved under another ancestor") << u"parent"_qs << 2;
    QTest::newRow("a rule is added") << u"rule"_qs << 3;
}

void tst_ThemeStyles::rememberedMatchesFollowTheTree()
{
    QFETCH(QString, change);
    QFETCH(int, expected);
    using Ostrane::Controls::StyleClasses;
    QWidget window;
    auto* first = new QWidget(&window);
    first->setProperty(StyleElement::TypeKeyProperty, u"Border"_qs);
    StyleClasses::Set(first, u"host"_qs, true);
    auto* second = new QWidget(&window);
    second->setProperty(StyleElement::TypeKeyProperty, u"Border"_qs);
    StyleClasses::Set(second, u"other"_qs, true);
    auto* icon = new QWidget(first);
    icon->setProperty(StyleElement::TypeKeyProperty, u"Path"_qs);
    ThemeStyles::Application().Add(StyleRule::Of(u"Border.host Path"_qs, {{u"Padding"_qs, StyleValue::Of(1)}}));
    ThemeStyles::Application().Add(StyleRule::Of(u"Border.other Path"_qs, {{u"Padding"_qs, StyleValue::Of(2)}}));
    const auto padding = [icon] {
        const auto value = ThemeStyles::MatchFor(StyleElement::Of(icon)).Find(u"Padding"_qs);
        return value ? value->Literal.toInt() : 0;
    };

    const StyleMatchMemo memo;
    QCOMPARE(padding(), 1);
    if (change == QLatin1String("classes")) {
        StyleClasses::Set(first, u"host"_qs, false);
        StyleClasses::Set(first, u"other"_qs, true);
    } else if (change == QLatin1String("parent")) {
        icon->setParent(second);
    } else if (change == QLatin1String("rule")) {
        ThemeStyles::Of(&window).Add(StyleRule::Of(u"Border.host Path"_qs, {{u"Padding"_qs, StyleValue::Of(3)}}));
    }
    QCOMPARE(padding(), expected);
}

void tst_ThemeStyles::rememberedPartsFollowTheirHost_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing changed") << u"none"_qs << 1;
    QTest::newRow("the host's states change") << u"states"_qs << 2;
    QTest::newRow("the host's classes change") << u"classes"_qs << 4;
    QTest::newRow("another part of the host") << u"part"_qs << 0;
    QTest::newRow("a rule is added") << u"rule"_qs << 3;
}

void tst_ThemeStyles::rememberedPartsFollowTheirHost()
{
    QFETCH(QString, change);
    QFETCH(int, expected);
    QWidget window;
    auto* combo = new QWidget(&window);
    combo->setProperty(StyleElement::TypeKeyProperty, u"ComboBox"_qs);
    const auto padding = [](const StyleElement& element) {
        const auto value = ThemeStyles::MatchFor(element).Find(u"Padding"_qs);
        return value ? value->Literal.toInt() : 0;
    };
    ThemeStyles::Application().Add(
        StyleRule::Of(u"ComboBox /template/ Border#Background"_qs, {{u"Padding"_qs, StyleValue::Of(1)}}));
    ThemeStyles::Application().Add(
        StyleRule::Of(u"ComboBox:pointerover /template/ Border#Background"_qs, {{u"Padding"_qs, StyleValue::Of(2)}}));
    ThemeStyles::Application().Add(
        StyleRule::Of(u"ComboBox.pill /template/ Border#Background"_qs, {{u"Padding"_qs, StyleValue::Of(4)}}));
    StyleElement host = StyleElement::Of(combo);
    StyleElement part;
    part.TypeKey = u"Border"_qs;
    part.Name = u"Background"_qs;
    part.Widget = combo;
    part.Parent = &host;
    part.IsTemplatePart = true;

    const StyleMatchMemo memo;
    QCOMPARE(padding(part), 1);
    if (change == QLatin1String("states"))
        host.States << u"pointerover"_qs;
    else if (change == QLatin1String("classes"))
        host.Classes << u"pill"_qs;
    else if (change == QLatin1String("part"))
        part.Name = u"Arrow"_qs;
    else if (change == QLatin1String("rule"))
        ThemeStyles::Of(&window).Add(
            StyleRule::Of(u"ComboBox /template/ Border#Background"_qs, {{u"Padding"_qs, StyleValue::Of(3)}}));
    QCOMPARE(padding(part), expected);
}

QTEST_MAIN(tst_ThemeStyles)
#include "tst_ThemeStyles.moc"
