// The toolbar's tree: every control, its name, texts, initial values and
// the handler its event goes to. Built once; theme values are resource keys,
// so a theme switch restyles it in place.

#include "controls/AnchoredPopup.h"
#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolbarDivider.h"
#include "controls/annotations/AnnotationColorControl.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/ArrowHeadSwatch.h"
#include "controls/annotations/BlurIntensityControl.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "controls/annotations/ToolOptionParts.h"
#include "themes/ToolbarCorners.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Ostrane::Controls {

namespace {

const QString Transparent = QStringLiteral("#00FFFFFF");

QWidget* Row(int spacing = 0, QWidget* parent = nullptr)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter);
    return row;
}

void Add(QWidget* row, QWidget* child)
{
    static_cast<QHBoxLayout*>(row->layout())->addWidget(child, 0, Qt::AlignVCenter);
}

StyledPath* IconPath(const QString& markup, double size)
{
    auto* path = new StyledPath;
    StyleClasses::Set(path, QStringLiteral("icon"));
    path->SetData(markup);
    path->SetBoxSize(size, size);
    path->SetStretch(StyledPath::Stretch::Uniform);
    return path;
}

StyledPath* FilledIcon(const QString& markup, double size)
{
    auto* path = new StyledPath;
    path->SetData(markup);
    path->SetFillResource(QStringLiteral("OztIconBrush"));
    path->SetBoxSize(size, size);
    path->SetStretch(StyledPath::Stretch::Uniform);
    return path;
}

StyledButton* IconButton(const QStringList& classes, const QString& toolTip, QWidget* content)
{
    auto* button = new StyledButton;
    for (const QString& name : classes)
        StyleClasses::Set(button, name);
    button->setToolTip(toolTip);
    button->SetContent(content);
    return button;
}

// A straight line of the icon brush, 2.5 thick with round caps, drawn in a
// box of its own size.
StyledPath* LinePreview(QPointF from, QPointF to, QSizeF box)
{
    QPainterPath line(from);
    line.lineTo(to);
    auto* path = new StyledPath(line);
    path->SetStrokeResource(QStringLiteral("OztIconBrush"));
    path->SetStrokeThickness(2.5);
    path->SetLineCap(Qt::RoundCap);
    path->SetBoxSize(box.width(), box.height());
    path->SetStretch(StyledPath::Stretch::None);
    return path;
}

// The icons the layout draws itself.
const QString PenAboveStrokeIcon = QStringLiteral(
    "M11.2,0.8 L15.2,4.8 L7,13 L2.2,14.2 L3.4,9.4 Z M0.6,15 C3,13.8 5,16.4 8,15.2 L8.3,16 C5,17.2 3,14.8 0.9,15.8 Z");
const QString WasteBinIcon = QStringLiteral("F0 M6,1 H11 V2.5 H15.5 V4.5 H1.5 V2.5 H6 Z M3,5.5 H14 L13.1,15.6 "
                                            "A1.5,1.5 0 0 1 11.6,17 H5.4 A1.5,1.5 0 0 1 3.9,15.6 Z "
                                            "M6,8 V14.5 H7.3 V8 Z M9.7,8 V14.5 H11 V8 Z");
const QString BoldIcon = QStringLiteral("M4,2 H9.5 A3,3 0 0 1 9.5,8 H4 Z M4,8 H10.5 A3,3 0 0 1 10.5,14 H4 Z");
const QString ItalicIcon = QStringLiteral("M7,2 H13 M3,14 H9 M10,2 L6,14");
const QString SolidAIcon = QStringLiteral("F0 M1.5,14 L6.5,2 H9.5 L14.5,14 H11.8 L10.7,11 H5.3 L4.2,14 Z "
                                          "M6.2,8.6 H9.8 L8,3.9 Z");
const QString OpenAIcon = QStringLiteral("M2,13 L6.5,2 L11,13 M3.8,9 H9.2");
const QString RoundedSquare =
    QStringLiteral("M7,4 H17 A3,3 0 0 1 20,7 V17 A3,3 0 0 1 17,20 H7 A3,3 0 0 1 4,17 V7 A3,3 0 0 1 7,4 Z");

} // namespace

template<typename Widget> Widget* AnnotationToolbar::Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    m_names.insert(name, widget);
    m_nameOrder.append(name);
    return widget;
}

