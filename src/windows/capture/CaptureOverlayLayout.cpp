#include "windows/capture/CaptureOverlayLayout.h"

#include "controls/CaptureSelectionToolbar.h"
#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/annotations/AnnotationColorControl.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/ArrowHeadSwatch.h"
#include "controls/annotations/BlurIntensityControl.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterPill.h"
#include "controls/annotations/PillParts.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/SpotlightRadiusPill.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "controls/annotations/ToolOptionParts.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ToolbarStyleSheet.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "windows/capture/CanvasPopup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Ostrane::Windows {

using namespace Controls;
using Themes::StyleRule;
using Themes::StyleValue;

namespace {

const QString Transparent = QStringLiteral("#00FFFFFF");

template<class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QHBoxLayout* Row(QWidget* panel, int spacing = 0)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->setAlignment(Qt::AlignVCenter);
    return row;
}

QWidget* Panel(const char* name, int spacing = 0)
{
    auto* panel = Named(new QWidget, name);
    Row(panel, spacing);
    panel->hide();
    return panel;
}

void Add(QWidget* panel, QWidget* child)
{
    static_cast<QBoxLayout*>(panel->layout())->addWidget(child, 0, Qt::AlignVCenter);
}

StyledButton* IconButton(const char* name, const QString& toolTip, StyledPath* icon)
{
    auto* button = Named(ToolOptionParts::ModeButton(toolTip, icon), name);
    return button;
}

StyledPath* StrokeIcon(const QString& markup)
{
    auto* icon = new StyledPath;
    icon->SetData(markup);
    StyleClasses::Set(icon, QStringLiteral("icon"));
    return icon;
}

StyledPath* FilledIcon(const QString& markup, double size)
{
    StyledPath* icon = ToolOptionParts::FilledIcon(markup);
    icon->SetBoxSize(size, size);
    return icon;
}

// The catalogue's icon of a capture button: a filled glyph on a 16-unit box
// scaled by the entry, or an outline in the bar's stroke style.
StyledPath* CatalogueIcon(const char* id)
{
    const Core::ToolbarButtonInfo* button = Core::ToolbarRegistry::Find(QString::fromLatin1(id));
    Q_ASSERT(button != nullptr);
    return button->FilledIcon ? FilledIcon(button->Icon, 16 * button->IconScale) : StrokeIcon(button->Icon);
}

AnnotationToolButton* ToolButton(const char* name, const QString& key, const QString& toolTip)
{
    auto* button = Named(new AnnotationToolButton, name);
    button->SetToolKey(key);
    button->setToolTip(toolTip);
    return button;
}

// A line preview of a line style: from (2, 10) to (32, 10) in a 46 by 20 box.
StyledPath* LinePreview(const char* name, double x1, double x2, double y, double width, double height)
{
    auto* line = Named(new StyledPath, name);
    QPainterPath path;
    path.moveTo(x1, y);
    path.lineTo(x2, y);
    line->SetPath(path);
    line->SetStrokeResource(QStringLiteral("OztIconBrush"));
    line->SetBoxSize(width, height);
    return line;
}

TextBlock* Text(const QString& text, double size = 12, int weight = 400)
{
    auto* block = new TextBlock(text);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    return block;
}

// A labelled slider row: 28 high, label column, the slider, the value.
QWidget* SliderRow(const QString& label, Slider* slider, TextBlock* value, int labelWidth, int valueWidth)
{
    auto* row = new QWidget;
    row->setFixedHeight(28);
    auto* layout = Row(row, 0);
    TextBlock* caption = ToolOptionParts::Label(label);
    caption->setFixedWidth(labelWidth);
    layout->addWidget(caption);
    slider->setMinimumWidth(0);
    slider->setMaximumWidth(QWIDGETSIZE_MAX);
    layout->addWidget(slider, 1);
    value->setFixedWidth(valueWidth);
    layout->addWidget(value);
    return row;
}

Slider* NamedSlider(const char* name, double minimum, double maximum, double value)
{
    return Named(ToolOptionParts::CompactSlider(minimum, maximum, value), name);
}

TextBlock* ValueText(const char* name, const QString& text)
{
    return Named(ToolOptionParts::ValueText(text), name);
}

ContinuousBorder* Menu(QWidget* canvas, const char* name, const QMarginsF& padding, QWidget* content)
{
    auto* menu = Named(new ContinuousBorder(canvas), name);
    menu->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    menu->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    menu->SetBorderThickness(1);
    menu->SetCornerRadiusResource(QStringLiteral("OztRadiusToolPanel"));
    menu->SetBoxShadow({BoxShadow{0, 4, 14, 0, QColor::fromRgba(0x22000000)}});
    menu->SetPadding(padding);
    Themes::ToolbarStyleSheet::IncludeInto(menu);
    menu->SetChild(content);
    menu->hide();
    return menu;
}

StyledButton* Segment(const char* name, const QString& text, const QString& tag)
{
    auto* button = Named(new StyledButton, name);
    StyleClasses::Set(button, QStringLiteral("textSegment"));
    button->SetContent(Text(text));
    button->setProperty("Tag", tag);
    return button;
}

StyledCheckBox* ToolCheck(const char* name, const QString& text)
{
    auto* check = Named(new StyledCheckBox(text), name);
    StyleClasses::Set(check, QStringLiteral("toolCheck"));
    check->setFocusPolicy(Qt::NoFocus);
    return check;
}

StyleRule TextRule(const QString& cls, double size, int weight, const QString& foreground)
{
    StyleRule rule;
    rule.TypeKey = QStringLiteral("TextBlock");
    rule.Classes = {cls};
    rule.Setters.append({QStringLiteral("FontSize"), StyleValue::Of(size)});
    rule.Setters.append({QStringLiteral("FontWeight"), StyleValue::Of(weight)});
    rule.Setters.append({QStringLiteral("Foreground"), foreground.startsWith(u'#') ? StyleValue::Of(QColor(foreground))
                                                                                   : StyleValue::Resource(foreground)});
    return rule;
}

} // namespace

QWidget* CaptureOverlayLayout::Divider(const QString& name, int height)
{
    auto* holder = new QWidget;
    holder->setObjectName(name);
    holder->setFixedSize(9, height);
    auto* line = new ContinuousBorder(holder);
    line->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    line->setGeometry(4, 0, 1, height);
    return holder;
}

