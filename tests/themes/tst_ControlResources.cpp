#include "themes/ControlResources.h"

#include "themes/ThemeStyles.h"

#include <QTest>

using namespace Ostrane::Themes;

class tst_ControlResources : public QObject
{
    Q_OBJECT

private slots:
    void optionSurfaceBuildsItsBase();
    void toolbarButtonThemeUsesTheContinuousPresenter();
};

void tst_ControlResources::optionSurfaceBuildsItsBase()
{
    ControlResources& resources = ControlResources::Instance();
    QVERIFY(!resources.IsBuilt(u"OztContinuousToolbarSurfaceTheme"_qs));
    QVERIFY(!resources.IsBuilt(u"OztToolbarOptionSurfaceTheme"_qs));
    const ControlThemePtr option = resources.Theme(u"OztToolbarOptionSurfaceTheme"_qs);
    QVERIFY(option);
    QVERIFY(resources.IsBuilt(u"OztContinuousToolbarSurfaceTheme"_qs));
    QCOMPARE(option->BasedOn, resources.Theme(u"OztContinuousToolbarSurfaceTheme"_qs));
    // Its own setters, and the base's alignments and template through it.
    QCOMPARE(option->Find(u"Height"_qs)->Literal.toDouble(), 28.0);
    QCOMPARE(option->Find(u"CornerRadius"_qs)->ResourceKey, u"OztRadiusToolButton"_qs);
    QCOMPARE(option->Find(u"HorizontalContentAlignment"_qs)->Literal.toString(), u"Stretch"_qs);
    const auto look = option->Find(u"Template"_qs)->Literal.value<ControlTemplatePtr>();
    QVERIFY(look && look->Part(u"PART_ContinuousPresenter"_qs));
    // Built once, then shared.
    QCOMPARE(resources.Theme(u"OztToolbarOptionSurfaceTheme"_qs), option);
}

void tst_ControlResources::toolbarButtonThemeUsesTheContinuousPresenter()
{
    ControlResources& resources = ControlResources::Instance();
    const ControlThemePtr theme = resources.Theme(u"OztContinuousToolbarButtonTheme"_qs);
    QVERIFY(theme);
    QCOMPARE(theme->Find(u"Template"_qs)->Literal.value<ControlTemplatePtr>(),
             resources.Template(u"OztToolbarButtonTemplate"_qs));
    QVERIFY(!resources.Find(u"OztNoSuchTemplate"_qs));
}

QTEST_MAIN(tst_ControlResources)
#include "tst_ControlResources.moc"