ContinuousBorder* AnnotationToolbar::BarShell(const QString& name, QWidget* row, ContinuousBorder** shadow)
{
    // The shadow is cast by a sibling under the bar: a graphics effect on the
    // bar itself would nest with the opacity effects of dimmed buttons inside,
    // which Qt cannot paint.
    *shadow = new ContinuousBorder(m_root);
    (*shadow)->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    (*shadow)->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    (*shadow)->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    (*shadow)->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shell = Named(new ContinuousBorder(m_root), name);
    shell->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    shell->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    shell->SetPadding(QMarginsF(1, 1, 1, 1));
    auto* inner = new ContinuousBorder;
    inner->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);
    inner->SetChild(row);
    shell->SetChild(inner);
    return shell;
}

StyledButton* AnnotationToolbar::LineStyleButton(const QString& buttonName, const QString& lineName,
                                                 const QString& toolTip, StyledPath** line)
{
    auto* button = Named(new StyledButton, buttonName);
    StyleClasses::Set(button, QStringLiteral("tool"));
    button->setFixedWidth(62);
    button->setToolTip(toolTip);
    auto* grid = new QWidget;
    grid->setFixedSize(46, 20);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    *line = Named(LinePreview(QPointF(2, 10), QPointF(32, 10), QSizeF(46, 20)), lineName);
    layout->addWidget(*line, 0, 0);
    layout->addWidget(ToolOptionParts::Chevron(), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    button->SetContent(grid);
    return button;
}

QWidget* AnnotationToolbar::PopupSliderRow(const QString& label, int labelWidth, int valueWidth,
                                           const QString& sliderName, double minimum, double maximum, double value,
                                           const QString& valueName, const QString& toolTip, Controls::Slider** slider,
                                           TextBlock** valueText)
{
    auto* row = new QWidget;
    row->setFixedHeight(28);
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(0);
    layout->setColumnMinimumWidth(0, labelWidth);
    layout->setColumnMinimumWidth(2, valueWidth);
    layout->setColumnStretch(1, 1);
    auto* caption = new TextBlock(label);
    StyleClasses::Set(caption, QStringLiteral("secondary"));
    caption->SetFontSize(12);
    caption->setFixedWidth(labelWidth);
    layout->addWidget(caption, 0, 0, Qt::AlignVCenter);
    *slider = Named(new Controls::Slider, sliderName);
    StyleClasses::Set(*slider, QStringLiteral("compactSlider"));
    (*slider)->SetRange(minimum, maximum);
    (*slider)->SetValue(value);
    (*slider)->SetTickFrequency(1);
    (*slider)->SetSnapToTickEnabled(true);
    (*slider)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!toolTip.isEmpty())
        (*slider)->setToolTip(toolTip);
    layout->addWidget(*slider, 0, 1, Qt::AlignVCenter);
    *valueText = Named(new TextBlock(QString::number(static_cast<int>(value))), valueName);
    (*valueText)->setFixedSize(valueWidth, 28);
    (*valueText)->setAlignment(Qt::AlignCenter);
    (*valueText)->SetFontSize(12);
    (*valueText)->SetFontWeight(600);
    layout->addWidget(*valueText, 0, 2, Qt::AlignVCenter);
    return row;
}

QWidget* AnnotationToolbar::EnableAndTargetRow(const QString& checkName, const QString& checkText,
                                               const QString& firstName, const QString& firstText,
                                               const QString& firstTag, const QString& secondName,
                                               const QString& secondText, const QString& secondTag)
{
    auto* row = new QWidget;
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnStretch(0, 1);
    auto* check = Named(new QCheckBox(checkText), checkName);
    check->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(check, 0, 0, Qt::AlignVCenter);
    auto* host = new ContinuousBorder;
    StyleClasses::Set(host, QStringLiteral("segmentedHost"));
    auto* buttons = Row();
    for (const auto& [name, text, tag] :
         {std::tuple{firstName, firstText, firstTag}, std::tuple{secondName, secondText, secondTag}}) {
        auto* button = Named(new StyledButton, name);
        StyleClasses::Set(button, QStringLiteral("textSegment"));
        auto* caption = new TextBlock(text);
        caption->SetFontSize(12);
        button->SetContent(caption);
        button->setProperty("Tag", tag);
        connect(button, &QAbstractButton::clicked, this, &AnnotationToolbar::OnColorTargetButtonClick);
        Add(buttons, button);
    }
    host->SetChild(buttons);
    layout->addWidget(host, 0, 1, Qt::AlignVCenter);
    return row;
}