void CaptureOverlayLayout::BuildWindowStyles(QWidget* window)
{
    // Menus opened anywhere in the overlay take the workspace menu look.
    Themes::WorkspaceMenus::IncludeInto(window);
    QList<StyleRule> rules;
    rules.append(TextRule(QStringLiteral("pillLabel"), 12, 400, QStringLiteral("OztTextSecondaryBrush")));
    rules.append(TextRule(QStringLiteral("pillValue"), 12, 600, QStringLiteral("OztTextPrimaryBrush")));
    rules.append(TextRule(QStringLiteral("pillDot"), 12, 400, QStringLiteral("OztSeparatorBrush")));
    rules.append(TextRule(QStringLiteral("fineStep2"), 13, 600, QStringLiteral("#5CFFFFFF")));
    rules.append(TextRule(QStringLiteral("fineStep1"), 16, 600, QStringLiteral("#99FFFFFF")));
    rules.append(TextRule(QStringLiteral("fineCurrent"), 24, 600, QStringLiteral("OztAccentBrush")));
    // Transparent, not empty: the whole group takes the pointer.
    rules.append(StyleRule::Of(u"Border.pillGroup",
                               {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0x00FFFFFF)))},
                                {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::SizeHorCursor))}}));
    const StyleValue fade = StyleValue::Of(QVariantMap{{QStringLiteral("Opacity"), 150}});
    rules.append(StyleRule::Of(u"StackPanel.pillContent > TextBlock, StackPanel.pillContent > Border, "
                               u"StackPanel.pillContent > CheckBox",
                               {{QStringLiteral("Transitions"), fade}}));
    rules.append(StyleRule::Of(
        u"Border.pillChip",
        {{QStringLiteral("Background"), StyleValue::Resource(QStringLiteral("OztSelectionToolbarHoverBrush"))},
         {QStringLiteral("Opacity"), StyleValue::Of(0.0)},
         {QStringLiteral("Transitions"), StyleValue::Of(QVariantMap{{QStringLiteral("Opacity"), 120}})}}));
    rules.append(StyleRule::Of(u"Border.pillGroup:pointerover Border.pillChip",
                               {{QStringLiteral("Opacity"), StyleValue::Of(1.0)}}));
    rules.append(StyleRule::Of(u"StackPanel.pillContent.fineDim > TextBlock, StackPanel.pillContent.fineDim > Border, "
                               u"StackPanel.pillContent.fineDim > CheckBox",
                               {{QStringLiteral("Opacity"), StyleValue::Of(0.12)}}));
    rules.append(StyleRule::Of(u"StackPanel.pillContent.fineDim > Border.pillGroup.active",
                               {{QStringLiteral("Opacity"), StyleValue::Of(1.0)}}));
    // The fine layer stands in for the held group's own parts.
    rules.append(StyleRule::Of(u"Border.pillGroup.active Border.pillChip, Border.pillGroup.active TextBlock.pillLabel, "
                               u"Border.pillGroup.active TextBlock.pillValue, Border.pillGroup.active Button.swatch",
                               {{QStringLiteral("Opacity"), StyleValue::Of(0.0)}}));
    // The record button stays pressed-looking while recording mode is on.
    for (const QStringList& states :
         {QStringList{}, QStringList{QStringLiteral("pointerover")}, QStringList{QStringLiteral("pressed")}}) {
        StyleRule rec;
        rec.TypeKey = QStringLiteral("Button");
        rec.Classes = {QStringLiteral("toolIcon"), QStringLiteral("recOn")};
        rec.States = states;
        rec.Setters.append(
            {QStringLiteral("Background"), StyleValue::Resource(QStringLiteral("OztButtonPressedBrush"))});
        rules.append(rec);
    }
    Themes::ThemeStyles::Of(window).Add(rules);
}

void CaptureOverlayLayout::BuildCanvasChildren(QWidget* canvas, CaptureOverlayElements& e)
{
    e.OverlayCanvas = canvas;
    e.SelectionModeBar = Named(new CaptureSelectionToolbar(canvas), "SelectionModeBar");
    e.SelectionModeBar->hide();
    e.AutoMosaicScanOverlay = Named(new ContinuousBorder(canvas), "AutoMosaicScanOverlay");
    e.AutoMosaicScanOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    e.AutoMosaicScanFill = Named(new ContinuousBorder(e.AutoMosaicScanOverlay), "AutoMosaicScanFill");
    e.AutoMosaicScanFill->SetBackground(QColor::fromRgba(0x321E90FF));
    e.AutoMosaicScanOverlay->hide();
    BuildInfoPill(canvas, e);
    BuildValueFineLayer(canvas, e);
    e.SpotlightRadiusPillHost = Named(new SpotlightRadiusPill(canvas), "SpotlightRadiusPillHost");
    e.SpotlightRadiusPillHost->hide();
    e.CounterPillHost = Named(new CounterPill(canvas), "CounterPillHost");
    e.CounterPillHost->hide();
    BuildActionBar(canvas, e);
    BuildGroupBar(canvas, e);
    BuildToolOptionsBar(canvas, e);
    BuildTextPopups(canvas, e);
    BuildOverlayArrows(canvas, e);
    BuildBrushMenus(canvas, e);
    BuildMagnifier(canvas, e);
}

