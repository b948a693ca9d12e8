#include "themes/OcrWindowStyles.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/WorkspaceFlyouts.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToggleButtons.h"
#include "windows/ocr/StyledEllipse.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Themes::OcrWindowStyles;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeScope;
using Ostrane::Themes::ThemeStyles;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::StyledEllipse;

namespace {

// A workspace window holding the window styles, as the result window does.
struct Host
{
    QWidget Window;

    Host()
    {
        ThemeResolver::SetScope(&Window, ThemeScope::Workspace);
        Ostrane::Themes::WorkspaceMenus::IncludeInto(&Window);
        Ostrane::Themes::WorkspaceFlyouts::IncludeInto(&Window);
        Ostrane::Themes::WorkspaceToggleButtons::IncludeInto(&Window);
        ThemeStyles::Of(&Window).Add(OcrWindowStyles::Rules());
        new QHBoxLayout(&Window);
    }

    template<typename T> T* Add(T* widget, QWidget* into = nullptr)
    {
        QWidget* parent = into != nullptr ? into : &Window;
        if (parent->layout() == nullptr)
            new QHBoxLayout(parent);
        parent->layout()->addWidget(widget);
        return widget;
    }
};

QRgb Color(const QBrush& brush)
{
    return brush.color().rgba();
}

} // namespace

class tst_OcrWindowStyles : public QObject
{
    Q_OBJECT

private slots:
    void init() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void everySelectorParses();
    void pillLooksFollowItsOnClassIntoItsChildren();
    void lampClassesPickTheLampFill_data();
    void lampClassesPickTheLampFill();
    void comparisonToggleTextFollowsTheToggleState();
    void floatingSurfacesTakeTheirBrushesAndRadii();
    void shadowsResolveOnlyInsideTheIncludingElement();
    void menuSetAddedLaterWinsTheMenuBrush();
};

void tst_OcrWindowStyles::everySelectorParses()
{
    const QList<Ostrane::Themes::StyleRule> rules = OcrWindowStyles::Rules();
    QCOMPARE(rules.size(), 76);
    for (const auto& rule : rules) {
        QVERIFY(rule.Selector.IsValid());
        QVERIFY(!rule.Selector.IsEmpty());
        QVERIFY(!rule.Setters.isEmpty());
    }
}

void tst_OcrWindowStyles::pillLooksFollowItsOnClassIntoItsChildren()
{
    Host host;
    auto* pill = host.Add(new ContinuousBorder);
    StyleClasses::Set(pill, u"rfPill"_qs);
    auto* row = new QWidget;
    auto* dot = host.Add(new StyledEllipse(2, 2), row);
    auto* caption = host.Add(new TextBlock(u"润色"_qs), row);
    pill->SetChild(row);
    StyleClasses::RestyleDescendants(&host.Window);

    QCOMPARE(Color(pill->Background()), 0xFFEFEFEFu);  // OztSubtleBrush
    QCOMPARE(Color(pill->BorderBrush()), 0xFFE3DFEDu); // the workspace border
    QCOMPARE(pill->CornerRadius(), Ostrane::Controls::CornerRadius(14));
    QCOMPARE(Color(dot->Fill()), 0xFF716A7Du); // muted text, workspace
    QCOMPARE(dot->size(), QSize(6, 6));
    QCOMPARE(caption->ResolvedForeground().rgba(), 0xFF595364u);

    StyleClasses::Set(pill, u"on"_qs);
    QCOMPARE(Color(pill->Background()), 0x1F797EFEu); // OztBadgeBgBrush
    QCOMPARE(Color(pill->BorderBrush()), 0xFF797EFEu);
    QCOMPARE(Color(dot->Fill()), 0xFF797EFEu);
    QCOMPARE(caption->ResolvedForeground().rgba(), 0xFF797EFEu);

    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(Color(pill->Background()), 0x40797EFEu);
    // A hidden text takes the switch when it is next painted.
    caption->grab();
    QCOMPARE(caption->ResolvedForeground().rgba(), 0xFFA08BF8u);
}

void tst_OcrWindowStyles::lampClassesPickTheLampFill_data()
{
    QTest::addColumn<QString>("lampClass");
    QTest::addColumn<uint>("fill");
    QTest::newRow("checking") << u"lampChecking"_qs << 0xFF716A7Du;
    QTest::newRow("ok") << u"lampOk"_qs << 0xFF10B981u;
    QTest::newRow("bad") << u"lampBad"_qs << 0xFFEF4444u;
}

void tst_OcrWindowStyles::lampClassesPickTheLampFill()
{
    QFETCH(QString, lampClass);
    QFETCH(uint, fill);
    Host host;
    auto* lamp = host.Add(new StyledEllipse(8, 8));
    StyleClasses::Set(lamp, lampClass);
    QCOMPARE(Color(lamp->Fill()), QRgb(fill));
    QCOMPARE(lamp->size(), QSize(8, 8));
}

