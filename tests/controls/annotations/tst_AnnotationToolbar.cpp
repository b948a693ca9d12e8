#include "controls/AnchoredPopup.h"
#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolbarLayoutView.h"
#include "controls/annotations/AnnotationBarPlacement.h"
#include "controls/annotations/AnnotationColorControl.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/ArrowHeadStyleMenu.h"
#include "controls/annotations/ArrowHeadSwatch.h"
#include "controls/annotations/BlurIntensityControl.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarScenes.h"
#include "services/annotation/AnnotationToolNumber.h"

#include "ToolbarTestHost.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;
using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::AppSettings;
using Ostrane::Services::AnnotationStylePart;

namespace {

const QStringList SpecNames{
    u"Root"_qs,
    u"IconBar"_qs,
    u"Tools"_qs,
    u"EraserButton"_qs,
    u"UndoButton"_qs,
    u"OptionsBar"_qs,
    u"BrushOptionsPanel"_qs,
    u"BtnBrushLineStyle"_qs,
    u"BrushLineStylePreview"_qs,
    u"BrushOptions"_qs,
    u"BtnBrushAdvanced"_qs,
    u"ArrowOptionsPanel"_qs,
    u"BtnArrowStyle"_qs,
    u"ArrowStyleSwatch"_qs,
    u"RectangleOptionsPanel"_qs,
    u"BtnShapeKind"_qs,
    u"ShapeKindPreview"_qs,
    u"BtnShapeLineStyle"_qs,
    u"ShapeLineStylePreview"_qs,
    u"ShapeFillOptions"_qs,
    u"MosaicOptionsPanel"_qs,
    u"BlurOptions"_qs,
    u"SpotlightOptionsPanel"_qs,
    u"SpotlightOptions"_qs,
    u"CounterOptionsPanel"_qs,
    u"CounterOptions"_qs,
    u"EraserOptionsPanel"_qs,
    u"BtnEraserRectangle"_qs,
    u"BtnEraserBrush"_qs,
    u"EraserBrushSizePanel"_qs,
    u"SliderEraserSize"_qs,
    u"EraserSizeValue"_qs,
    u"TextToolsPanel"_qs,
    u"TextSizeHost"_qs,
    u"TextSizeValueText"_qs,
    u"BtnTextBold"_qs,
    u"BtnTextItalic"_qs,
    u"BtnTextStroke"_qs,
    u"TextStrokePopup"_qs,
    u"ChkStrokeEnable"_qs,
    u"BtnTargetStrokeColor"_qs,
    u"BtnTargetStrokeText"_qs,
    u"SliderStrokeSize"_qs,
    u"TextStrokeSizeValue"_qs,
    u"BtnTextBackground"_qs,
    u"TextBackgroundPopup"_qs,
    u"ChkBackgroundEnable"_qs,
    u"BtnTargetBackgroundColor"_qs,
    u"BtnTargetBackgroundText"_qs,
    u"SliderFillOpacity"_qs,
    u"TextFillOpacityValue"_qs,
    u"SliderFillCorner"_qs,
    u"TextFillCornerValue"_qs,
    u"SliderFillPadding"_qs,
    u"TextFillPaddingValue"_qs,
    u"SepAfterStyle"_qs,
    u"CommonThicknessPanel"_qs,
    u"ThicknessOptions"_qs,
    u"SepAfterSize"_qs,
    u"CommonColorPanel"_qs,
    u"ColorOptions"_qs,
    u"SepBeforeClear"_qs,
    u"BtnClearCurrentTool"_qs,
    u"OptionsArrow"_qs,
    u"BrushLineStylePopup"_qs,
    u"BtnBrushSolidItem"_qs,
    u"BtnBrushDashItem"_qs,
    u"BrushAdvancedPopup"_qs,
    u"SliderBrushTaper"_qs,
    u"TxtBrushTaper"_qs,
    u"SliderBrushSmoothing"_qs,
    u"TxtBrushSmoothing"_qs,
    u"SliderBrushMinWidth"_qs,
    u"TxtBrushMinWidth"_qs,
};

// The events of a toolbar in the order they came, with what the thickness
// preview showed at that moment.
struct EventLog
{
    QStringList Events;

    explicit EventLog(AnnotationToolbar& toolbar)
    {
        QObject::connect(&toolbar, &AnnotationToolbar::ParametersChanged, &toolbar, [this, &toolbar] {
            Events.append(u"P@"_qs + QString::number(toolbar.ThicknessOptions()->SizePreview()->width()));
        });
        QObject::connect(&toolbar, &AnnotationToolbar::StylePartChanged, &toolbar,
                         [this, &toolbar](AnnotationStylePart part) {
                             Events.append(u"S"_qs + QString::number(static_cast<int>(part)) + u'@' +
                                           QString::number(toolbar.ThicknessOptions()->SizePreview()->width()));
                         });
    }
};

bool Shown(QWidget* widget)
{
    return !widget->isHidden();
}

} // namespace

class tst_AnnotationToolbar : public QObject
{
    Q_OBJECT

private slots:
    void namesInOrder();
    void namesAndKinds_data();
    void namesAndKinds();
    void constructionState();
    void setActiveTool_data();
    void setActiveTool();
    void activeToolMarksButtonsAndText();
    void eventOrder();
    void suppressionNests();
    void rememberedValues_data();
    void rememberedValues();
    void rememberedValuesRaiseNoStylePart();
    void gestureSettings();
    void syncRoundsHalfToEven();
    void eraserMode();
    void clearButtons();
    void plateColourTarget();
    void brushToolTips();
    void reflowNumbers_data();
    void reflowNumbers();
    void shadowInsetAndEmbedding();
    void customLayout();
};