void CaptureOverlayLayout::BuildInfoPill(QWidget* canvas, CaptureOverlayElements& e)
{
    e.InfoPill = Named(new ContinuousBorder(canvas), "InfoPill");
    e.InfoPill->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    e.InfoPill->SetBackgroundResource(QStringLiteral("OztSelectionToolbarGlassBrush"));
    e.InfoPill->SetBorderBrushResource(QStringLiteral("OztSelectionToolbarGlassBorderBrush"));
    e.InfoPill->SetBorderThickness(1);
    e.InfoPill->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    e.InfoPill->SetPadding(QMarginsF(8, 3, 8, 3));
    e.InfoPill->setFixedHeight(30);

    auto* scope = new QWidget;
    Themes::ThemeResolver::SetRequestedVariant(scope, Themes::ThemeVariant::Dark);
    Themes::ToolbarStyleSheet::IncludeInto(scope);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    // Dims everything but the adjusted group while a value is fine-tuned.
    auto* content = Named(new PillContentPanel(6), "PillContent");
    e.PillContent = content;
    QHBoxLayout* row = content->Row();
    row->setAlignment(Qt::AlignVCenter);
    scopeLayout->addWidget(e.PillContent);

    const auto pillText = [](const QString& text, const QString& cls) { return PillParts::Text(text, cls); };
    e.TxtSelectionSize = Named(pillText(QString(), QStringLiteral("pillValue")), "TxtSelectionSize");
    e.TxtSelectionSize->setMinimumWidth(16);
    e.TxtSelectionSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(e.TxtSelectionSize);
    auto* sep = new ContinuousBorder;
    sep->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    sep->setFixedSize(1, 14);
    row->addWidget(sep, 0, Qt::AlignVCenter);

    const QString fineTip = QStringLiteral("按住数值左右拖动微调（滚轮 ±1）");
    const auto groupOf = [&](const char* name, const QList<QWidget*>& children) {
        return PillParts::ValueGroup(QString::fromLatin1(name), children, fineTip);
    };
    e.TxtCaptureRadius = Named(pillText(QStringLiteral("0"), QStringLiteral("pillValue")), "TxtCaptureRadius");
    e.GroupRadius =
        groupOf("GroupRadius", {pillText(QStringLiteral("圆角"), QStringLiteral("pillLabel")), e.TxtCaptureRadius});
    row->addWidget(e.GroupRadius);
    row->addWidget(pillText(QStringLiteral("·"), QStringLiteral("pillDot")));

    e.BtnStrokeColor = Named(new StyledButton, "BtnStrokeColor");
    StyleClasses::Set(e.BtnStrokeColor, QStringLiteral("swatch"));
    e.BtnStrokeColor->setToolTip(QStringLiteral("描边颜色（点击取色）"));
    e.BtnStrokeColor->setFixedHeight(20);
    e.StrokeColorSwatch = Named(new ContinuousBorder, "StrokeColorSwatch");
    e.StrokeColorSwatch->setFixedSize(16, 16);
    e.StrokeColorSwatch->SetBackground(QColor::fromRgba(0xFF4219F2));
    e.StrokeColorSwatch->SetBorderBrush(QColor::fromRgba(0x73FFFFFF));
    e.StrokeColorSwatch->SetBorderThickness(1);
    e.BtnStrokeColor->SetContent(e.StrokeColorSwatch);
    e.TxtCaptureStroke = Named(pillText(QStringLiteral("0"), QStringLiteral("pillValue")), "TxtCaptureStroke");
    e.GroupStroke =
        groupOf("GroupStroke",
                {e.BtnStrokeColor, pillText(QStringLiteral("描边"), QStringLiteral("pillLabel")), e.TxtCaptureStroke});
    row->addWidget(e.GroupStroke);
    row->addWidget(pillText(QStringLiteral("·"), QStringLiteral("pillDot")));

    e.ChkCaptureShadow = ToolCheck("ChkCaptureShadow", QStringLiteral("阴影 关"));
    StyleClasses::Set(e.ChkCaptureShadow, QStringLiteral("overlayPill"));
    row->addWidget(e.ChkCaptureShadow);

    e.InfoPill->SetChild(scope);
    e.InfoPill->hide();
    // The parts were built before they joined the window and its styles.
    StyleClasses::RestyleDescendants(e.InfoPill);
}

void CaptureOverlayLayout::BuildValueFineLayer(QWidget* canvas, CaptureOverlayElements& e)
{
    e.ValueFineLayer = Named(new QWidget(canvas), "ValueFineLayer");
    e.ValueFineLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    const std::pair<const char*, const char*> steps[] = {{"FineM2", "fineStep2"},
                                                         {"FineM1", "fineStep1"},
                                                         {"FineCur", "fineCurrent"},
                                                         {"FineP1", "fineStep1"},
                                                         {"FineP2", "fineStep2"}};
    for (const auto& [name, cls] : steps) {
        TextBlock* step = Named(new TextBlock(QString(), e.ValueFineLayer), name);
        StyleClasses::Set(step, QLatin1String(cls));
        e.FineSteps.append(step);
    }
    e.FineSteps[2]->setText(QStringLiteral("0"));
    e.ValueFineLayer->hide();
}

ContinuousBorder* CaptureOverlayLayout::BuildBar(QWidget* canvas, const QString& name, const QString& shadowColor,
                                                 QWidget* content)
{
    auto* outer = new ContinuousBorder(canvas);
    outer->setObjectName(name);
    outer->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    outer->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    outer->SetPadding(QMarginsF(1, 1, 1, 1));
    outer->SetBoxShadow({BoxShadow{0, 5, 20, 0, QColor::fromRgba(shadowColor.mid(1).toUInt(nullptr, 16))}});
    Themes::ToolbarStyleSheet::IncludeInto(outer);
    auto* inner = new ContinuousBorder;
    inner->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);
    inner->SetChild(content);
    outer->SetChild(inner);
    outer->hide();
    return outer;
}