void AnnotationToolbar::InitializeComponent()
{
    Themes::ToolbarCorners::IncludeInto(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    m_root = Named(new QWidget(this), QStringLiteral("Root"));
    outer->addWidget(m_root);
    BuildIconBar();
    BuildOptionsBar();
    m_optionsArrow = Named(new StyledPath(m_root), QStringLiteral("OptionsArrow"));
    m_optionsArrow->SetData(QStringLiteral("M0,7 L7,0 L14,7 Z"));
    m_optionsArrow->SetFillResource(QStringLiteral("OztPanelBrush"));
    m_optionsArrow->SetBoxSize(14, 7);
    m_optionsArrow->SetStretch(StyledPath::Stretch::None);
    m_optionsArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_optionsArrow->hide();
    BuildBrushPopups();
}

QWidget* AnnotationToolbar::BuildIconBar()
{
    auto* tools = Row();
    m_iconBar = BarShell(QStringLiteral("IconBar"), tools, &m_iconBarShadow);
    m_tools = Named(tools, QStringLiteral("Tools"));
    struct Entry
    {
        const char* Key;
        const char16_t* ToolTip;
    };
    static constexpr Entry Entries[] = {
        {"mosaic", u"马赛克 / 模糊"},
        {"spotlight", u"聚光灯"},
        {nullptr, nullptr},
        {"brush", u"画笔"},
        {"arrow", u"箭头"},
        {"text", u"文本"},
        {"rectangle", u"形状"},
        {"counter", u"序号"},
        {"eraser", u"橡皮擦：局部擦除标注"},
        {"clearall", u"清除全部标注"},
        {"undo", u"撤销"},
    };
    for (const Entry& entry : Entries) {
        if (entry.Key == nullptr) {
            Add(tools, new ToolbarDivider(20, 4));
            continue;
        }
        auto* button = new AnnotationToolButton;
        const QString key = QString::fromLatin1(entry.Key);
        button->SetToolKey(key);
        button->setToolTip(QString::fromUtf16(entry.ToolTip));
        connect(button, &QAbstractButton::clicked, this, &AnnotationToolbar::OnToolClick);
        if (key == QStringLiteral("eraser"))
            m_eraserButton = Named(button, QStringLiteral("EraserButton"));
        if (key == QStringLiteral("undo")) {
            m_undoButton = Named(button, QStringLiteral("UndoButton"));
            button->setEnabled(false);
        }
        Add(tools, button);
    }
    return m_iconBar;
}

QWidget* AnnotationToolbar::BuildOptionsBar()
{
    auto* row = Row(0);
    m_optionsBar = BarShell(QStringLiteral("OptionsBar"), row, &m_optionsBarShadow);
    m_optionsBar->hide();
    Add(row, BuildBrushPanel());
    Add(row, BuildArrowPanel());
    Add(row, BuildRectanglePanel());

    m_mosaicPanel = Named(Row(), QStringLiteral("MosaicOptionsPanel"));
    m_blurOptions = Named(new BlurIntensityControl, QStringLiteral("BlurOptions"));
    connect(m_blurOptions, &BlurIntensityControl::ModeChanged, this, &AnnotationToolbar::OnBlurModeChanged);
    Add(m_mosaicPanel, m_blurOptions);
    Add(row, m_mosaicPanel);

    m_spotlightPanel = Named(Row(), QStringLiteral("SpotlightOptionsPanel"));
    m_spotlightOptions = Named(new SpotlightOptionsControl, QStringLiteral("SpotlightOptions"));
    connect(m_spotlightOptions, &SpotlightOptionsControl::KindChanged, this,
            &AnnotationToolbar::OnSpotlightKindChanged);
    connect(m_spotlightOptions, &SpotlightOptionsControl::StrokeAdjusted, this, &AnnotationToolbar::ParametersChanged);
    Add(m_spotlightPanel, m_spotlightOptions);
    Add(row, m_spotlightPanel);

    m_counterPanel = Named(Row(), QStringLiteral("CounterOptionsPanel"));
    m_counterPanel->setFixedHeight(28);
    m_counterOptions = Named(new CounterOptionsControl, QStringLiteral("CounterOptions"));
    m_counterOptions->SetAllowFlipUp(false);
    Add(m_counterPanel, m_counterOptions);
    Add(row, m_counterPanel);

    Add(row, BuildEraserPanel());
    Add(row, BuildTextPanel());

    m_sepAfterStyle = Named(new ToolbarDivider(20, 4), QStringLiteral("SepAfterStyle"));
    Add(row, m_sepAfterStyle);
    m_commonThicknessPanel = Named(Row(), QStringLiteral("CommonThicknessPanel"));
    m_thicknessOptions = Named(new StrokeThicknessControl, QStringLiteral("ThicknessOptions"));
    connect(m_thicknessOptions, &StrokeThicknessControl::WheelAdjusted, this, &AnnotationToolbar::ParametersChanged);
    Add(m_commonThicknessPanel, m_thicknessOptions);
    Add(row, m_commonThicknessPanel);
    m_sepAfterSize = Named(new ToolbarDivider(20, 4), QStringLiteral("SepAfterSize"));
    Add(row, m_sepAfterSize);
    m_commonColorPanel = Named(Row(), QStringLiteral("CommonColorPanel"));
    m_colorOptions = Named(new AnnotationColorControl, QStringLiteral("ColorOptions"));
    Add(m_commonColorPanel, m_colorOptions);
    Add(row, m_commonColorPanel);
    m_sepBeforeClear = Named(new ToolbarDivider(20, 4), QStringLiteral("SepBeforeClear"));
    Add(row, m_sepBeforeClear);
    m_btnClearCurrentTool = Named(
        IconButton({QStringLiteral("toolIcon")}, QStringLiteral("清除当前工具标注"), FilledIcon(WasteBinIcon, 17)),
        QStringLiteral("BtnClearCurrentTool"));
    connect(m_btnClearCurrentTool, &QAbstractButton::clicked, this, &AnnotationToolbar::OnClearCurrentToolClick);
    Add(row, m_btnClearCurrentTool);

    m_optionPanels = {m_brushPanel,     m_arrowPanel,   m_rectanglePanel, m_mosaicPanel,
                      m_spotlightPanel, m_counterPanel, m_eraserPanel,    m_textPanel};
    for (QWidget* panel : m_optionPanels)
        panel->hide();
    for (QWidget* widget : {m_sepAfterStyle, m_commonThicknessPanel, m_sepAfterSize, m_commonColorPanel,
                            m_sepBeforeClear, static_cast<QWidget*>(m_btnClearCurrentTool)})
        widget->hide();
    return m_optionsBar;
}

QWidget* AnnotationToolbar::BuildBrushPanel()
{
    m_brushPanel = Named(Row(), QStringLiteral("BrushOptionsPanel"));
    m_btnBrushLineStyle = LineStyleButton(QStringLiteral("BtnBrushLineStyle"), QStringLiteral("BrushLineStylePreview"),
                                          QStringLiteral("画笔线型：实线"), &m_brushLineStylePreview);
    connect(m_btnBrushLineStyle, &QAbstractButton::clicked, this, [this] { ToggleBrushPopup(m_brushLineStylePopup); });
    Add(m_brushPanel, m_btnBrushLineStyle);
    Add(m_brushPanel, new ToolbarDivider(16, 4));
    m_brushOptions = Named(new BrushOpacityControl, QStringLiteral("BrushOptions"));
    Add(m_brushPanel, m_brushOptions);
    Add(m_brushPanel, new ToolbarDivider(16, 4));
    m_btnBrushAdvanced = Named(IconButton({QStringLiteral("toolIcon")}, QStringLiteral("笔迹：等宽（笔锋关闭）"),
                                          FilledIcon(PenAboveStrokeIcon, 16)),
                               QStringLiteral("BtnBrushAdvanced"));
    connect(m_btnBrushAdvanced, &QAbstractButton::clicked, this, [this] { ToggleBrushPopup(m_brushAdvancedPopup); });
    Add(m_brushPanel, m_btnBrushAdvanced);
    return m_brushPanel;
}

QWidget* AnnotationToolbar::BuildArrowPanel()
{
    m_arrowPanel = Named(Row(), QStringLiteral("ArrowOptionsPanel"));
    m_btnArrowStyle = Named(new StyledButton, QStringLiteral("BtnArrowStyle"));
    StyleClasses::Set(m_btnArrowStyle, QStringLiteral("tool"));
    m_btnArrowStyle->SetMinWidth(62);
    m_btnArrowStyle->setToolTip(QStringLiteral("箭头样式"));
    auto* content = Row(4);
    m_arrowStyleSwatch = Named(new ArrowHeadSwatch, QStringLiteral("ArrowStyleSwatch"));
    m_arrowStyleSwatch->setFixedSize(40, 16);
    m_arrowStyleSwatch->SetDoubleHead(true);
    Add(content, m_arrowStyleSwatch);
    Add(content, ToolOptionParts::Chevron());
    m_btnArrowStyle->SetContent(content);
    Add(m_arrowPanel, m_btnArrowStyle);
    return m_arrowPanel;
}

QWidget* AnnotationToolbar::BuildRectanglePanel()
{
    m_rectanglePanel = Named(Row(), QStringLiteral("RectangleOptionsPanel"));
    m_btnShapeKind = Named(new StyledButton, QStringLiteral("BtnShapeKind"));
    StyleClasses::Set(m_btnShapeKind, QStringLiteral("toolIcon"));
    m_btnShapeKind->setToolTip(QStringLiteral("形状：矩形"));
    m_shapeKindPreview = Named(IconPath(RoundedSquare, 14), QStringLiteral("ShapeKindPreview"));
    m_btnShapeKind->SetContent(m_shapeKindPreview);
    connect(m_btnShapeKind, &QAbstractButton::clicked, this, &AnnotationToolbar::OnShapeKindClick);
    Add(m_rectanglePanel, m_btnShapeKind);
    m_btnShapeLineStyle = LineStyleButton(QStringLiteral("BtnShapeLineStyle"), QStringLiteral("ShapeLineStylePreview"),
                                          QStringLiteral("形状线型：实线"), &m_shapeLineStylePreview);
    connect(m_btnShapeLineStyle, &QAbstractButton::clicked, this, &AnnotationToolbar::OnShapeLineStyleClick);
    Add(m_rectanglePanel, m_btnShapeLineStyle);
    Add(m_rectanglePanel, new ToolbarDivider(16, 4));
    m_shapeFillOptions = Named(new ShapeFillControl, QStringLiteral("ShapeFillOptions"));
    Add(m_rectanglePanel, m_shapeFillOptions);
    return m_rectanglePanel;
}

QWidget* AnnotationToolbar::BuildEraserPanel()
{
    m_eraserPanel = Named(Row(8), QStringLiteral("EraserOptionsPanel"));
    auto* modes = Row();
    m_btnEraserRectangle = Named(new AnnotationToolButton, QStringLiteral("BtnEraserRectangle"));
    m_btnEraserRectangle->SetToolKey(QStringLiteral("eraserRectangle"));
    StyleClasses::Set(m_btnEraserRectangle, QStringLiteral("active"));
    m_btnEraserRectangle->setToolTip(QStringLiteral("矩形擦除"));
    connect(m_btnEraserRectangle, &QAbstractButton::clicked, this,
            [this] { SetEraserMode(Core::Capture::Annotations::EraserGestureMode::Rectangle); });
    Add(modes, m_btnEraserRectangle);
    m_btnEraserBrush = Named(new AnnotationToolButton, QStringLiteral("BtnEraserBrush"));
    m_btnEraserBrush->SetToolKey(QStringLiteral("brush"));
    m_btnEraserBrush->setToolTip(QStringLiteral("画笔擦除"));
    connect(m_btnEraserBrush, &QAbstractButton::clicked, this,
            [this] { SetEraserMode(Core::Capture::Annotations::EraserGestureMode::Brush); });
    Add(modes, m_btnEraserBrush);
    Add(m_eraserPanel, modes);

    m_eraserBrushSizePanel = Named(Row(8), QStringLiteral("EraserBrushSizePanel"));
    m_eraserBrushSizePanel->hide();
    auto* size = new TextBlock(QStringLiteral("大小"));
    StyleClasses::Set(size, QStringLiteral("secondary"));
    size->SetFontSize(12);
    Add(m_eraserBrushSizePanel, size);
    m_sliderEraserSize = Named(new Controls::Slider, QStringLiteral("SliderEraserSize"));
    StyleClasses::Set(m_sliderEraserSize, QStringLiteral("compactSlider"));
    m_sliderEraserSize->setFixedWidth(112);
    m_sliderEraserSize->SetRange(8, 96);
    m_sliderEraserSize->SetValue(28);
    m_sliderEraserSize->SetTickFrequency(2);
    m_sliderEraserSize->SetSnapToTickEnabled(true);
    connect(m_sliderEraserSize, &Controls::Slider::ValueChanged, this, &AnnotationToolbar::OnEraserSizeChanged);
    Add(m_eraserBrushSizePanel, m_sliderEraserSize);
    m_eraserSizeValue = Named(new TextBlock(QStringLiteral("28")), QStringLiteral("EraserSizeValue"));
    StyleClasses::Set(m_eraserSizeValue, QStringLiteral("secondary"));
    m_eraserSizeValue->SetFontSize(12);
    m_eraserSizeValue->setMinimumWidth(24);
    m_eraserSizeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Add(m_eraserBrushSizePanel, m_eraserSizeValue);
    Add(m_eraserPanel, m_eraserBrushSizePanel);

    Add(m_eraserPanel, new ToolbarDivider(16, 0));
    auto* clearAll = new AnnotationToolButton;
    clearAll->SetToolKey(QStringLiteral("clearall"));
    clearAll->setToolTip(QStringLiteral("清除全部标注，可撤销"));
    connect(clearAll, &QAbstractButton::clicked, this, &AnnotationToolbar::OnClearAllAnnotationsClick);
    Add(m_eraserPanel, clearAll);
    return m_eraserPanel;
}

QWidget* AnnotationToolbar::BuildTextPanel()
{
    m_textPanel = Named(Row(3), QStringLiteral("TextToolsPanel"));

    auto* sizeHost = Named(new QWidget, QStringLiteral("TextSizeHost"));
    auto* sizeHostLayout = new QGridLayout(sizeHost);
    sizeHostLayout->setContentsMargins(0, 0, 0, 0);
    auto* sizeBox = new ContinuousBorder;
    sizeBox->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    sizeBox->SetBorderThickness(1);
    sizeBox->SetCornerRadiusResource(QStringLiteral("OztRadiusToolButton"));
    sizeBox->setFixedSize(72, 28);
    sizeBox->SetBackground(QBrush(QColor(Transparent)));
    auto* sizeRow = Row();
    static_cast<QHBoxLayout*>(sizeRow->layout())->setAlignment(Qt::AlignCenter);
    auto* caption = new TextBlock(QStringLiteral("字号"));
    caption->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    caption->SetFontSize(12);
    caption->setContentsMargins(0, 0, 4, 0);
    Add(sizeRow, caption);
    auto* sizeValue = Named(new TextBlock(QStringLiteral("24")), QStringLiteral("TextSizeValueText"));
    sizeValue->setMinimumWidth(32);
    sizeValue->setAlignment(Qt::AlignCenter);
    sizeValue->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    sizeValue->SetFontSize(12);
    sizeValue->SetFontWeight(600);
    Add(sizeRow, sizeValue);
    sizeBox->SetChild(sizeRow);
    sizeHostLayout->addWidget(sizeBox, 0, 0, Qt::AlignVCenter);
    Add(m_textPanel, sizeHost);

    auto* separator = new ContinuousBorder;
    separator->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    separator->setFixedSize(1, 20);
    Add(m_textPanel, separator);

    const QStringList outlinedIcon{QStringLiteral("toolIcon"), QStringLiteral("outlined")};
    m_btnTextBold =
        Named(IconButton(outlinedIcon, QStringLiteral("粗体"), IconPath(BoldIcon, 14)), QStringLiteral("BtnTextBold"));
    connect(m_btnTextBold, &QAbstractButton::clicked, this, &AnnotationToolbar::OnTextBoldClick);
    Add(m_textPanel, m_btnTextBold);
    m_btnTextItalic = Named(IconButton(outlinedIcon, QStringLiteral("斜体"), IconPath(ItalicIcon, 14)),
                            QStringLiteral("BtnTextItalic"));
    connect(m_btnTextItalic, &QAbstractButton::clicked, this, &AnnotationToolbar::OnTextItalicClick);
    Add(m_textPanel, m_btnTextItalic);

    auto* strokeGrid = new QWidget;
    auto* strokeLayout = new QGridLayout(strokeGrid);
    strokeLayout->setContentsMargins(0, 0, 0, 0);
    auto* solidA = IconPath(SolidAIcon, 14);
    solidA->SetFillResource(QStringLiteral("OztIconBrush"));
    m_btnTextStroke = Named(IconButton(outlinedIcon, QStringLiteral("描边"), solidA), QStringLiteral("BtnTextStroke"));
    connect(m_btnTextStroke, &QAbstractButton::clicked, this, &AnnotationToolbar::OnTextStrokeClick);
    strokeLayout->addWidget(m_btnTextStroke, 0, 0);
    m_textStrokePopup = Named(new AnchoredPopup, QStringLiteral("TextStrokePopup"));
    m_textStrokePopup->SetPlacementTarget(m_btnTextStroke);
    m_textStrokePopup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedLeft);
    m_textStrokePopup->SetOffsets(-16, -12);
    m_textStrokePopup->SetContent(BuildTextStrokeContent());
    strokeLayout->addWidget(m_textStrokePopup, 0, 0);
    Add(m_textPanel, strokeGrid);

    auto* backgroundGrid = new QWidget;
    auto* backgroundLayout = new QGridLayout(backgroundGrid);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    auto* plateIcon = new QWidget;
    plateIcon->setFixedSize(14, 14);
    auto* plateLayout = new QGridLayout(plateIcon);
    plateLayout->setContentsMargins(0, 0, 0, 0);
    auto* plate = new ContinuousBorder;
    plate->SetBorderBrushResource(QStringLiteral("OztIconBrush"));
    plate->SetBorderThickness(1);
    plate->SetCornerRadius(CornerRadius(4));
    plateLayout->addWidget(plate, 0, 0);
    plateLayout->addWidget(IconPath(OpenAIcon, 11), 0, 0, Qt::AlignCenter);
    m_btnTextBackground =
        Named(IconButton(outlinedIcon, QStringLiteral("填充背景"), plateIcon), QStringLiteral("BtnTextBackground"));
    connect(m_btnTextBackground, &QAbstractButton::clicked, this, &AnnotationToolbar::OnTextBackgroundClick);
    backgroundLayout->addWidget(m_btnTextBackground, 0, 0);
    m_textBackgroundPopup = Named(new AnchoredPopup, QStringLiteral("TextBackgroundPopup"));
    m_textBackgroundPopup->SetPlacementTarget(m_btnTextBackground);
    m_textBackgroundPopup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedLeft);
    m_textBackgroundPopup->SetOffsets(-16, -12);
    m_textBackgroundPopup->SetContent(BuildTextBackgroundContent());
    backgroundLayout->addWidget(m_textBackgroundPopup, 0, 0);
    Add(m_textPanel, backgroundGrid);
    return m_textPanel;
}