void tst_OcrWindowStyles::comparisonToggleTextFollowsTheToggleState()
{
    Host host;
    auto* toggle = host.Add(new StyledButton(u"ToggleButton"_qs, nullptr));
    toggle->setCheckable(true);
    StyleClasses::Set(toggle, u"cmpBtn"_qs);
    StyleClasses::Set(toggle, u"workspaceToggle"_qs);
    auto* text = new TextBlock(u"对照查看"_qs);
    StyleClasses::Set(text, u"cmpBtnText"_qs);
    toggle->SetContent(text);
    StyleClasses::RestyleDescendants(&host.Window);
    toggle->RefreshStyle();

    QCOMPARE(text->ResolvedForeground().rgba(), 0xFF595364u); // secondary
    QCOMPARE(Color(toggle->BorderBrush()), 0xFFEDEAF3u);      // soft border
    QCOMPARE(toggle->CornerRadius(), Ostrane::Controls::CornerRadius(12));
    toggle->setChecked(true);
    QCOMPARE(text->ResolvedForeground().rgba(), 0xFF797EFEu);
    QCOMPARE(Color(toggle->BorderBrush()), 0xFF797EFEu);
    // Outside a window holding the styles the class has no look of its own.
    StyledButton outside(u"ToggleButton"_qs, nullptr);
    StyleClasses::Set(&outside, u"cmpBtn"_qs);
    QVERIFY(outside.CornerRadius() != Ostrane::Controls::CornerRadius(12) ||
            Color(outside.BorderBrush()) != 0xFFEDEAF3u);
}

void tst_OcrWindowStyles::floatingSurfacesTakeTheirBrushesAndRadii()
{
    Host host;
    auto* bar = host.Add(new ContinuousBorder);
    StyleClasses::Set(bar, u"selectionFloatBar"_qs);
    auto* plate = new ContinuousBorder;
    StyleClasses::Set(plate, u"selectionFloatBarPlate"_qs);
    bar->SetChild(plate);
    auto* head = host.Add(new ContinuousBorder);
    StyleClasses::Set(head, u"ocrPaneHead"_qs);
    StyleClasses::RestyleDescendants(&host.Window);

    QCOMPARE(Color(bar->Background()), 0xFFE3DFEDu);
    QCOMPARE(bar->CornerRadius(), Ostrane::Controls::CornerRadius(12));
    QCOMPARE(Color(plate->Background()), 0xFFFFFFFFu);
    QCOMPARE(plate->CornerRadius(), Ostrane::Controls::CornerRadius(10));
    QCOMPARE(Color(head->Background()), 0xFFF8F7FBu);
    QCOMPARE(head->BorderThickness(), QMarginsF(0, 0, 0, 1));
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(Color(plate->Background()), 0xFF292632u);
    QCOMPARE(Color(head->Background()), 0xFF1C1A23u);
}

void tst_OcrWindowStyles::shadowsResolveOnlyInsideTheIncludingElement()
{
    Host host;
    auto* toast = host.Add(new ContinuousBorder);
    toast->SetBoxShadowResource(u"OztOcrToastShadow"_qs);
    const Ostrane::Controls::BoxShadows expected{{0, 4, 16, 0, QColor::fromRgba(0x26000000)}};
    QCOMPARE(toast->BoxShadow(), expected);
    const auto grow = ThemeResolver::Instance().ResolveBoxShadows(toast, u"OztOcrGrowShadow"_qs);
    QVERIFY(grow.has_value());
    QCOMPARE(grow->value(0).Blur, 24.0);
    QCOMPARE(grow->value(0).OffsetY, 8.0);
    QCOMPARE(ThemeResolver::Instance().ResolveBoxShadows(toast, u"OztOcrFixShadow"_qs)->value(0).Color.rgba(),
             0x2E0F172Au);

    ContinuousBorder outside;
    outside.SetBoxShadowResource(u"OztOcrToastShadow"_qs);
    QVERIFY(outside.BoxShadow().isEmpty());
    QVERIFY(!ThemeResolver::Instance().ResolveBoxShadows(&outside, u"OztOcrGrowShadow"_qs).has_value());
}

void tst_OcrWindowStyles::menuSetAddedLaterWinsTheMenuBrush()
{
    Host host;
    const ThemeResolver& theme = ThemeResolver::Instance();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(theme.BrushColorOr(&host.Window, u"OztMenuBackgroundBrush"_qs, Qt::red).rgba(), 0xFF292632u);
    QWidget workspaceOnly;
    ThemeResolver::SetScope(&workspaceOnly, ThemeScope::Workspace);
    QCOMPARE(theme.BrushColorOr(&workspaceOnly, u"OztMenuBackgroundBrush"_qs, Qt::red).rgba(), 0xFF302C3Bu);
}

QTEST_MAIN(tst_OcrWindowStyles)
#include "tst_OcrWindowStyles.moc"