void tst_AnnotationToolbar::namesInOrder()
{
    AnnotationToolbar toolbar;
    QCOMPARE(toolbar.RegisteredNames().size(), 74);
    QCOMPARE(toolbar.RegisteredNames(), SpecNames);
    QCOMPARE(toolbar.FindNamedControl(u"SizeSlider"_qs), nullptr);
    QCOMPARE(toolbar.FindNamedControl(u"root"_qs), nullptr);
    QCOMPARE(toolbar.FindNamedControl(u"ColorPreview"_qs), nullptr);
    // No other control of the toolbar's own tree carries a name: the option
    // controls keep theirs inside.
    const QStringList optionControls{u"BrushOptions"_qs,     u"ShapeFillOptions"_qs, u"BlurOptions"_qs,
                                     u"SpotlightOptions"_qs, u"CounterOptions"_qs,   u"ThicknessOptions"_qs,
                                     u"ColorOptions"_qs};
    for (QWidget* widget : toolbar.findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty())
            continue;
        bool inOption = false;
        for (QWidget* p = widget->parentWidget(); p != nullptr && !inOption; p = p->parentWidget())
            inOption = optionControls.contains(p->objectName());
        if (!inOption)
            QVERIFY2(SpecNames.contains(widget->objectName()), qPrintable(widget->objectName()));
    }
}

void tst_AnnotationToolbar::namesAndKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    const QList<std::pair<const char*, const char*>> rows{
        {"Root", "QWidget"},
        {"IconBar", "Ostrane::Controls::ContinuousBorder"},
        {"Tools", "QWidget"},
        {"EraserButton", "Ostrane::Controls::AnnotationToolButton"},
        {"UndoButton", "Ostrane::Controls::AnnotationToolButton"},
        {"OptionsBar", "Ostrane::Controls::ContinuousBorder"},
        {"BtnBrushLineStyle", "Ostrane::Controls::StyledButton"},
        {"BrushLineStylePreview", "Ostrane::Controls::StyledPath"},
        {"BrushOptions", "Ostrane::Controls::BrushOpacityControl"},
        {"BtnArrowStyle", "Ostrane::Controls::StyledButton"},
        {"ArrowStyleSwatch", "Ostrane::Controls::ArrowHeadSwatch"},
        {"ShapeKindPreview", "Ostrane::Controls::StyledPath"},
        {"ShapeFillOptions", "Ostrane::Controls::ShapeFillControl"},
        {"BlurOptions", "Ostrane::Controls::BlurIntensityControl"},
        {"SpotlightOptions", "Ostrane::Controls::SpotlightOptionsControl"},
        {"CounterOptions", "Ostrane::Controls::CounterOptionsControl"},
        {"BtnEraserRectangle", "Ostrane::Controls::AnnotationToolButton"},
        {"BtnEraserBrush", "Ostrane::Controls::AnnotationToolButton"},
        {"SliderEraserSize", "Ostrane::Controls::Slider"},
        {"EraserSizeValue", "Ostrane::Controls::TextBlock"},
        {"TextSizeHost", "QWidget"},
        {"TextSizeValueText", "Ostrane::Controls::TextBlock"},
        {"BtnTextBold", "Ostrane::Controls::StyledButton"},
        {"TextStrokePopup", "Ostrane::Controls::AnchoredPopup"},
        {"ChkStrokeEnable", "QCheckBox"},
        {"BtnTargetStrokeColor", "Ostrane::Controls::StyledButton"},
        {"SliderStrokeSize", "Ostrane::Controls::Slider"},
        {"TextStrokeSizeValue", "Ostrane::Controls::TextBlock"},
        {"TextBackgroundPopup", "Ostrane::Controls::AnchoredPopup"},
        {"ChkBackgroundEnable", "QCheckBox"},
        {"SliderFillPadding", "Ostrane::Controls::Slider"},
        {"SepAfterStyle", "Ostrane::Controls::ContinuousBorder"},
        {"SepAfterSize", "Ostrane::Controls::ContinuousBorder"},
        {"SepBeforeClear", "Ostrane::Controls::ContinuousBorder"},
        {"ThicknessOptions", "Ostrane::Controls::StrokeThicknessControl"},
        {"ColorOptions", "Ostrane::Controls::AnnotationColorControl"},
        {"BtnClearCurrentTool", "Ostrane::Controls::StyledButton"},
        {"OptionsArrow", "Ostrane::Controls::StyledPath"},
        {"BrushLineStylePopup", "Ostrane::Controls::AnchoredPopup"},
        {"BtnBrushDashItem", "Ostrane::Controls::StyledButton"},
        {"BrushAdvancedPopup", "Ostrane::Controls::AnchoredPopup"},
        {"SliderBrushMinWidth", "Ostrane::Controls::Slider"},
        {"TxtBrushMinWidth", "Ostrane::Controls::TextBlock"},
    };
    for (const auto& [name, kind] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind);
}

void tst_AnnotationToolbar::namesAndKinds()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    AnnotationToolbar toolbar;
    QWidget* control = toolbar.FindNamedControl(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->objectName(), name);
    QVERIFY2(control->inherits(kind.toLatin1().constData()), control->metaObject()->className());
}

