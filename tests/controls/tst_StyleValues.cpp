#include "controls/StyleValues.h"

#include "themes/ControlTemplate.h"
#include "themes/ThemeStyles.h"

#include <QTest>
#include <QWidget>

using namespace Ostrane::Controls;
using namespace Ostrane::Themes;

class tst_StyleValues : public QObject
{
    Q_OBJECT

private slots:
    void init() { ThemeStyles::Application().Clear(); }
    void ranks_data();
    void ranks();
};

void tst_StyleValues::ranks_data()
{
    // A control of type Button with class "x" and a template part
    // Border#PART_Box whose own values are "Padding" 3 and "Margin" bound
    // to the control's "Margin". Rules are "selector|value".
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<int>("local"); // 0: none
    QTest::addColumn<int>("theme"); // 0: none
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("onPart");
    QTest::addColumn<int>("expected");

    const QString part = u" /template/ Border#PART_Box"_qs;
    QTest::newRow("template value over a plain rule")
        << QStringList{u"Button"_qs + part + u"|1"_qs} << 0 << 0 << u"Padding"_qs << true << 3;
    QTest::newRow("conditional rule over the template value")
        << QStringList{u"Button.x"_qs + part + u"|2"_qs, u"Button"_qs + part + u"|1"_qs} << 0 << 0 << u"Padding"_qs
        << true << 2;
    QTest::newRow("binding reads the control") << QStringList{u"Button.x|7"_qs} << 0 << 0 << u"Margin"_qs << true << 7;
    QTest::newRow("binding reads the control's local value")
        << QStringList{u"Button.x|7"_qs} << 8 << 0 << u"Margin"_qs << true << 8;
    QTest::newRow("local value over every rule")
        << QStringList{u"Button.x|2"_qs, u"Button|1"_qs} << 9 << 0 << u"Margin"_qs << false << 9;
    QTest::newRow("plain rule over the theme") << QStringList{u"Button|1"_qs} << 0 << 5 << u"Margin"_qs << false << 1;
    QTest::newRow("theme when no rule sets it")
        << QStringList{u"Button.y|1"_qs} << 0 << 5 << u"Margin"_qs << false << 5;
}

void tst_StyleValues::ranks()
{
    QFETCH(QStringList, rules);
    QFETCH(int, local);
    QFETCH(int, theme);
    QFETCH(QString, property);
    QFETCH(bool, onPart);
    QFETCH(int, expected);
    for (const QString& line : rules) {
        const QStringList fields = line.split(QLatin1Char('|'));
        ThemeStyles::Application().Add(StyleRule::Of(fields[0], {{property, StyleValue::Of(fields[1].toInt())}}));
    }
    QWidget control;
    control.setProperty(StyleElement::ClassProperty, QStringList{u"x"_qs});
    if (theme != 0) {
        auto own = std::make_shared<ControlTheme>();
        own->Setters = {{property, StyleValue::Of(theme)}};
        control.setProperty(StyleValues::ThemeProperty, QVariant::fromValue(ControlThemePtr(own)));
    }
    StyleValues values(&control, u"Button"_qs);
    if (local != 0)
        values.SetLocal(property, StyleValue::Of(local));
    const TemplatePart box{
        u"Border"_qs,
        u"PART_Box"_qs,
        {},
        {{u"Padding"_qs, TemplateValue::Of(StyleValue::Of(3))}, {u"Margin"_qs, TemplateValue::Bound(u"Margin"_qs)}}};
    const StyleValues boxValues(values, box);
    QCOMPARE((onPart ? boxValues : values).Number(property).value_or(0), double(expected));
}

QTEST_MAIN(tst_StyleValues)
#include "tst_StyleValues.moc"