namespace {

ContinuousBorder* TextPopupPanel(QWidget* content)
{
    auto* panel = new ContinuousBorder;
    StyleClasses::Set(panel, QStringLiteral("textPopupPanel"));
    panel->SetCornerRadiusResource(QStringLiteral("OztRadiusToolPanel"));
    panel->SetBoxShadow(BoxShadows{{0, 4, 10, 0, QColor::fromRgba(0x33000000)}});
    panel->SetChild(content);
    return panel;
}

ContinuousBorder* BrushPopupPanel(QWidget* content, const QMarginsF& padding)
{
    auto* panel = new ContinuousBorder;
    panel->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    panel->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    panel->SetBorderThickness(1);
    panel->SetCornerRadiusResource(QStringLiteral("OztRadiusToolPanel"));
    panel->SetPadding(padding);
    panel->SetBoxShadow(BoxShadows{{0, 4, 14, 0, QColor::fromRgba(0x22000000)}});
    panel->SetChild(content);
    return panel;
}

QWidget* Column(int spacing, int width)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (width > 0)
        column->setFixedWidth(width);
    return column;
}

} // namespace

QWidget* AnnotationToolbar::BuildTextStrokeContent()
{
    auto* column = Column(6, 198);
    column->layout()->addWidget(EnableAndTargetRow(QStringLiteral("ChkStrokeEnable"), QStringLiteral("描边"),
                                                   QStringLiteral("BtnTargetStrokeColor"), QStringLiteral("描边"),
                                                   QStringLiteral("2"), QStringLiteral("BtnTargetStrokeText"),
                                                   QStringLiteral("文字"), QStringLiteral("0")));
    Controls::Slider* slider = nullptr;
    TextBlock* value = nullptr;
    column->layout()->addWidget(PopupSliderRow(QStringLiteral("大小"), 44, 28, QStringLiteral("SliderStrokeSize"), 0,
                                               30, 4, QStringLiteral("TextStrokeSizeValue"), {}, &slider, &value));
    return TextPopupPanel(column);
}