void CaptureOverlayLayout::BuildActionBar(QWidget* canvas, CaptureOverlayElements& e)
{
    e.ToolbarItemsPanel = Named(new QWidget, "ToolbarItemsPanel");
    QHBoxLayout* row = Row(e.ToolbarItemsPanel);

    e.BtnAiVision = IconButton("BtnAiVision", QStringLiteral("AI 识图（智能视觉分析）"), CatalogueIcon("aivision"));
    e.ToolbarSep1 = Divider(QStringLiteral("ToolbarSep1"));
    e.BtnMosaic = ToolButton("BtnMosaic", QStringLiteral("mosaic"), QStringLiteral("马赛克"));
    e.BtnSpotlight = ToolButton("BtnSpotlight", QStringLiteral("spotlight"), QStringLiteral("聚光灯"));
    e.BtnLongScroll = IconButton("BtnLongScroll", QStringLiteral("长截图"), CatalogueIcon("longscroll"));
    StyledPath* recordIcon = CatalogueIcon("record");
    StyleClasses::Set(recordIcon, QStringLiteral("icon"));
    StyleClasses::Set(recordIcon, QStringLiteral("iconFill"));
    e.BtnRecord = IconButton("BtnRecord", QStringLiteral("录屏"), recordIcon);
    e.IconOcr = Named(CatalogueIcon("ocr"), "IconOcr");
    e.BtnOcr = IconButton("BtnOcr", QStringLiteral("文字识别（OCR）"), e.IconOcr);
    e.BtnTranslate = IconButton("BtnTranslate", QStringLiteral("翻译"), CatalogueIcon("translate"));
    e.BtnMatting = IconButton("BtnMatting", QStringLiteral("智能抠图"), CatalogueIcon("matting"));
    e.ToolbarSep2 = Divider(QStringLiteral("ToolbarSep2"));
    e.BtnBrush = ToolButton("BtnBrush", QStringLiteral("brush"), QStringLiteral("画笔"));
    e.BtnArrow = ToolButton("BtnArrow", QStringLiteral("arrow"), QStringLiteral("箭头"));
    e.BtnText = ToolButton("BtnText", QStringLiteral("text"), QStringLiteral("文本"));
    e.BtnRectangle = ToolButton("BtnRectangle", QStringLiteral("rectangle"), QStringLiteral("形状"));
    e.BtnCounter = ToolButton("BtnCounter", QStringLiteral("counter"), QStringLiteral("序号"));
    e.BtnWatermark = ToolButton("BtnWatermark", QStringLiteral("watermark"), QStringLiteral("水印（再点一次关闭）"));
    e.BtnEraser = ToolButton("BtnEraser", QStringLiteral("eraser"), QStringLiteral("橡皮擦：局部擦除标注"));
    e.BtnUndo = ToolButton("BtnUndo", QStringLiteral("undo"), QStringLiteral("撤销"));
    e.BtnUndo->setEnabled(false);
    e.ToolbarSep3 = Divider(QStringLiteral("ToolbarSep3"));
    e.BtnSticker = IconButton("BtnSticker", QStringLiteral("贴图"), CatalogueIcon("sticker"));
    e.BtnQuickSave = IconButton("BtnQuickSave", QStringLiteral("快速保存"), CatalogueIcon("quicksave"));
    e.BtnSaveAs = IconButton("BtnSaveAs", QStringLiteral("另存为"), CatalogueIcon("saveas"));
    StyledPath* cancel = CatalogueIcon("cancel");
    cancel->SetStrokeResource(QString());
    e.BtnCancel = IconButton("BtnCancel", QStringLiteral("取消"), cancel);
    e.BtnConfirm = IconButton("BtnConfirm", QStringLiteral("完成/保存"), CatalogueIcon("confirm"));
    for (QWidget* child : std::initializer_list<QWidget*>{
             e.BtnAiVision, e.ToolbarSep1,  e.BtnMosaic,    e.BtnSpotlight, e.BtnLongScroll, e.BtnRecord,
             e.BtnOcr,      e.BtnTranslate, e.BtnMatting,   e.ToolbarSep2,  e.BtnBrush,      e.BtnArrow,
             e.BtnText,     e.BtnRectangle, e.BtnCounter,   e.BtnWatermark, e.BtnEraser,     e.BtnUndo,
             e.ToolbarSep3, e.BtnSticker,   e.BtnQuickSave, e.BtnSaveAs,    e.BtnCancel,     e.BtnConfirm})
        row->addWidget(child, 0, Qt::AlignVCenter);
    e.ActionBar = BuildBar(canvas, QStringLiteral("ActionBar"), QStringLiteral("#33000000"), e.ToolbarItemsPanel);
}

void CaptureOverlayLayout::BuildGroupBar(QWidget* canvas, CaptureOverlayElements& e)
{
    auto* content = new QWidget;
    QHBoxLayout* row = Row(content);
    e.GroupItemsPanel = Named(new QWidget, "GroupItemsPanel");
    Row(e.GroupItemsPanel);
    e.GroupBarSep = Divider(QStringLiteral("GroupBarSep"));
    e.BtnGroupSettings = IconButton(
        "BtnGroupSettings", QStringLiteral("工具栏与样式 (设置)"),
        FilledIcon(
            QStringLiteral("M12,8A4,4 0 0,1 16,12A4,4 0 0,1 12,16A4,4 0 0,1 8,12A4,4 0 0,1 12,8M12,10A2,2 0 0,0 "
                           "10,12A2,2 0 0,0 12,14A2,2 0 0,0 14,12A2,2 0 0,0 12,10M10,22L9.6,19.4C9,19.2 8.4,18.9 "
                           "7.9,18.5L5.4,19.5L3.4,16L5.5,14.4C5.4,13.9 5.4,13.5 5.4,13L5.4,11L3.4,9.6L5.4,6.1L7.9,"
                           "7.1C8.4,6.7 9,6.4 9.6,6.2L10,3.6H14L14.4,6.2C15,6.4 15.6,6.7 16.1,7.1L18.6,6.1L20.6,"
                           "9.6L18.6,11.1C18.6,11.6 18.6,12.4 18.6,12.9L20.6,14.4L18.6,17.9L16.1,16.9C15.6,17.3 "
                           "15,17.6 14.4,17.8L14,20.4H10Z"),
            16));
    row->addWidget(e.GroupItemsPanel, 0, Qt::AlignVCenter);
    row->addWidget(e.GroupBarSep, 0, Qt::AlignVCenter);
    row->addWidget(e.BtnGroupSettings, 0, Qt::AlignVCenter);
    e.GroupBar = BuildBar(canvas, QStringLiteral("GroupBar"), QStringLiteral("#33000000"), content);
}