void tst_AnnotationToolbar::constructionState()
{
    AnnotationToolbar toolbar;
    QVERIFY(Shown(toolbar.IconBar()));
    QVERIFY(!Shown(toolbar.OptionsBar()));
    QVERIFY(!Shown(toolbar.OptionsArrow()));
    for (const char* panel : {"BrushOptionsPanel", "ArrowOptionsPanel", "RectangleOptionsPanel", "MosaicOptionsPanel",
                              "SpotlightOptionsPanel", "CounterOptionsPanel", "EraserOptionsPanel", "TextToolsPanel",
                              "CommonThicknessPanel", "CommonColorPanel", "EraserBrushSizePanel"})
        QVERIFY2(!Shown(toolbar.FindNamedControl(QString::fromLatin1(panel))), panel);
    QVERIFY(!toolbar.UndoButton()->isEnabled());
    QVERIFY(StyleClasses::Has(toolbar.FindNamedControl(u"BtnEraserRectangle"_qs), u"active"_qs));
    QVERIFY(!StyleClasses::Has(toolbar.FindNamedControl(u"BtnEraserBrush"_qs), u"active"_qs));
    for (AnnotationToolButton* button : toolbar.ToolButtons())
        QVERIFY(!StyleClasses::Has(button, u"active"_qs));
    QCOMPARE(toolbar.EraserMode(), EraserGestureMode::Rectangle);
    QVERIFY(static_cast<ArrowHeadSwatch*>(toolbar.FindNamedControl(u"ArrowStyleSwatch"_qs))->DoubleHead());
    for (const auto& [slider, text] :
         {std::pair{"SliderEraserSize", "EraserSizeValue"}, std::pair{"SliderStrokeSize", "TextStrokeSizeValue"},
          std::pair{"SliderFillOpacity", "TextFillOpacityValue"}, std::pair{"SliderFillCorner", "TextFillCornerValue"},
          std::pair{"SliderFillPadding", "TextFillPaddingValue"}, std::pair{"SliderBrushTaper", "TxtBrushTaper"},
          std::pair{"SliderBrushSmoothing", "TxtBrushSmoothing"},
          std::pair{"SliderBrushMinWidth", "TxtBrushMinWidth"}}) {
        const auto* s = static_cast<Slider*>(toolbar.FindNamedControl(QString::fromLatin1(slider)));
        const auto* t = static_cast<TextBlock*>(toolbar.FindNamedControl(QString::fromLatin1(text)));
        QCOMPARE(t->text(), QString::number(s->Value()));
    }
    QCOMPARE(static_cast<TextBlock*>(toolbar.FindNamedControl(u"TextSizeValueText"_qs))->text(), u"24"_qs);
    QCOMPARE(static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushMinWidth"_qs))->Minimum(), 5.0);
    QCOMPARE(static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushTaper"_qs))->Minimum(), 0.0);
    for (const char* popup : {"TextStrokePopup", "TextBackgroundPopup", "BrushLineStylePopup", "BrushAdvancedPopup"})
        QVERIFY(!static_cast<AnchoredPopup*>(toolbar.FindNamedControl(QString::fromLatin1(popup)))->IsOpen());
    QCOMPARE(toolbar.CurrentColor().rgba(), 0xFF3388FFu);
    QCOMPARE(toolbar.ShadowInset(), QMarginsF(20, 12, 20, 26));
}

void tst_AnnotationToolbar::setActiveTool_data()
{
    QTest::addColumn<std::optional<QString>>("key");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("thickness");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("sepAfterStyle");
    QTest::addColumn<bool>("sepAfterSize");
    QTest::addColumn<QString>("clearTip");
    QTest::newRow("brush") << std::optional(u"brush"_qs) << u"BrushOptionsPanel"_qs << true << true << true << true
                           << true << u"清除所有画笔"_qs;
    QTest::newRow("arrow") << std::optional(u"arrow"_qs) << u"ArrowOptionsPanel"_qs << true << true << true << true
                           << true << u"清除所有箭头"_qs;
    QTest::newRow("rectangle") << std::optional(u"rectangle"_qs) << u"RectangleOptionsPanel"_qs << true << true << true
                               << true << true << u"清除所有形状"_qs;
    QTest::newRow("mosaic") << std::optional(u"mosaic"_qs) << u"MosaicOptionsPanel"_qs << false << false << true
                            << false << false << u"清除所有马赛克/模糊效果"_qs;
    QTest::newRow("spotlight") << std::optional(u"spotlight"_qs) << u"SpotlightOptionsPanel"_qs << false << true << true
                               << true << false << u"清除所有聚光灯"_qs;
    QTest::newRow("counter") << std::optional(u"counter"_qs) << u"CounterOptionsPanel"_qs << false << true << true
                             << true << false << u"清除所有序号"_qs;
    QTest::newRow("text") << std::optional(u"text"_qs) << u"TextToolsPanel"_qs << false << true << true << true << false
                          << u"清除所有文本"_qs;
    QTest::newRow("eraser") << std::optional(u"eraser"_qs) << u"EraserOptionsPanel"_qs << false << false << false
                            << false << false << u"清除当前工具标注"_qs;
    QTest::newRow("Brush is unknown") << std::optional(u"Brush"_qs) << QString() << false << false << false << false
                                      << false << u"清除当前工具标注"_qs;
    QTest::newRow("none") << std::optional<QString>() << QString() << false << false << false << false << false
                          << u"清除当前工具标注"_qs;
}

void tst_AnnotationToolbar::setActiveTool()
{
    QFETCH(std::optional<QString>, key);
    QFETCH(QString, panel);
    QFETCH(bool, thickness);
    QFETCH(bool, colour);
    QFETCH(bool, clear);
    QFETCH(bool, sepAfterStyle);
    QFETCH(bool, sepAfterSize);
    QFETCH(QString, clearTip);
    AnnotationToolbar toolbar;
    toolbar.SetActiveTool(u"brush"_qs);
    toolbar.SetActiveTool(key);
    for (const char* name : {"BrushOptionsPanel", "ArrowOptionsPanel", "RectangleOptionsPanel", "MosaicOptionsPanel",
                             "SpotlightOptionsPanel", "CounterOptionsPanel", "EraserOptionsPanel", "TextToolsPanel"})
        QCOMPARE(Shown(toolbar.FindNamedControl(QString::fromLatin1(name))), panel == QString::fromLatin1(name));
    QCOMPARE(Shown(toolbar.FindNamedControl(u"CommonThicknessPanel"_qs)), thickness);
    QCOMPARE(Shown(toolbar.FindNamedControl(u"CommonColorPanel"_qs)), colour);
    QCOMPARE(Shown(toolbar.FindNamedControl(u"SepBeforeClear"_qs)), clear);
    QCOMPARE(Shown(toolbar.FindNamedControl(u"BtnClearCurrentTool"_qs)), clear);
    QCOMPARE(Shown(toolbar.FindNamedControl(u"SepAfterStyle"_qs)), sepAfterStyle);
    QCOMPARE(Shown(toolbar.FindNamedControl(u"SepAfterSize"_qs)), sepAfterSize);
    QCOMPARE(Shown(toolbar.OptionsBar()), !panel.isEmpty());
    QCOMPARE(toolbar.FindNamedControl(u"BtnClearCurrentTool"_qs)->toolTip(), clearTip);
    int marked = 0;
    for (AnnotationToolButton* button : toolbar.ToolButtons()) {
        if (StyleClasses::Has(button, u"active"_qs)) {
            ++marked;
            QCOMPARE(button->ToolKey(), *key);
        }
    }
    QCOMPARE(marked, panel.isEmpty() ? 0 : 1);
    QCOMPARE(toolbar.ActiveToolKey(), key);
}

void tst_AnnotationToolbar::activeToolMarksButtonsAndText()
{
    ToolbarTestHost host;
    AnnotationToolbar& toolbar = host.Toolbar();
    host.Text().ColorTarget = 1;
    toolbar.SetColor(QColor::fromRgba(0xFF112233));
    toolbar.SetActiveTool(u"text"_qs);
    QCOMPARE(host.Text().ColorTarget, 0);
    QCOMPARE(host.Text().CurrentTextColor, 0xFF112233u);
    QVERIFY(StyleClasses::Has(toolbar.FindNamedControl(u"BtnTargetStrokeText"_qs), u"active"_qs));
    QVERIFY(!StyleClasses::Has(toolbar.FindNamedControl(u"BtnTargetBackgroundColor"_qs), u"active"_qs));
    // The eraser panel's brush-mode button carries the brush key but is no tool.
    toolbar.SetActiveTool(u"brush"_qs);
    QVERIFY(!StyleClasses::Has(toolbar.FindNamedControl(u"BtnEraserBrush"_qs), u"active"_qs));
    toolbar.FindNamedControl(u"BtnEraserBrush"_qs)
        ->metaObject()
        ->invokeMethod(toolbar.FindNamedControl(u"BtnEraserBrush"_qs), "click");
    QCOMPARE(toolbar.EraserMode(), EraserGestureMode::Brush);
    QVERIFY(host.Requests.isEmpty());
}

void tst_AnnotationToolbar::eventOrder()
{
    AnnotationToolbar toolbar;
    toolbar.SetActiveTool(u"brush"_qs);
    EventLog log(toolbar);
    toolbar.ThicknessOptions()->SizeSlider()->SetValue(12);
    // The preview follows the thickness between the two events.
    QCOMPARE(log.Events, (QStringList{u"P@15"_qs, u"S2@12"_qs}));
    log.Events.clear();
    toolbar.ApplyColorToCurrentTarget(QColor::fromRgba(0xFFFF0000));
    QCOMPARE(log.Events, (QStringList{u"P@12"_qs, u"S1@12"_qs}));
    QCOMPARE(toolbar.ThicknessOptions()->SizePreview()->palette().color(QPalette::Window).isValid(), true);
    log.Events.clear();
    toolbar.SetColor(QColor::fromRgba(0xFF00FF00));
    QCOMPARE(log.Events, (QStringList{u"P@12"_qs}));
    log.Events.clear();
    toolbar.BlurOptions()->IntensitySlider()->SetValue(3);
    toolbar.SpotlightOptions()->DarknessSlider()->SetValue(10);
    toolbar.CounterOptions()->RadiusSlider()->SetValue(20);
    QCOMPARE(log.Events,
             (QStringList{u"P@12"_qs, u"S512@12"_qs, u"P@12"_qs, u"S1024@12"_qs, u"P@12"_qs, u"S128@12"_qs}));
    log.Events.clear();
    toolbar.BrushOptions()->OpacitySlider()->SetValue(50);
    static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushSmoothing"_qs))->SetValue(10);
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnShapeKind"_qs))->click();
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnShapeLineStyle"_qs))->click();
    QCOMPARE(log.Events, (QStringList{u"P@12"_qs, u"S4@12"_qs, u"S8@12"_qs}));
    QCOMPARE(toolbar.ShapeKind(), ShapeAnnotationKind::Ellipse);
    QCOMPARE(toolbar.ShapeLineStyle(), AnnotationLineStyle::DashLarge);
    QCOMPARE(toolbar.FindNamedControl(u"BtnShapeKind"_qs)->toolTip(), u"形状：圆形"_qs);
    log.Events.clear();
    emit toolbar.ArrowStyleMenu()->Picked(ArrowAnnotationStyle::Chevron);
    QCOMPARE(log.Events, (QStringList{u"S32@12"_qs}));
    QCOMPARE(toolbar.ArrowStyle(), ArrowAnnotationStyle::Chevron);
    QVERIFY(toolbar.FindNamedControl(u"BtnArrowStyle"_qs)->toolTip().startsWith(u"箭头样式："_qs));
}

void tst_AnnotationToolbar::suppressionNests()
{
    AnnotationToolbar toolbar;
    QSignalSpy parts(&toolbar, &AnnotationToolbar::StylePartChanged);
    QSignalSpy parameters(&toolbar, &AnnotationToolbar::ParametersChanged);
    {
        const auto outer = toolbar.SuppressStyleEvents();
        {
            const auto inner = toolbar.SuppressStyleEvents();
            toolbar.ThicknessOptions()->SizeSlider()->SetValue(20);
        }
        QVERIFY(toolbar.AreStyleEventsSuppressed());
        toolbar.ThicknessOptions()->SizeSlider()->SetValue(21);
        static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnShapeKind"_qs))->click();
    }
    QVERIFY(!toolbar.AreStyleEventsSuppressed());
    QCOMPARE(parts.size(), 0);
    QCOMPARE(parameters.size(), 2);
    toolbar.ThicknessOptions()->SizeSlider()->SetValue(22);
    QCOMPARE(parts.size(), 1);
    // A value that does not change raises nothing.
    toolbar.ThicknessOptions()->SizeSlider()->SetValue(22);
    QCOMPARE(parameters.size(), 3);
}

void tst_AnnotationToolbar::rememberedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thickness clamps without rounding") << u"StrokeThickness"_qs << QString() << 100.0 << u"45"_qs;
    QTest::newRow("thickness kept fraction") << u"StrokeThickness"_qs << QString() << 7.5 << u"7.5"_qs;
    QTest::newRow("opacity floor") << u"BrushOpacity"_qs << QString() << 1.0 << u"5"_qs;
    QTest::newRow("min width floor") << u"BrushMinWidthRatio"_qs << QString() << 0.0 << u"5"_qs;
    QTest::newRow("blur level") << u"BlurUiLevel"_qs << QString() << 99.0 << u"30"_qs;
    QTest::newRow("spotlight corner") << u"SpotlightCornerRadius"_qs << QString() << 500.0 << u"200"_qs;
    QTest::newRow("arrow lower case") << u"ArrowStyle"_qs << u"chevron"_qs << 0.0 << u"Chevron"_qs;
    QTest::newRow("arrow number") << u"ArrowStyle"_qs << u"1"_qs << 0.0 << u"1"_qs;
    QTest::newRow("unknown shape kind") << u"ShapeKind"_qs << u"Hexagon"_qs << 0.0 << u"Rectangle"_qs;
    QTest::newRow("ellipse upper case") << u"ShapeKind"_qs << u"ELLIPSE"_qs << 0.0 << u"Ellipse"_qs;
    QTest::newRow("blur mode fallback") << u"BlurMode"_qs << u""_qs << 0.0 << u"Blur"_qs;
    QTest::newRow("blur mode mosaic") << u"BlurMode"_qs << u"mosaic"_qs << 0.0 << u"Mosaic"_qs;
    QTest::newRow("brush dash") << u"BrushLineStyle"_qs << u"dashlarge"_qs << 0.0 << u"DashLarge"_qs;
    QTest::newRow("colour") << u"AnnotationColor"_qs << QString() << -65536.0 << u"#ffff0000"_qs;
    QTest::newRow("text size") << u"TextFontSize"_qs << QString() << 300.0 << u"200"_qs;
    QTest::newRow("text size floor") << u"TextFontSize"_qs << QString() << 2.0 << u"8"_qs;
}

void tst_AnnotationToolbar::rememberedValues()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(QString, expected);
    ToolbarTestHost host;
    AnnotationToolbar& toolbar = host.Toolbar();
    AppSettings settings;
    if (key == u"StrokeThickness"_qs)
        settings.StrokeThickness = number;
    else if (key == u"BrushOpacity"_qs)
        settings.BrushOpacity = number;
    else if (key == u"BrushMinWidthRatio"_qs)
        settings.BrushMinWidthRatio = number;
    else if (key == u"BlurUiLevel"_qs)
        settings.BlurUiLevel = static_cast<int>(number);
    else if (key == u"SpotlightCornerRadius"_qs)
        settings.SpotlightCornerRadius = number;
    else if (key == u"ArrowStyle"_qs)
        settings.ArrowStyle = text;
    else if (key == u"ShapeKind"_qs)
        settings.ShapeKind = text;
    else if (key == u"BlurMode"_qs)
        settings.BlurMode = text;
    else if (key == u"BrushLineStyle"_qs)
        settings.BrushLineStyle = text;
    else if (key == u"AnnotationColor"_qs)
        settings.AnnotationColor = static_cast<int>(number);
    else if (key == u"TextFontSize"_qs)
        settings.TextFontSize = number;
    toolbar.ApplyDefaults(&settings);
    const auto settingsAfter = toolbar.CreateGestureSettings(4, 1, 1);
    QString actual;
    if (key == u"StrokeThickness"_qs)
        actual = QString::number(toolbar.ThicknessOptions()->SizeSlider()->Value());
    else if (key == u"BrushOpacity"_qs)
        actual = QString::number(toolbar.BrushOptions()->OpacitySlider()->Value());
    else if (key == u"BrushMinWidthRatio"_qs)
        actual = QString::number(static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushMinWidth"_qs))->Value());
    else if (key == u"BlurUiLevel"_qs)
        actual = QString::number(toolbar.BlurLevel());
    else if (key == u"SpotlightCornerRadius"_qs)
        actual = QString::number(toolbar.SpotlightCornerRadius());
    else if (key == u"ArrowStyle"_qs)
        actual = text == u"1"_qs ? QString::number(static_cast<int>(toolbar.ArrowStyle()))
                                 : MemberName(toolbar.ArrowStyle());
    else if (key == u"ShapeKind"_qs)
        actual = MemberName(settingsAfter.ShapeKind());
    else if (key == u"BlurMode"_qs)
        actual = MemberName(toolbar.BlurOptions()->Mode());
    else if (key == u"BrushLineStyle"_qs)
        actual = MemberName(toolbar.BrushLineStyle());
    else if (key == u"AnnotationColor"_qs)
        actual = toolbar.CurrentColor().name(QColor::HexArgb);
    else if (key == u"TextFontSize"_qs)
        actual = QString::number(host.Text().CurrentTextSize());
    QCOMPARE(actual, expected);
}

void tst_AnnotationToolbar::rememberedValuesRaiseNoStylePart()
{
    AnnotationToolbar toolbar;
    AppSettings settings;
    settings.StrokeThickness = 100;   // moves
    settings.BrushOpacity = 100;      // stays
    settings.BrushTaperStrength = 50; // moves
    settings.BlurUiLevel = 10;        // stays
    settings.SpotlightDarkness = 20;  // moves
    QSignalSpy parts(&toolbar, &AnnotationToolbar::StylePartChanged);
    QSignalSpy parameters(&toolbar, &AnnotationToolbar::ParametersChanged);
    toolbar.ApplyDefaults(&settings);
    QCOMPARE(parts.size(), 0);
    // Thickness, taper, darkness, and the slider of the brush min width that
    // the defaults keep at 25: three moved.
    QCOMPARE(parameters.size(), 3);
    QCOMPARE(toolbar.ThicknessOptions()->SizeSlider()->Value(), 45.0);
    QCOMPARE(static_cast<TextBlock*>(toolbar.FindNamedControl(u"TxtBrushTaper"_qs))->text(), u"50"_qs);
    // None: nothing at all.
    toolbar.ApplyDefaults(nullptr);
    QCOMPARE(parameters.size(), 3);
    QVERIFY(toolbar.LayoutView() != nullptr);
}

void tst_AnnotationToolbar::gestureSettings()
{
    AnnotationToolbar toolbar;
    toolbar.SetShapeCornerRadius(12);
    toolbar.SetSpotlightCornerRadius(300);
    toolbar.ThicknessOptions()->SizeSlider()->SetValue(-5);
    toolbar.CounterOptions()->RadiusSlider()->SetValue(0);
    static_cast<Slider*>(toolbar.FindNamedControl(u"SliderEraserSize"_qs))->SetValue(40);
    const auto rectangle = toolbar.CreateGestureSettings(Ostrane::Services::AnnotationToolNumber::Rectangle, 2, 3);
    QVERIFY(rectangle.Thickness() >= 1);
    QVERIFY(rectangle.CounterRadius() >= 8);
    QCOMPARE(rectangle.CornerRadius(), 12.0f);
    QCOMPARE(rectangle.ArrowScale(), 2.0f);
    QCOMPARE(rectangle.VelocityScale(), 3.0f);
    QCOMPARE(rectangle.EraserDiameter(), 40.0f);
    QCOMPARE(rectangle.Color(), 0xFF3388FFu);
    QCOMPARE(rectangle.Darkness(), 0.55f);
    const auto spotlight = toolbar.CreateGestureSettings(Ostrane::Services::AnnotationToolNumber::Spotlight, 1, 1);
    QCOMPARE(spotlight.CornerRadius(), 200.0f);
    const BrushProfile brush = toolbar.Brush();
    QCOMPARE(brush.Opacity, 1.0f);
    QCOMPARE(brush.TaperStrength, 0.35f);
    QCOMPARE(brush.Smoothing, 0.4f);
    QCOMPARE(brush.MinWidthRatio, 0.25f);
}

void tst_AnnotationToolbar::syncRoundsHalfToEven()
{
    AnnotationToolbar toolbar;
    QSignalSpy parts(&toolbar, &AnnotationToolbar::StylePartChanged);
    QSignalSpy parameters(&toolbar, &AnnotationToolbar::ParametersChanged);
    const FloatRect box{0, 0, 1000, 1000};
    toolbar.SyncShapeToolState(
        RectangleShape(box, 0xFF00FF00, 2.5f, ShapeAnnotationKind::Ellipse, AnnotationLineStyle::DashLarge, 300, 0));
    QCOMPARE(toolbar.ThicknessOptions()->SizeSlider()->Value(), 2.0);
    QCOMPARE(toolbar.ShapeKind(), ShapeAnnotationKind::Ellipse);
    QCOMPARE(toolbar.ShapeCornerRadius(), 200.0f);
    QVERIFY(!toolbar.ShapeFillOptions()->FillCheck()->isChecked());
    QCOMPARE(toolbar.CurrentColor().rgba(), 0xFF00FF00u);
    toolbar.SyncShapeToolState(
        RectangleShape(box, 0xFF00FF00, 3.5f, ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0, 0.4f));
    QCOMPARE(toolbar.ThicknessOptions()->SizeSlider()->Value(), 4.0);
    QVERIFY(toolbar.ShapeFillOptions()->FillCheck()->isChecked());
    toolbar.SyncArrowToolState(ArrowShape(FloatPoint{0, 0}, FloatPoint{10, 10}, FloatPoint{5, 5}, 0xFF0000FF, 60, 1,
                                          ArrowAnnotationStyle::Chevron));
    QCOMPARE(toolbar.ThicknessOptions()->SizeSlider()->Value(), 45.0);
    QCOMPARE(toolbar.ArrowStyle(), ArrowAnnotationStyle::Chevron);
    QCOMPARE(parts.size(), 0);
    QVERIFY(parameters.size() >= 3);
    QCOMPARE(AnnotationToolbar::ClampSliderValue(toolbar.ThicknessOptions()->SizeSlider(), 2.5), 2.0);
    QCOMPARE(AnnotationToolbar::ClampSliderValue(toolbar.ThicknessOptions()->SizeSlider(), 3.5), 4.0);
}

void tst_AnnotationToolbar::eraserMode()
{
    AnnotationToolbar toolbar;
    toolbar.SetActiveTool(u"eraser"_qs);
    QSignalSpy parameters(&toolbar, &AnnotationToolbar::ParametersChanged);
    toolbar.SetEraserMode(EraserGestureMode::Rectangle);
    QCOMPARE(parameters.size(), 0);
    toolbar.SetEraserMode(EraserGestureMode::Brush);
    QCOMPARE(parameters.size(), 1);
    QVERIFY(Shown(toolbar.FindNamedControl(u"EraserBrushSizePanel"_qs)));
    QVERIFY(StyleClasses::Has(toolbar.FindNamedControl(u"BtnEraserBrush"_qs), u"active"_qs));
    QVERIFY(!StyleClasses::Has(toolbar.FindNamedControl(u"BtnEraserRectangle"_qs), u"active"_qs));
    auto* size = static_cast<Slider*>(toolbar.FindNamedControl(u"SliderEraserSize"_qs));
    size->SetValue(41);
    QCOMPARE(static_cast<TextBlock*>(toolbar.FindNamedControl(u"EraserSizeValue"_qs))->text(), u"41"_qs);
    QCOMPARE(parameters.size(), 2);
}

void tst_AnnotationToolbar::clearButtons()
{
    AnnotationToolbar toolbar;
    QSignalSpy requested(&toolbar, &AnnotationToolbar::ToolRequested);
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnClearCurrentTool"_qs))->click();
    QCOMPARE(requested.size(), 0);
    toolbar.SetActiveTool(u"eraser"_qs);
    for (AnnotationToolButton* button :
         toolbar.FindNamedControl(u"EraserOptionsPanel"_qs)->findChildren<AnnotationToolButton*>()) {
        if (button->ToolKey() == u"clearall"_qs) {
            QCOMPARE(button->toolTip(), u"清除全部标注，可撤销"_qs);
            button->click();
        }
    }
    toolbar.SetActiveTool(u"brush"_qs);
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnClearCurrentTool"_qs))->click();
    QCOMPARE(requested.size(), 2);
    QCOMPARE(requested[0].first().toString(), u"clearall"_qs);
    QCOMPARE(requested[1].first().toString(), u"clearCurrent"_qs);
}

void tst_AnnotationToolbar::plateColourTarget()
{
    ToolbarTestHost host;
    AnnotationToolbar& toolbar = host.Toolbar();
    toolbar.SetActiveTool(u"text"_qs);
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnTargetBackgroundColor"_qs))->click();
    QCOMPARE(host.Text().ColorTarget, 1);
    QSignalSpy parts(&toolbar, &AnnotationToolbar::StylePartChanged);
    QSignalSpy parameters(&toolbar, &AnnotationToolbar::ParametersChanged);
    emit toolbar.ColorOptions()->ColorSelected(QColor::fromRgba(0xFF00AA00));
    QCOMPARE(host.Text().CurrentFillColor, 0xFF00AA00u);
    QCOMPARE(toolbar.CurrentColor().rgba(), 0xFF3388FFu);
    QCOMPARE(toolbar.ColorOptions()->ColorPreview()->Background().color().rgba(), 0xFF00AA00u);
    QCOMPARE(parts.size(), 0);
    QCOMPARE(parameters.size(), 0);
    // Back on the text itself, the preview shows the shared colour.
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnTargetBackgroundText"_qs))->click();
    QCOMPARE(toolbar.ColorOptions()->ColorPreview()->Background().color().rgba(), 0xFF3388FFu);
}

void tst_AnnotationToolbar::brushToolTips()
{
    AnnotationToolbar toolbar;
    QWidget* advanced = toolbar.FindNamedControl(u"BtnBrushAdvanced"_qs);
    auto* taper = static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushTaper"_qs));
    auto* smoothing = static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushSmoothing"_qs));
    auto* minWidth = static_cast<Slider*>(toolbar.FindNamedControl(u"SliderBrushMinWidth"_qs));
    QCOMPARE(advanced->toolTip(), u"笔迹：速度笔锋 / 强度 35 / 平滑 40"_qs);
    smoothing->SetValue(62);
    QCOMPARE(advanced->toolTip(), u"笔迹：速度笔锋 / 强度 35 / 平滑 62"_qs);
    minWidth->SetValue(70);
    QCOMPARE(advanced->toolTip(), u"笔迹：速度笔锋 / 强度 35 / 平滑 62"_qs);
    QCOMPARE(static_cast<TextBlock*>(toolbar.FindNamedControl(u"TxtBrushMinWidth"_qs))->text(), u"70"_qs);
    taper->SetValue(0);
    QCOMPARE(advanced->toolTip(), u"笔迹：等宽（笔锋关闭）"_qs);
    static_cast<StyledButton*>(toolbar.FindNamedControl(u"BtnBrushDashItem"_qs))->click();
    QCOMPARE(toolbar.BrushLineStyle(), AnnotationLineStyle::DashLarge);
    QCOMPARE(toolbar.FindNamedControl(u"BtnBrushLineStyle"_qs)->toolTip(), u"画笔线型：虚线"_qs);
    QCOMPARE(static_cast<StyledPath*>(toolbar.FindNamedControl(u"BrushLineStylePreview"_qs))->DashPattern(),
             (QList<qreal>{2, 2}));
}

void tst_AnnotationToolbar::reflowNumbers_data()
{
    QTest::addColumn<double>("options");
    QTest::addColumn<double>("icons");
    QTest::addColumn<double>("tool");
    QTest::addColumn<double>("iconShift");
    QTest::addColumn<double>("optionsLeft");
    QTest::addColumn<double>("arrowLeft");
    QTest::newRow("tool at 380") << 300.0 << 400.0 << 380.0 << 0.0 << 100.0 << 373.0;
    QTest::newRow("tool at 50") << 300.0 << 400.0 << 50.0 << 0.0 << 0.0 << 43.0;
    QTest::newRow("wider options") << 500.0 << 400.0 << 200.0 << 100.0 << 0.0 << 293.0;
    QTest::newRow("narrow options") << 10.0 << 400.0 << 200.0 << 0.0 << 195.0 << 195.0;
    QTest::newRow("no options") << 0.0 << 400.0 << 200.0 << 0.0 << 0.0 << 193.0;
}

void tst_AnnotationToolbar::reflowNumbers()
{
    QFETCH(double, options);
    QFETCH(double, icons);
    QFETCH(double, tool);
    QFETCH(double, iconShift);
    QFETCH(double, optionsLeft);
    QFETCH(double, arrowLeft);
    const auto placement = AnnotationBarPlacement::Compute(icons, options, tool);
    QCOMPARE(placement.IconShift, iconShift);
    QCOMPARE(placement.OptionsLeft, optionsLeft);
    QCOMPARE(placement.ArrowX - 7, arrowLeft);
}

void tst_AnnotationToolbar::shadowInsetAndEmbedding()
{
    AnnotationToolbar toolbar;
    QSignalSpy layout(&toolbar, &AnnotationToolbar::LayoutChanged);
    toolbar.SetActiveTool(std::nullopt);
    QCOMPARE(layout.size(), 1);
    QCOMPARE(toolbar.ArrowRowHeight(), 0.0);
    QVERIFY(!Shown(toolbar.OptionsArrow()));
    QCOMPARE(toolbar.IconBarLeft(), 0.0);
    toolbar.SetActiveTool(u"brush"_qs);
    QCOMPARE(toolbar.ArrowRowHeight(), 6.0);
    QVERIFY(Shown(toolbar.OptionsArrow()));
    QCOMPARE(toolbar.PrimaryBarRight(), 20 + toolbar.IconBarLeft() + AnnotationToolbar::OwnWidth(toolbar.IconBar()));
    toolbar.SetIsEmbedded(false);
    QCOMPARE(layout.size(), 2);
    toolbar.SetIsEmbedded(true);
    QCOMPARE(layout.size(), 3);
    QCOMPARE(toolbar.ShadowInset(), QMarginsF(0, 0, 0, 0));
    QVERIFY(!Shown(toolbar.IconBar()));
    QVERIFY(!Shown(toolbar.OptionsArrow()));
    QCOMPARE(toolbar.ArrowRowHeight(), 0.0);
    AppSettings settings;
    settings.StickerAnnotationToolbarLayout = u"brush,arrow"_qs;
    toolbar.ApplyCustomLayout(&settings);
    QVERIFY(toolbar.LayoutView() == nullptr);
    toolbar.SetActiveTool(u"arrow"_qs);
    QVERIFY(!Shown(toolbar.OptionsArrow()));
}

void tst_AnnotationToolbar::customLayout()
{
    AnnotationToolbar toolbar;
    AppSettings settings;
    // The default layout leaves the window's own arrangement alone.
    toolbar.ApplyCustomLayout(&settings);
    QVERIFY(toolbar.LayoutView() != nullptr);
    QCOMPARE(toolbar.LayoutView()->LastLayout(), std::nullopt);
    settings.StickerAnnotationToolbarLayout = u"arrow,brush,|,text,rectangle,counter,eraser,clearall,undo"_qs;
    toolbar.ApplyCustomLayout(&settings);
    QLayout* tools = toolbar.ToolsPanel()->layout();
    auto keyAt = [tools](int i) {
        auto* button = qobject_cast<AnnotationToolButton*>(tools->itemAt(i)->widget());
        return button ? button->ToolKey() : u"|"_qs;
    };
    QCOMPARE(keyAt(0), u"arrow"_qs);
    QCOMPARE(keyAt(1), u"brush"_qs);
    QCOMPARE(keyAt(2), u"|"_qs);
    // Mosaic and spotlight are left out: hidden, at the end.
    QCOMPARE(keyAt(tools->count() - 2), u"mosaic"_qs);
    QVERIFY(tools->itemAt(tools->count() - 1)->widget()->isHidden());
    toolbar.SetActiveTool(u"mosaic"_qs);
    QVERIFY(!Shown(toolbar.OptionsArrow()));
    toolbar.SetActiveTool(u"brush"_qs);
    QVERIFY(Shown(toolbar.OptionsArrow()));
    // A group: the head is its first member; selecting another member shows it.
    settings.StickerAnnotationToolbarLayout = u"[brush+arrow],text,rectangle,counter,eraser,clearall,undo"_qs;
    toolbar.ApplyCustomLayout(&settings);
    ToolbarLayoutView* view = toolbar.LayoutView();
    QCOMPARE(view->Groups().size(), 1u);
    QCOMPARE(view->Groups()[0]->Head, u"brush"_qs);
    QCOMPARE(view->Anchor(u"arrow"_qs), view->Groups()[0]->Panel);
    // With groups in force, no reflow runs before the toolbar has a window.
    QSignalSpy layoutChanged(&toolbar, &AnnotationToolbar::LayoutChanged);
    toolbar.SetActiveTool(u"arrow"_qs);
    QCOMPARE(layoutChanged.size(), 0);
    QCOMPARE(view->Groups()[0]->Head, u"arrow"_qs);
    QVERIFY(StyleClasses::Has(view->Groups()[0]->HeadPanel->findChild<AnnotationToolButton*>(), u"active"_qs));
    toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    QVERIFY(layoutChanged.size() >= 1);
    // The arrow points at the group that holds the tool.
    const double groupCentre = 9 + view->Groups()[0]->Panel->x() + view->Groups()[0]->Panel->width() / 2.0;
    QCOMPARE(toolbar.ActiveToolCenterX(), groupCentre);
    // Back to the default layout rearranges the bar again.
    settings.StickerAnnotationToolbarLayout.clear();
    toolbar.ApplyCustomLayout(&settings);
    QCOMPARE(view->Groups().size(), 0u);
    QCOMPARE(keyAt(0), u"mosaic"_qs);
    QCOMPARE(keyAt(3), u"brush"_qs);
}

QTEST_MAIN(tst_AnnotationToolbar)
#include "tst_AnnotationToolbar.moc"