QWidget* AnnotationToolbar::BuildTextBackgroundContent()
{
    auto* column = Column(6, 210);
    column->layout()->addWidget(EnableAndTargetRow(QStringLiteral("ChkBackgroundEnable"), QStringLiteral("填充"),
                                                   QStringLiteral("BtnTargetBackgroundColor"), QStringLiteral("填充"),
                                                   QStringLiteral("1"), QStringLiteral("BtnTargetBackgroundText"),
                                                   QStringLiteral("文字"), QStringLiteral("0")));
    Controls::Slider* slider = nullptr;
    TextBlock* value = nullptr;
    column->layout()->addWidget(PopupSliderRow(QStringLiteral("透明"), 48, 30, QStringLiteral("SliderFillOpacity"), 0,
                                               100, 100, QStringLiteral("TextFillOpacityValue"), {}, &slider, &value));
    column->layout()->addWidget(PopupSliderRow(QStringLiteral("圆角"), 48, 30, QStringLiteral("SliderFillCorner"), 0,
                                               50, 4, QStringLiteral("TextFillCornerValue"), {}, &slider, &value));
    column->layout()->addWidget(PopupSliderRow(QStringLiteral("边距"), 48, 30, QStringLiteral("SliderFillPadding"), 0,
                                               30, 4, QStringLiteral("TextFillPaddingValue"), {}, &slider, &value));
    return TextPopupPanel(column);
}