void CaptureOverlayLayout::BuildToolOptionsBar(QWidget* canvas, CaptureOverlayElements& e)
{
    const QString chevron = QStringLiteral("M0,2 L4,6 L8,2");
    const auto withChevron = [&](StyledButton* button, QWidget* preview) {
        auto* box = new QWidget;
        QHBoxLayout* row = Row(box, 4);
        row->addWidget(preview, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addWidget(ToolOptionParts::Chevron(), 0, Qt::AlignVCenter | Qt::AlignRight);
        button->SetContent(box);
    };
    const auto toolButton = [](const char* name, const QString& toolTip, int width) {
        auto* button = Named(new StyledButton, name);
        StyleClasses::Set(button, QStringLiteral("tool"));
        button->setToolTip(toolTip);
        button->setFixedWidth(width);
        return button;
    };

    e.BrushOptionsPanel = Panel("BrushOptionsPanel");
    e.BtnBrushLineStyle = toolButton("BtnBrushLineStyle", QStringLiteral("画笔线型"), 62);
    e.BrushLineStylePreview = LinePreview("BrushLineStylePreview", 2, 32, 10, 34, 20);
    withChevron(e.BtnBrushLineStyle, e.BrushLineStylePreview);
    e.BrushOpacityOptions = Named(new BrushOpacityControl, "BrushOpacityOptions");
    e.BtnBrushAdvanced =
        IconButton("BtnBrushAdvanced", QStringLiteral("笔迹（笔锋与平滑）"),
                   FilledIcon(QStringLiteral("M20.7,7C21.1,6.6 21.1,6 20.7,5.6L18.4,3.3C18,2.9 17.4,2.9 "
                                             "17,3.3L15.2,5.1L18.9,8.8M3,17.2V21H6.8L17.8,9.9L14.1,"
                                             "6.2L3,17.2Z"),
                              16));
    for (QWidget* child : {static_cast<QWidget*>(e.BtnBrushLineStyle), ToolOptionParts::Separator(),
                           static_cast<QWidget*>(e.BrushOpacityOptions), ToolOptionParts::Separator(),
                           static_cast<QWidget*>(e.BtnBrushAdvanced)})
        Add(e.BrushOptionsPanel, child);

    e.ArrowOptionsPanel = Panel("ArrowOptionsPanel");
    e.BtnArrowStyle = Named(new StyledButton, "BtnArrowStyle");
    StyleClasses::Set(e.BtnArrowStyle, QStringLiteral("tool"));
    e.BtnArrowStyle->setToolTip(QStringLiteral("箭头样式"));
    e.BtnArrowStyle->SetMinWidth(62);
    e.ArrowStyleSwatch = Named(new ArrowHeadSwatch, "ArrowStyleSwatch");
    e.ArrowStyleSwatch->setFixedSize(40, 16);
    e.ArrowStyleSwatch->SetDoubleHead(true);
    withChevron(e.BtnArrowStyle, e.ArrowStyleSwatch);
    Add(e.ArrowOptionsPanel, e.BtnArrowStyle);

    e.RectangleOptionsPanel = Panel("RectangleOptionsPanel");
    e.ShapeKindPreview = Named(StrokeIcon(QStringLiteral("M7,4 H17 A3,3 0 0 1 20,7 V17 A3,3 0 0 1 17,20 H7 A3,3 0 0 1 "
                                                         "4,17 V7 A3,3 0 0 1 7,4 Z")),
                               "ShapeKindPreview");
    e.ShapeKindPreview->SetBoxSize(14, 14);
    e.BtnShapeKind = IconButton("BtnShapeKind", QStringLiteral("切换形状：矩形/圆形"), e.ShapeKindPreview);
    e.BtnShapeLineStyle = toolButton("BtnShapeLineStyle", QStringLiteral("切换形状线型"), 62);
    e.ShapeLineStylePreview = LinePreview("ShapeLineStylePreview", 2, 32, 10, 34, 20);
    withChevron(e.BtnShapeLineStyle, e.ShapeLineStylePreview);
    e.ShapeFillOptions = Named(new ShapeFillControl, "ShapeFillOptions");
    for (QWidget* child : {static_cast<QWidget*>(e.BtnShapeKind), static_cast<QWidget*>(e.BtnShapeLineStyle),
                           ToolOptionParts::Separator(), static_cast<QWidget*>(e.ShapeFillOptions)})
        Add(e.RectangleOptionsPanel, child);

    e.MosaicOptionsPanel = Panel("MosaicOptionsPanel");
    const auto textButton = [](const char* name, const QString& toolTip, TextBlock* text) {
        auto* button = Named(new StyledButton, name);
        StyleClasses::Set(button, QStringLiteral("tool"));
        button->setToolTip(toolTip);
        button->SetMinWidth(46);
        button->SetContent(text);
        return button;
    };
    e.BtnMosaicManual =
        textButton("BtnMosaicManual", QStringLiteral("手动框选马赛克/模糊"), Text(QStringLiteral("手动"), 13));
    e.TxtMosaicAuto = Named(Text(QStringLiteral("自动"), 13), "TxtMosaicAuto");
    e.BtnMosaicAuto = textButton("BtnMosaicAuto", QStringLiteral("自动识别文字区域"), e.TxtMosaicAuto);
    e.BlurIntensityOptions = Named(new BlurIntensityControl, "BlurIntensityOptions");
    for (QWidget* child : {static_cast<QWidget*>(e.BtnMosaicManual), static_cast<QWidget*>(e.BtnMosaicAuto),
                           ToolOptionParts::Separator(), static_cast<QWidget*>(e.BlurIntensityOptions)})
        Add(e.MosaicOptionsPanel, child);

    e.SpotlightOptionsPanel = Panel("SpotlightOptionsPanel");
    e.SharedSpotlightOptions = Named(new SpotlightOptionsControl, "SharedSpotlightOptions");
    Add(e.SpotlightOptionsPanel, e.SharedSpotlightOptions);

    const auto hostPanel = [](const char* panelName, const char* hostName, QWidget*& host, int height) {
        QWidget* panel = Panel(panelName);
        if (height > 0)
            panel->setFixedHeight(height);
        host = Named(new QWidget, hostName);
        auto* layout = new QHBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        Add(panel, host);
        return panel;
    };
    e.CounterOptionsPanel = hostPanel("CounterOptionsPanel", "CounterOptionsHost", e.CounterOptionsHost, 28);
    e.WatermarkOptionsPanel = hostPanel("WatermarkOptionsPanel", "WatermarkOptionsHost", e.WatermarkOptionsHost, 28);
    e.RecordOptionsPanel = hostPanel("RecordOptionsPanel", "RecordOptionsHost", e.RecordOptionsHost, 0);

    e.TextToolsPanel = Panel("TextToolsPanel", 3);
    e.TextSizeHost = Named(new QWidget, "TextSizeHost");
    auto* sizeBorder = new ContinuousBorder(e.TextSizeHost);
    sizeBorder->setFixedSize(72, 28);
    sizeBorder->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    sizeBorder->SetBorderThickness(1);
    sizeBorder->SetCornerRadiusResource(QStringLiteral("OztRadiusToolButton"));
    auto* sizeRow = new QWidget;
    QHBoxLayout* sizeLayout = Row(sizeRow);
    sizeLayout->setAlignment(Qt::AlignCenter);
    TextBlock* sizeLabel = Text(QStringLiteral("字号"));
    sizeLabel->setContentsMargins(0, 0, 4, 0);
    sizeLayout->addWidget(sizeLabel);
    e.TextSizeValueText = Named(Text(QStringLiteral("24"), 12, 600), "TextSizeValueText");
    e.TextSizeValueText->setMinimumWidth(32);
    e.TextSizeValueText->setAlignment(Qt::AlignCenter);
    sizeLayout->addWidget(e.TextSizeValueText);
    sizeBorder->SetChild(sizeRow);
    e.TextSizeHost->setFixedSize(72, 28);
    const auto textIcon = [](const char* name, const QString& toolTip, const QString& markup) {
        StyledPath* icon = StrokeIcon(markup);
        icon->SetBoxSize(14, 14);
        auto* button = IconButton(name, toolTip, icon);
        StyleClasses::Set(button, QStringLiteral("outlined"));
        return button;
    };
    e.BtnTextBold = textIcon("BtnTextBold", QStringLiteral("粗体"),
                             QStringLiteral("M7,4 H13 A4,4 0 0 1 17,8 A4,4 0 0 1 13,12 A4,4 0 0 1 17,16 A4,4 0 0 1 "
                                            "13,20 H7 Z M7,12 H13 M10,12 V20 M10,4 V12"));
    e.BtnTextItalic =
        textIcon("BtnTextItalic", QStringLiteral("斜体"), QStringLiteral("M10,4 H16 M8,20 H14 M13,4 L11,20"));
    e.BtnTextStroke = textIcon("BtnTextStroke", QStringLiteral("描边"),
                               QStringLiteral("M5,20 L9,6 A3,3 0 0 1 15,6 L19,20 H16 L15,17 H9 L8,20 H5 Z M12,9 "
                                              "L10.5,14 H13.5 Z"));
    e.BtnTextBackground = textIcon("BtnTextBackground", QStringLiteral("填充背景"),
                                   QStringLiteral("M5,20 L10,6 A2,2 0 0 1 14,6 L19,20 M7.5,14 H16.5"));
    for (QWidget* child : {e.TextSizeHost, Divider(QString()), static_cast<QWidget*>(e.BtnTextBold),
                           static_cast<QWidget*>(e.BtnTextItalic), static_cast<QWidget*>(e.BtnTextStroke),
                           static_cast<QWidget*>(e.BtnTextBackground)})
        Add(e.TextToolsPanel, child);

    e.SepAfterStyle = Divider(QStringLiteral("SepAfterStyle"));
    e.CommonThicknessPanel = Panel("CommonThicknessPanel");
    e.StrokeThicknessOptions = Named(new StrokeThicknessControl, "StrokeThicknessOptions");
    Add(e.CommonThicknessPanel, e.StrokeThicknessOptions);

    e.EraserOptionsPanel = Panel("EraserOptionsPanel", 8);
    e.BtnEraserRectangle =
        ToolButton("BtnEraserRectangle", QStringLiteral("eraserRectangle"), QStringLiteral("矩形擦除"));
    StyleClasses::Set(e.BtnEraserRectangle, QStringLiteral("active"));
    e.BtnEraserBrush = ToolButton("BtnEraserBrush", QStringLiteral("brush"), QStringLiteral("画笔擦除"));
    auto* modes = new QWidget;
    QHBoxLayout* modesRow = Row(modes);
    modesRow->addWidget(e.BtnEraserRectangle);
    modesRow->addWidget(e.BtnEraserBrush);
    e.EraserBrushSizePanel = Panel("EraserBrushSizePanel", 8);
    e.SliderEraserSize = NamedSlider("SliderEraserSize", 8, 96, 28);
    e.SliderEraserSize->setFixedWidth(112);
    e.SliderEraserSize->SetTickFrequency(2);
    e.EraserSizeValue = Named(ToolOptionParts::Label(QStringLiteral("28")), "EraserSizeValue");
    e.EraserSizeValue->setMinimumWidth(24);
    e.EraserSizeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Add(e.EraserBrushSizePanel, ToolOptionParts::Label(QStringLiteral("大小")));
    Add(e.EraserBrushSizePanel, e.SliderEraserSize);
    Add(e.EraserBrushSizePanel, e.EraserSizeValue);
    e.BtnClearAllAnnotations =
        ToolButton("BtnClearAllAnnotations", QStringLiteral("clearall"), QStringLiteral("清除全部标注，可撤销"));
    for (QWidget* child :
         {modes, e.EraserBrushSizePanel, ToolOptionParts::Separator(), static_cast<QWidget*>(e.BtnClearAllAnnotations)})
        Add(e.EraserOptionsPanel, child);

    e.SepAfterSize = Divider(QStringLiteral("SepAfterSize"));
    e.CommonColorPanel = Panel("CommonColorPanel");
    e.SharedColorOptions = Named(new AnnotationColorControl, "SharedColorOptions");
    Add(e.CommonColorPanel, e.SharedColorOptions);
    e.SepBeforeClear = Divider(QStringLiteral("SepBeforeClear"));
    StyledPath* bin = FilledIcon(QStringLiteral("M6,19c0,1.1,0.9,2,2,2h8c1.1,0,2-0.9,2-2V7H6V19z M19,4h-3.5l-1-1h-5l-1,"
                                                "1H5v2h14V4z"),
                                 17);
    e.BtnClearCurrentTool = IconButton("BtnClearCurrentTool", QStringLiteral("清除当前工具标注"), bin);
    for (QWidget* hidden :
         {e.SepAfterStyle, e.SepAfterSize, e.SepBeforeClear, static_cast<QWidget*>(e.BtnClearCurrentTool)})
        hidden->hide();

    auto* content = new QWidget;
    QHBoxLayout* row = Row(content);
    row->setAlignment(Qt::AlignCenter);
    for (QWidget* child :
         {e.BrushOptionsPanel, e.ArrowOptionsPanel, e.RectangleOptionsPanel, e.TextToolsPanel, e.MosaicOptionsPanel,
          e.SpotlightOptionsPanel, e.CounterOptionsPanel, e.WatermarkOptionsPanel, e.RecordOptionsPanel,
          e.SepAfterStyle, e.CommonThicknessPanel, e.EraserOptionsPanel, e.SepAfterSize, e.CommonColorPanel,
          e.SepBeforeClear, static_cast<QWidget*>(e.BtnClearCurrentTool)})
        row->addWidget(child, 0, Qt::AlignVCenter);
    e.ToolOptionsBar = BuildBar(canvas, QStringLiteral("ToolOptionsBar"), QStringLiteral("#26000000"), content);
}

void CaptureOverlayLayout::BuildTextPopups(QWidget* canvas, CaptureOverlayElements& e)
{
    const auto popup = [&](const char* name, int width, QWidget* content, QWidget* target) {
        auto* border = Named(new CanvasPopup(canvas), name);
        border->SetPlacementTarget(target);
        StyleClasses::Set(border, QStringLiteral("textPopupPanel"));
        border->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
        border->SetCornerRadiusResource(QStringLiteral("OztRadiusToolPanel"));
        border->SetBoxShadow({BoxShadow{0, 4, 10, 0, QColor::fromRgba(0x33000000)}});
        border->SetPadding(QMarginsF(8, 7, 8, 7));
        border->setFixedWidth(width);
        Themes::ToolbarStyleSheet::IncludeInto(border);
        border->SetChild(content);
        border->hide();
        return border;
    };
    const auto header = [](QCheckBox* check, StyledButton* first, StyledButton* second) {
        auto* row = new QWidget;
        QHBoxLayout* layout = Row(row);
        layout->addWidget(check, 1);
        auto* segments = new ContinuousBorder;
        StyleClasses::Set(segments, QStringLiteral("segmentedHost"));
        auto* pair = new QWidget;
        QHBoxLayout* pairRow = Row(pair);
        pairRow->addWidget(first);
        pairRow->addWidget(second);
        segments->SetChild(pair);
        layout->addWidget(segments);
        return row;
    };
    const auto column = [](QList<QWidget*> rows) {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        for (QWidget* row : rows)
            layout->addWidget(row);
        return content;
    };

    const auto checkBox = [](const char* name, const QString& text) {
        auto* check = Named(new QCheckBox(text), name);
        check->setFocusPolicy(Qt::NoFocus);
        return check;
    };
    e.ChkStrokeEnable = checkBox("ChkStrokeEnable", QStringLiteral("描边"));
    e.BtnTargetStrokeColor = Segment("BtnTargetStrokeColor", QStringLiteral("描边"), QStringLiteral("2"));
    e.BtnTargetStrokeText = Segment("BtnTargetStrokeText", QStringLiteral("文字"), QStringLiteral("0"));
    e.SliderStrokeSize = NamedSlider("SliderStrokeSize", 0, 30, 4);
    e.TextStrokeSizeValue = ValueText("TextStrokeSizeValue", QStringLiteral("4"));
    e.TextStrokePopup =
        popup("TextStrokePopup", 198,
              column({header(e.ChkStrokeEnable, e.BtnTargetStrokeColor, e.BtnTargetStrokeText),
                      SliderRow(QStringLiteral("大小"), e.SliderStrokeSize, e.TextStrokeSizeValue, 44, 28)}),
              e.BtnTextStroke);

    e.ChkBackgroundEnable = checkBox("ChkBackgroundEnable", QStringLiteral("填充"));
    e.BtnTargetBackgroundColor = Segment("BtnTargetBackgroundColor", QStringLiteral("填充"), QStringLiteral("1"));
    e.BtnTargetBackgroundText = Segment("BtnTargetBackgroundText", QStringLiteral("文字"), QStringLiteral("0"));
    e.SliderFillOpacity = NamedSlider("SliderFillOpacity", 0, 100, 100);
    e.TextFillOpacityValue = ValueText("TextFillOpacityValue", QStringLiteral("100"));
    e.SliderFillCorner = NamedSlider("SliderFillCorner", 0, 50, 4);
    e.TextFillCornerValue = ValueText("TextFillCornerValue", QStringLiteral("4"));
    e.SliderFillPadding = NamedSlider("SliderFillPadding", 0, 30, 4);
    e.TextFillPaddingValue = ValueText("TextFillPaddingValue", QStringLiteral("4"));
    e.TextBackgroundPopup =
        popup("TextBackgroundPopup", 210,
              column({header(e.ChkBackgroundEnable, e.BtnTargetBackgroundColor, e.BtnTargetBackgroundText),
                      SliderRow(QStringLiteral("透明"), e.SliderFillOpacity, e.TextFillOpacityValue, 48, 30),
                      SliderRow(QStringLiteral("圆角"), e.SliderFillCorner, e.TextFillCornerValue, 48, 30),
                      SliderRow(QStringLiteral("边距"), e.SliderFillPadding, e.TextFillPaddingValue, 48, 30)}),
              e.BtnTextBackground);
}

void CaptureOverlayLayout::BuildBrushMenus(QWidget* canvas, CaptureOverlayElements& e)
{
    const auto item = [](const char* name, bool dashed) {
        auto* button = Named(new StyledButton, name);
        StyleClasses::Set(button, QStringLiteral("tool"));
        button->setFixedHeight(30);
        StyledPath* line = LinePreview("", 4, 62, 11, 66, 22);
        line->setObjectName(QString());
        if (dashed)
            line->setProperty("DashPattern", QVariant::fromValue(QList<qreal>{3, 2}));
        button->SetContent(line);
        return button;
    };
    auto* styles = new QWidget;
    styles->setMinimumWidth(72);
    auto* stylesColumn = new QVBoxLayout(styles);
    stylesColumn->setContentsMargins(0, 0, 0, 0);
    e.BtnBrushSolidItem = item("BtnBrushSolidItem", false);
    e.BtnBrushDashItem = item("BtnBrushDashItem", true);
    stylesColumn->addWidget(e.BtnBrushSolidItem);
    stylesColumn->addWidget(e.BtnBrushDashItem);
    e.BrushLineStyleMenu = Menu(canvas, "BrushLineStyleMenu", QMarginsF(4, 4, 4, 4), styles);

    auto* advanced = new QWidget;
    advanced->setFixedWidth(232);
    auto* column = new QVBoxLayout(advanced);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    e.SliderBrushTaper = NamedSlider("SliderBrushTaper", 0, 100, 35);
    e.SliderBrushTaper->setToolTip(QStringLiteral("笔锋强度：0 为等宽，越大则快慢带来的粗细差别越明显"));
    e.TxtBrushTaper = ValueText("TxtBrushTaper", QStringLiteral("35"));
    e.SliderBrushSmoothing = NamedSlider("SliderBrushSmoothing", 0, 100, 40);
    e.SliderBrushSmoothing->setToolTip(QStringLiteral("输入平滑：越大转折越圆滑，代价是笔迹跟手略迟"));
    e.TxtBrushSmoothing = ValueText("TxtBrushSmoothing", QStringLiteral("40"));
    e.SliderBrushMinWidth = NamedSlider("SliderBrushMinWidth", 5, 100, 25);
    e.SliderBrushMinWidth->setToolTip(QStringLiteral("笔锋最细处相对当前粗细的比例下限"));
    e.TxtBrushMinWidth = ValueText("TxtBrushMinWidth", QStringLiteral("25"));
    column->addWidget(SliderRow(QStringLiteral("强度"), e.SliderBrushTaper, e.TxtBrushTaper, 48, 30));
    column->addWidget(SliderRow(QStringLiteral("平滑"), e.SliderBrushSmoothing, e.TxtBrushSmoothing, 48, 30));
    column->addWidget(SliderRow(QStringLiteral("最细"), e.SliderBrushMinWidth, e.TxtBrushMinWidth, 48, 30));
    TextBlock* note = ToolOptionParts::Label(QStringLiteral("速度笔锋：移动越快越细，强度滑至 0 即可等宽。"));
    note->SetFontSize(11);
    note->setWordWrap(true);
    column->addWidget(note);
    e.BrushAdvancedMenu = Menu(canvas, "BrushAdvancedMenu", QMarginsF(8, 7, 8, 7), advanced);
}

void CaptureOverlayLayout::BuildOverlayArrows(QWidget* canvas, CaptureOverlayElements& e)
{
    const auto arrow = [&](const char* name) {
        auto* path = Named(new StyledPath(canvas), name);
        path->SetData(QStringLiteral("M0,7 L7,0 L14,7 Z"));
        path->SetFillResource(QStringLiteral("OztPanelBrush"));
        path->SetBoxSize(14, 7);
        path->setAttribute(Qt::WA_TransparentForMouseEvents);
        Themes::ToolbarStyleSheet::IncludeInto(path);
        path->setFixedSize(14, 7);
        path->hide();
        return path;
    };
    e.ToolOptionsArrow = arrow("ToolOptionsArrow");
    e.GroupBarArrow = arrow("GroupBarArrow");
}

void CaptureOverlayLayout::BuildMagnifier(QWidget* canvas, CaptureOverlayElements& e)
{
    e.MagnifierHost = Named(new ContinuousBorder(canvas), "MagnifierHost");
    // The loupe alone takes the workspace palette: its card border shows there only.
    Themes::Workspace::IncludeInto(e.MagnifierHost);
    e.MagnifierHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    e.MagnifierHost->setFixedWidth(152);
    e.MagnifierHost->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    e.MagnifierHost->SetBackgroundResource(QStringLiteral("OztCardBorderBrush"));
    e.MagnifierHost->SetPadding(QMarginsF(1, 1, 1, 1));
    auto* inner = new ContinuousBorder;
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusSegmentInner"));
    inner->SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    auto* grid = new QWidget;
    auto* column = new QVBoxLayout(grid);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    auto* frame = new ContinuousBorder;
    frame->setFixedSize(140, 140);
    frame->SetBorderBrushResource(QStringLiteral("OztSeparatorBrush"));
    frame->SetBorderThickness(1);
    frame->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    auto* stage = new QWidget;
    e.MagnifierImage = Named(new QWidget(stage), "MagnifierImage");
    e.MagnifierImage->setGeometry(0, 0, 140, 140);
    e.MagnifierCrossLineH = Named(new QWidget(stage), "MagnifierCrossLineH");
    e.MagnifierCrossLineH->setGeometry(0, 70, 140, 1);
    e.MagnifierCrossLineV = Named(new QWidget(stage), "MagnifierCrossLineV");
    e.MagnifierCrossLineV->setGeometry(70, 0, 1, 140);
    frame->SetChild(stage);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    auto* readout = new ContinuousBorder;
    readout->SetBackgroundResource(QStringLiteral("OztInputBgBrush"));
    readout->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    readout->SetPadding(QMarginsF(6, 3, 6, 3));
    auto* lines = new QWidget;
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(1);
    e.MagnifierCoordText = Named(Text(QString(), 10), "MagnifierCoordText");
    linesColumn->addWidget(e.MagnifierCoordText);
    auto* colorRow = new QWidget;
    QHBoxLayout* colorLayout = Row(colorRow, 6);
    auto* swatchFrame = new ContinuousBorder;
    swatchFrame->setFixedSize(12, 12);
    swatchFrame->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    swatchFrame->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    swatchFrame->SetBorderThickness(1);
    e.MagnifierColorSwatch = Named(new ContinuousBorder, "MagnifierColorSwatch");
    static_cast<ContinuousBorder*>(e.MagnifierColorSwatch)->SetBackground(QColor::fromRgba(0xFFFFFFFF));
    swatchFrame->SetChild(e.MagnifierColorSwatch);
    colorLayout->addWidget(swatchFrame);
    e.MagnifierColorText = Named(Text(QString(), 10), "MagnifierColorText");
    colorLayout->addWidget(e.MagnifierColorText, 1);
    linesColumn->addWidget(colorRow);
    e.MagnifierHintText = Named(Text(QStringLiteral("C复制。Shift切换格式。"), 10), "MagnifierHintText");
    linesColumn->addWidget(e.MagnifierHintText);
    readout->SetChild(lines);
    column->addSpacing(6);
    column->addWidget(readout);
    inner->SetChild(grid);
    e.MagnifierHost->SetChild(inner);
    e.MagnifierHost->hide();
}

void CaptureOverlayLayout::BuildShortcutHintPill(QWidget* window, CaptureOverlayElements& e)
{
    e.ShortcutHintPill = Named(new ContinuousBorder(window), "ShortcutHintPill");
    e.ShortcutHintPill->setAttribute(Qt::WA_TransparentForMouseEvents);
    e.ShortcutHintPill->SetBackgroundResource(QStringLiteral("OztDarkPillBgBrush"));
    e.ShortcutHintPill->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    e.ShortcutHintPill->SetPadding(QMarginsF(14, 11, 14, 11));
    e.ShortcutHintGrid = Named(new QWidget, "ShortcutHintGrid");
    auto* grid = new QGridLayout(e.ShortcutHintGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    e.ShortcutHintPill->SetChild(e.ShortcutHintGrid);
    e.ShortcutHintPill->hide();
}

} // namespace Ostrane::Windows