void AnnotationToolbar::BuildBrushPopups()
{
    m_brushLineStylePopup = Named(new AnchoredPopup(m_root), QStringLiteral("BrushLineStylePopup"));
    m_brushLineStylePopup->SetPlacementTarget(m_btnBrushLineStyle);
    m_brushLineStylePopup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedRight);
    m_brushLineStylePopup->SetOffsets(16, -12);
    auto* items = Column(0, 0);
    items->setMinimumWidth(72);
    for (const auto& [name, dashed] :
         {std::pair{QStringLiteral("BtnBrushSolidItem"), false}, std::pair{QStringLiteral("BtnBrushDashItem"), true}}) {
        auto* item = Named(new StyledButton, name);
        StyleClasses::Set(item, QStringLiteral("tool"));
        item->setFixedHeight(30);
        auto* line = LinePreview(QPointF(4, 11), QPointF(62, 11), QSizeF(66, 22));
        if (dashed)
            line->SetDashPattern({3, 2});
        item->SetContent(line);
        connect(item, &QAbstractButton::clicked, this,
                dashed ? &AnnotationToolbar::OnBrushDashItemClick : &AnnotationToolbar::OnBrushSolidItemClick);
        items->layout()->addWidget(item);
    }
    m_brushLineStylePopup->SetContent(BrushPopupPanel(items, QMarginsF(4, 4, 4, 4)));

    m_brushAdvancedPopup = Named(new AnchoredPopup(m_root), QStringLiteral("BrushAdvancedPopup"));
    m_brushAdvancedPopup->SetPlacementTarget(m_btnBrushAdvanced);
    m_brushAdvancedPopup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedRight);
    m_brushAdvancedPopup->SetOffsets(16, -12);
    auto* column = Column(6, 232);
    column->layout()->addWidget(PopupSliderRow(
        QStringLiteral("强度"), 48, 30, QStringLiteral("SliderBrushTaper"), 0, 100, 35, QStringLiteral("TxtBrushTaper"),
        QStringLiteral("笔锋强度：0 为等宽，越大则快慢带来的粗细差别越明显"), &m_sliderBrushTaper, &m_txtBrushTaper));
    column->layout()->addWidget(PopupSliderRow(QStringLiteral("平滑"), 48, 30, QStringLiteral("SliderBrushSmoothing"),
                                               0, 100, 40, QStringLiteral("TxtBrushSmoothing"),
                                               QStringLiteral("输入平滑：越大转折越圆滑，代价是笔迹跟手略迟"),
                                               &m_sliderBrushSmoothing, &m_txtBrushSmoothing));
    column->layout()->addWidget(PopupSliderRow(QStringLiteral("最细"), 48, 30, QStringLiteral("SliderBrushMinWidth"), 5,
                                               100, 25, QStringLiteral("TxtBrushMinWidth"),
                                               QStringLiteral("笔锋最细处相对当前粗细的比例下限"),
                                               &m_sliderBrushMinWidth, &m_txtBrushMinWidth));
    auto* note = new TextBlock(QStringLiteral("速度笔锋：移动越快越细，强度滑至 0 即可等宽。"));
    StyleClasses::Set(note, QStringLiteral("secondary"));
    note->SetFontSize(11);
    note->setWordWrap(true);
    column->layout()->addWidget(note);
    m_brushAdvancedPopup->SetContent(BrushPopupPanel(column, QMarginsF(8, 7, 8, 7)));
}

} // namespace Ostrane::Controls
