#include "windows/colorpicker/ColorPickerWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/ScreenPixels.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TitleCloseButton.h"
#include "core/color/HexColor.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ApplicationPalette.h"
#include "themes/StyleRule.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/ModalOverOverlay.h"
#include "windows/capture/OverlayCompletion.h"
#include "windows/colorpicker/ColorPickerPanel.h"
#include "windows/colorpicker/ColorPickerPlacement.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::ScreenPixels;
using Controls::StyledButton;
using Core::AppLogger;
using Platform::NativeHandle;
using Platform::WindowHelper;
using Themes::ThemeResolver;

namespace {

enum DragTarget
{
    NoTarget = 0,
    SvTarget = 1,
    HueTarget = 2,
    AlphaTarget = 3,
};

const QStringList PresetTags = {
    u"#FFEF4444"_qs, u"#FFF97316"_qs, u"#FFF59E0B"_qs, u"#FFEAB308"_qs, u"#FF84CC16"_qs,
    u"#FF22C55E"_qs, u"#FF10B981"_qs, u"#FF14B8A6"_qs, u"#FF06B6D4"_qs, u"#FF0EA5E9"_qs,
    u"#FF3B82F6"_qs, u"#FF6366F1"_qs, u"#FF8B5CF6"_qs, u"#FFA855F7"_qs, u"#FFD946EF"_qs,
    u"#FFEC4899"_qs, u"#FFF43F5E"_qs, u"#FF000000"_qs, u"#FF6B7280"_qs, u"#FFFFFFFF"_qs,
};

QFont PixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setFamilies({u"Segoe UI"_qs, u"Microsoft YaHei UI"_qs});
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// The selection ring of the square: white with a dark rim.
class RingMark final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(0xAA000000), 3));
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
};

ContinuousBorder* SelectorBar(QWidget* parent, QSizeF size, const QString& name)
{
    auto* bar = new ContinuousBorder(parent);
    bar->setObjectName(name);
    bar->setFixedSize(size.toSize());
    bar->SetBackground(QBrush(Qt::white));
    bar->SetBorderBrush(QBrush(QColor::fromRgba(0xFF6B7280)));
    bar->SetBorderThickness(1);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bar;
}

// A continuous-corner frame in the picker's workspace look around a child.
ContinuousBorder* PickerSurface(QWidget* child, const QString& backgroundKey, const QString& radiusKey)
{
    auto* surface = new ContinuousBorder;
    surface->SetChild(child);
    surface->SetBackgroundResource(backgroundKey);
    surface->SetBorderBrushResource(u"OztBorderBrush"_qs);
    surface->SetBorderThickness(1);
    surface->SetCornerRadiusResource(radiusKey);
    return surface;
}

// A value box drawn as the workspace field inside its surface: no frame of
// its own (the picker's "pickerValue" rules), centred for a channel.
QLineEdit* InputBox(const QString& name, int fontSize, bool channel)
{
    auto* box = new Controls::StyledTextBox;
    box->setObjectName(name);
    Controls::StyleClasses::Set(box, u"pickerValue"_qs);
    Controls::StyleClasses::Set(box, u"pickerChannel"_qs, channel);
    box->setMinimumSize(0, 0);
    box->setFont(PixelFont(fontSize));
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
    return box;
}

// The picker's value boxes: frameless in every state, unpadded, in the
// picker's own font, channels centred.
QList<Themes::StyleRule> ValueBoxRules()
{
    using namespace Themes::StyleRuleBuilders;
    using Themes::StyleRule;
    const QList<QPair<QString, Themes::StyleValue>> frameless{{u"Background"_qs, Transparent()},
                                                              {u"BorderThickness"_qs, Number(0)}};
    QList<StyleRule> rules{
        StyleRule::Of(u"TextBox.pickerValue", {{u"Background"_qs, Transparent()},
                                               {u"BorderThickness"_qs, Number(0)},
                                               {u"Padding"_qs, Margins(0, 0, 0, 0)},
                                               {u"MinHeight"_qs, Number(0)},
                                               {u"FontFamily"_qs, Themes::StyleValue::Of(u"Segoe UI"_qs)},
                                               {u"TextAlignment"_qs, Alignment(Qt::AlignLeft)}}),
        StyleRule::Of(u"TextBox.pickerChannel", {{u"TextAlignment"_qs, Alignment(Qt::AlignHCenter)}}),
    };
    for (const char* state : {"", ":pointerover", ":focus", ":focus:pointerover"})
        rules << StyleRule::Of(QString(u"TextBox.pickerValue"_qs + QString::fromLatin1(state) +
                                       u" /template/ Border#PART_BorderElement"_qs),
                               frameless);
    return rules;
}

QLabel* SectionLabel(const QString& text, int size)
{
    auto* label = new QLabel(text);
    label->setFont(PixelFont(size));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ColorPickerWindow::ColorPickerWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(u"颜色选择器"_qs);
    setFont(PixelFont(12));
    setFixedSize(WindowWidth, WindowHeight);
    InitializeComponent();
    UseWorkspaceAppearance();
    SetColor(QColor::fromRgba(DefaultColor));
    // Enter and Escape are seen here before the focused box sees them.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

ColorPickerWindow::~ColorPickerWindow() = default;

void ColorPickerWindow::InitializeComponent()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    m_card = PickerSurface(content, u"OztCardFillBrush"_qs, u"OztRadiusControl"_qs);
    outer->addWidget(m_card);

    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 10, 12, 12);
    rows->setSpacing(0);

    // Row 0: the title bar.
    m_titleBar = new QWidget;
    m_titleBar->setFixedHeight(28);
    auto* title = new QHBoxLayout(m_titleBar);
    title->setContentsMargins(0, 0, 0, 0);
    m_title = SectionLabel(u"调色盘"_qs, 14);
    m_title->setFont(PixelFont(14, QFont::DemiBold));
    m_labels << m_title;
    title->addWidget(m_title, 1, Qt::AlignVCenter);
    m_closeButton = new StyledButton;
    m_closeButton->setFixedSize(24, 24);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QAbstractButton::clicked, this, &ColorPickerWindow::OnCancelClick);
    title->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    rows->addWidget(m_titleBar);
    rows->addSpacing(8);

    // Row 2: the square and the hue strip.
    auto* pickers = new QHBoxLayout;
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->setSpacing(6);
    m_svPanel = new ColorPickerPanel(3);
    m_svPanel->setObjectName(u"SvPanel"_qs);
    m_svPanel->setFixedHeight(120);
    m_svPanel->setFocusPolicy(Qt::ClickFocus);
    m_svPanel->SetBackground(QBrush(Qt::red));
    m_svPanel->SetOverlays({
        ColorPickerPanel::Gradient(0, 0, 1, 0, {{0, QColor::fromRgba(0xFFFFFFFF)}, {1, QColor::fromRgba(0x00FFFFFF)}}),
        ColorPickerPanel::Gradient(0, 0, 0, 1, {{0, QColor::fromRgba(0x00FFFFFF)}, {1, QColor::fromRgba(0xFF000000)}}),
    });
    m_svSelector = new RingMark(m_svPanel);
    m_svSelector->setObjectName(u"SvSelector"_qs);
    m_svSelector->setFixedSize(ColorPickerColorModel::SvSelectorSize.toSize());
    m_svSelector->setAttribute(Qt::WA_TransparentForMouseEvents);
    pickers->addWidget(m_svPanel, 1);

    // The strip's selector overhangs it by 2 on each side: its host is wider.
    auto* hueHost = new QWidget;
    hueHost->setFixedSize(24, 120);
    m_hueStrip = new ColorPickerPanel(3, hueHost);
    m_hueStrip->setGeometry(2, 0, 20, 120);
    m_hueStrip->setFocusPolicy(Qt::ClickFocus);
    m_hueStrip->SetBackground(ColorPickerPanel::Gradient(0, 0, 0, 1,
                                                         {{0, QColor::fromRgba(0xFFFF0000)},
                                                          {0.167, QColor::fromRgba(0xFFFFFF00)},
                                                          {0.333, QColor::fromRgba(0xFF00FF00)},
                                                          {0.5, QColor::fromRgba(0xFF00FFFF)},
                                                          {0.667, QColor::fromRgba(0xFF0000FF)},
                                                          {0.833, QColor::fromRgba(0xFFFF00FF)},
                                                          {1, QColor::fromRgba(0xFFFF0000)}}));
    m_hueSelector = SelectorBar(hueHost, ColorPickerColorModel::HueSelectorSize, u"HueSelector"_qs);
    pickers->addWidget(hueHost);
    rows->addLayout(pickers);
    rows->addSpacing(12);

    // Row 4: the alpha track.
    m_alphaPanel = new QWidget;
    m_alphaPanel->setObjectName(u"AlphaPanel"_qs);
    m_alphaPanel->setFixedHeight(18);
    auto* alphaFill = new QVBoxLayout(m_alphaPanel);
    alphaFill->setContentsMargins(0, 0, 0, 0);
    m_alphaTrack = new ColorPickerPanel(3);
    m_alphaTrack->setObjectName(u"AlphaTrack"_qs);
    m_alphaTrack->setFocusPolicy(Qt::ClickFocus);
    alphaFill->addWidget(m_alphaTrack);
    m_alphaSelector = SelectorBar(m_alphaPanel, ColorPickerColorModel::AlphaSelectorSize, u"AlphaSelector"_qs);
    rows->addWidget(m_alphaPanel);
    rows->addSpacing(15);

    // Row 6: the preview and the boxes.
    auto* values = new QHBoxLayout;
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(10);
    m_preview = new ContinuousBorder;
    m_preview->setObjectName(u"PreviewBorder"_qs);
    m_preview->setFixedSize(42, 42);
    m_preview->SetCornerRadius(Controls::CornerRadius(4));
    m_preview->SetBorderBrushResource(u"OztBorderBrush"_qs);
    m_preview->SetBorderThickness(1);
    values->addWidget(m_preview);

    auto* hexColumn = new QVBoxLayout;
    hexColumn->setSpacing(0);
    QLabel* hexLabel = SectionLabel(u"HEX"_qs, 11);
    m_labels << hexLabel;
    hexColumn->addWidget(hexLabel);
    hexColumn->addSpacing(3);
    m_hexBox = InputBox(u"HexBox"_qs, 12, false);
    ContinuousBorder* hexFrame = PickerSurface(m_hexBox, u"OztInputBgBrush"_qs, u"OztRadiusControl"_qs);
    hexFrame->SetPadding(QMarginsF(8, 0, 8, 0));
    hexFrame->setFixedSize(100, 30);
    hexColumn->addWidget(hexFrame);
    values->addLayout(hexColumn);

    auto* rgbColumn = new QVBoxLayout;
    rgbColumn->setSpacing(0);
    QLabel* rgbLabel = SectionLabel(u"RGB"_qs, 11);
    m_labels << rgbLabel;
    rgbColumn->addWidget(rgbLabel);
    rgbColumn->addSpacing(3);
    auto* rgbRow = new QHBoxLayout;
    rgbRow->setSpacing(3); // the frames' margins 2 | 1 1 | 2
    m_rBox = InputBox(u"RBox"_qs, 11, true);
    m_gBox = InputBox(u"GBox"_qs, 11, true);
    m_bBox = InputBox(u"BBox"_qs, 11, true);
    for (QLineEdit* box : {m_rBox, m_gBox, m_bBox}) {
        ContinuousBorder* frame = PickerSurface(box, u"OztInputBgBrush"_qs, u"OztRadiusControl"_qs);
        frame->setFixedHeight(30);
        rgbRow->addWidget(frame, 1);
        connect(box, &QLineEdit::textChanged, this, [this, box] { OnRgbTextChanged(box); });
    }
    rgbColumn->addLayout(rgbRow);
    values->addLayout(rgbColumn, 1);
    auto* valuesHost = new QWidget;
    valuesHost->setFixedHeight(42);
    valuesHost->setLayout(values);
    values->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(valuesHost);
    rows->addSpacing(15);
    connect(m_hexBox, &QLineEdit::textChanged, this, &ColorPickerWindow::OnHexTextChanged);

    // Rows 8 and 10: the presets.
    QLabel* presetsLabel = SectionLabel(u"快速选择"_qs, 11);
    m_labels << presetsLabel;
    rows->addWidget(presetsLabel, 0, Qt::AlignTop);
    rows->addSpacing(6);
    auto* presetsHost = new QWidget;
    presetsHost->setFixedHeight(78);
    auto* presets = new QGridLayout(presetsHost);
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(0);
    presets->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    constexpr int PerRow = 10; // 26-wide items in the 264-wide card
    for (int i = 0; i < PresetTags.size(); ++i) {
        const QString& tag = PresetTags.at(i);
        auto* swatch = new StyledButton;
        Controls::StyleClasses::Set(swatch, u"pickerSwatch"_qs);
        swatch->setProperty("tag", tag);
        swatch->setFocusPolicy(Qt::NoFocus);
        swatch->setToolTip(tag);
        auto* chip = new ContinuousBorder;
        chip->setFixedSize(20, 20);
        chip->SetCornerRadius(Controls::CornerRadius(3));
        chip->SetBackground(QBrush(QColor::fromRgba(Core::HexColor::Parse(tag).value_or(0))));
        if (tag == u"#FFFFFFFF"_qs) {
            chip->SetBorderBrushResource(u"OztBorderBrush"_qs);
            chip->SetBorderThickness(1);
        }
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        swatch->ContentRow()->addWidget(chip);
        connect(swatch, &QAbstractButton::clicked, this, [this, tag] { OnPresetClick(tag); });
        presets->addWidget(swatch, i / PerRow, i % PerRow);
        m_swatches << swatch;
    }
    rows->addWidget(presetsHost);
    rows->addSpacing(8);

    // Row 12: the buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    const auto button = [](const QString& text, const QString& styleClass) {
        auto* b = new StyledButton;
        Controls::StyleClasses::Set(b, styleClass);
        b->setMinimumWidth(112);
        b->ContentRow()->addWidget(new QLabel(text));
        b->RefreshStyle();
        return b;
    };
    StyledButton* cancel = button(u"取消"_qs, u"secondary"_qs);
    StyledButton* ok = button(u"确定"_qs, u"primary"_qs);
    connect(cancel, &QAbstractButton::clicked, this, &ColorPickerWindow::OnCancelClick);
    connect(ok, &QAbstractButton::clicked, this, &ColorPickerWindow::OnOkClick);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    rows->addStretch(1);
    rows->addLayout(buttons);
}

void ColorPickerWindow::UseWorkspaceAppearance()
{
    // The picker's workspace set: the workspace look, its menus and tooltips.
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    // The stock fields paint with the workspace colours of their frames.
    Themes::ApplicationPalette::FollowIn(this);

    // The picker's own style for its swatches.
    Themes::StyleRule swatch;
    swatch.TypeKey = u"Button"_qs;
    swatch.Classes = {u"pickerSwatch"_qs};
    swatch.Setters = {
        {u"Width"_qs, Themes::StyleValue::Of(20.0)},
        {u"Height"_qs, Themes::StyleValue::Of(20.0)},
        {u"MinWidth"_qs, Themes::StyleValue::Of(20.0)},
        {u"MinHeight"_qs, Themes::StyleValue::Of(20.0)},
        {u"Padding"_qs, Themes::StyleValue::Of(QVariant::fromValue(QMarginsF()))},
        {u"Margin"_qs, Themes::StyleValue::Of(QVariant::fromValue(QMarginsF(0, 0, 6, 6)))},
        {u"BorderBrush"_qs, Themes::StyleValue::Resource(u"OztBorderBrush"_qs)},
        {u"BorderThickness"_qs, Themes::StyleValue::Of(1.0)},
        {u"Background"_qs, Themes::StyleValue::Of(QBrush(QColor::fromRgba(0x00FFFFFF)))},
        {u"CornerRadius"_qs, Themes::StyleValue::Resource(u"OztRadiusSmall"_qs)},
        {u"Cursor"_qs, Themes::StyleValue::Of(int(Qt::PointingHandCursor))},
    };
    Themes::ThemeStyles::Of(this).Add(swatch);
    Themes::ThemeStyles::Of(this).Add(ValueBoxRules());
    for (QLineEdit* box : {m_hexBox, m_rBox, m_gBox, m_bBox}) {
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(box, &restyle);
    }
    for (StyledButton* button : findChildren<StyledButton*>())
        button->RefreshStyle();

    // The close button shows the cross icon.
    Controls::StyledPath* icon = Controls::MakeWorkspaceCloseIcon();
    Themes::StyleRule iconSize;
    iconSize.TypeKey = u"Path"_qs;
    iconSize.Classes = {u"workspaceIcon"_qs}; // ranks with the shared icon rule, after it
    iconSize.Setters = {{u"Width"_qs, Themes::StyleValue::Of(12.0)}, {u"Height"_qs, Themes::StyleValue::Of(12.0)}};
    Themes::ThemeStyles::Of(icon).Add(iconSize);
    icon->RefreshStyle();
    m_closeButton->ContentRow()->addWidget(icon);
    m_closeButton->setAccessibleName(u"关闭"_qs);
    m_closeButton->setToolTip(u"关闭"_qs);

    connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, this,
            &ColorPickerWindow::ApplyTextColors);
    ApplyTextColors();
}

void ColorPickerWindow::ApplyTextColors()
{
    const QColor text = ThemeResolver::Instance().BrushColorOr(this, u"OztTextPrimaryBrush"_qs, Qt::black);
    for (QLabel* label : m_labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    for (QLineEdit* box : {m_hexBox, m_rBox, m_gBox, m_bBox}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, text);
        box->setPalette(palette);
    }
}

void ColorPickerWindow::ApplyShapeMask()
{
    // Without a compositor the transparent corners would show black: only
    // the card is drawn.
    if (WindowHelper::HasCompositor())
        return;
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const double radius = m_card->CornerRadius().TopLeft * ratio;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width() * ratio, height() * ratio), radius, radius);
    WindowHelper::SetBoundingRegion(static_cast<NativeHandle>(winId()), QRegion(outline.toFillPolygon().toPolygon()));
}

void ColorPickerWindow::SetColor(const QColor& color)
{
    m_hsv = ColorPickerColorModel::RgbToHsv(color.red(), color.green(), color.blue());
    m_alpha = color.alpha() / 255.0;
    UpdateColor();
}

void ColorPickerWindow::UpdateColor()
{
    m_current = ColorPickerColorModel::HsvToRgb(m_hsv.Hue, m_hsv.Saturation, m_hsv.Value, m_alpha);
    m_svPanel->SetBackground(QBrush(ColorPickerColorModel::HsvToRgb(m_hsv.Hue, 1, 1, 1)));
    m_preview->SetBackground(QBrush(m_current));
    QColor clear = m_current, solid = m_current;
    clear.setAlpha(0);
    solid.setAlpha(255);
    m_alphaTrack->SetBackground(ColorPickerPanel::Gradient(0, 0, 1, 0, {{0, clear}, {1, solid}}));
    UpdateSelectors();
    WriteTexts();
}

void ColorPickerWindow::WriteTexts()
{
    m_updatingText = true;
    const auto write = [this](QLineEdit* box, const QString& text) {
        if (box != m_typingBox && box->text() != text)
            box->setText(text);
    };
    write(m_hexBox, ColorPickerColorModel::HexBoxText(m_current));
    write(m_rBox, QString::number(m_current.red()));
    write(m_gBox, QString::number(m_current.green()));
    write(m_bBox, QString::number(m_current.blue()));
    m_updatingText = false;
}

void ColorPickerWindow::UpdateSelectors()
{
    const ColorPickerColorModel::SelectorMargins margins =
        ColorPickerColorModel::Selectors(m_hsv, m_alpha, m_svPanel->size(), m_alphaPanel->width());
    const auto at = [](double value) { return int(std::lround(value)); };
    m_svSelector->move(at(margins.Sv.x()), at(margins.Sv.y()));
    // The strip sits 2 into its host, which the selector's left of -2 undoes.
    m_hueSelector->move(at(m_hueStrip->x() + ColorPickerColorModel::HueSelectorLeft), at(margins.HueTop));
    m_alphaSelector->move(at(margins.AlphaLeft), 0);
}

void ColorPickerWindow::OnPointer(int target, QWidget* panel, const QPointF& position)
{
    switch (target) {
    case SvTarget:
        m_hsv.Saturation = ColorPickerColorModel::Fraction(position.x(), panel->width());
        m_hsv.Value = 1 - ColorPickerColorModel::Fraction(position.y(), panel->height());
        break;
    case HueTarget:
        m_hsv.Hue = ColorPickerColorModel::Fraction(position.y(), panel->height()) * 360;
        break;
    case AlphaTarget:
        m_alpha = ColorPickerColorModel::Fraction(position.x(), panel->width());
        break;
    default:
        return;
    }
    UpdateColor();
}

void ColorPickerWindow::OnHexTextChanged()
{
    if (m_updatingText)
        return;
    const QString text = m_hexBox->text();
    if (text.trimmed().isEmpty())
        return;
    const std::optional<QColor> color = ColorPickerColorModel::ParseColorText(text);
    if (!color)
        return;
    m_typingBox = m_hexBox->hasFocus() ? m_hexBox : nullptr;
    SetColor(*color);
    m_typingBox = nullptr;
}

void ColorPickerWindow::OnRgbTextChanged(QLineEdit* box)
{
    if (m_updatingText)
        return;
    const auto r = ColorPickerColorModel::ParseChannelText(m_rBox->text());
    const auto g = ColorPickerColorModel::ParseChannelText(m_gBox->text());
    const auto b = ColorPickerColorModel::ParseChannelText(m_bBox->text());
    if (!r || !g || !b)
        return;
    m_hsv = ColorPickerColorModel::RgbToHsv(*r, *g, *b);
    m_typingBox = box->hasFocus() ? box : nullptr;
    UpdateColor();
    m_typingBox = nullptr;
}

void ColorPickerWindow::OnPresetClick(const QString& tag)
{
    if (const auto argb = Core::HexColor::Parse(tag))
        SetColor(QColor::fromRgba(*argb));
}

void ColorPickerWindow::OnCancelClick()
{
    m_result.reset();
    done(QDialog::Rejected);
}

void ColorPickerWindow::OnOkClick()
{
    m_result = m_current;
    done(QDialog::Accepted);
}

bool ColorPickerWindow::OnKey(int key)
{
    if (key == Qt::Key_Escape) {
        OnCancelClick();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        WriteTexts();
        OnOkClick();
        return true;
    }
    return false;
}

bool ColorPickerWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (OnKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::FocusOut:
        // The box typed in takes the dialog's form once the user leaves it.
        if (watched == m_hexBox || watched == m_rBox || watched == m_gBox || watched == m_bBox)
            WriteTexts();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_titleBar && event->type() == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::LeftButton && windowHandle())
                windowHandle()->startSystemMove(); // refused by some window managers: ignored
            break;
        }
        const int target = watched == m_svPanel      ? SvTarget
                           : watched == m_hueStrip   ? HueTarget
                           : watched == m_alphaTrack ? AlphaTarget
                                                     : NoTarget;
        if (target == NoTarget)
            break;
        // Qt keeps sending moves to the pressed widget until release, also
        // outside it: a drag past an edge stays clamped to it.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragTarget = target;
            OnPointer(target, static_cast<QWidget*>(watched), mouse->position());
        } else if (event->type() == QEvent::MouseMove && m_dragTarget == target &&
                   (mouse->buttons() & Qt::LeftButton)) {
            OnPointer(target, static_cast<QWidget*>(watched), mouse->position());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragTarget = NoTarget;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ColorPickerWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateSelectors();
    ApplyShapeMask();
    const QPointer<ColorPickerWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->isVisible())
                Platform::NativeMethods::SetForegroundWindow(static_cast<NativeHandle>(self->winId()));
        },
        Qt::QueuedConnection);
}

void ColorPickerWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    UpdateSelectors();
}

void ColorPickerWindow::PositionWindow(QWidget* owner, QWidget* anchor)
{
    try {
        const QWidget* scaleSource = owner ? owner : this;
        const double scale = scaleSource->devicePixelRatioF();
        const QRect area = ColorPickerPlacement::AreaFor(Platform::MonitorHelper::GetMonitorAtCursor(),
                                                         Platform::MonitorHelper::GetWorkAreaRects());
        std::optional<ColorPickerPlacement::Anchor> placedAnchor;
        if (anchor && anchor->isVisible() && anchor->window()->windowHandle()) {
            ColorPickerPlacement::Anchor a;
            const QScreen* screen = anchor->screen();
            if (!screen)
                throw std::runtime_error("anchor without a screen");
            a.TopLeft = ScreenPixels::ToPhysical(*screen, anchor->mapToGlobal(QPoint(0, 0)));
            a.Bottom = ScreenPixels::ToPhysical(*screen, anchor->mapToGlobal(QPoint(0, anchor->height()))).y();
            a.LogicalWidth = anchor->width();
            placedAnchor = a;
        }
        const QPoint physical =
            ColorPickerPlacement::PositionWindow(QSizeF(WindowWidth, WindowHeight), scale, area, placedAnchor);
        // Qt places windows in device-independent pixels: the one division.
        const QScreen* target = ScreenPixels::ScreenAtPhysical(physical);
        move(target ? ScreenPixels::FromPhysical(*target, physical)
                    : (QPointF(physical) / (scale > 0 ? scale : 1.0)).toPoint());
    } catch (const std::exception& error) {
        AppLogger::Warn(u"ColorPickerWindow.PositionWindow: 计算定位异常："_qs + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<QColor>> ColorPickerWindow::PickAsync(QWidget* owner, QColor initial, QWidget* anchor)
{
    const QPointer<QWidget> ownerWindow = owner ? owner->window() : nullptr;
    const QPointer<QWidget> anchorGuard = anchor;
    const QPointer<ColorPickerWindow> dialog = new ColorPickerWindow(ownerWindow);
    dialog->SetColor(initial);

    const NativeHandle handle = ownerWindow ? static_cast<NativeHandle>(ownerWindow->internalWinId()) : 0;
    bool enforced = false, topmost = false;
    try {
        if (handle && WindowHelper::IsEnforceTopmostActive(handle)) {
            enforced = true;
            WindowHelper::StopEnforceTopmost(handle);
        }
    } catch (...) {
    }
    try {
        topmost = handle && WindowHelper::IsTopmost(handle);
        if (topmost)
            WindowHelper::ClearTopmost(handle);
    } catch (...) {
    }

    // Over the capture overlay no managed window shows: the dialog goes
    // above it unmanaged while it is open.
    std::unique_ptr<ModalOverOverlay> overOverlay;
    if (auto* overlay = qobject_cast<CaptureWindow*>(ownerWindow.data()))
        overOverlay = std::make_unique<ModalOverOverlay>(overlay, *dialog);
    dialog->setWindowModality(Qt::WindowModal);
    // Placed before its native window exists: moving an unmapped native window
    // races the window manager's framing, and Qt could keep 0,0 as its place,
    // so hover and popups would land wrong.
    dialog->PositionWindow(ownerWindow, anchorGuard);
    WindowHelper::HideFromTaskSwitchers(static_cast<NativeHandle>(dialog->winId()));

    OverlayCompletion closed;
    std::optional<QColor> result;
    connect(dialog, &QDialog::finished, &closed, [&closed, &result, dialog] {
        if (dialog)
            result = dialog->DialogResult();
        closed.Complete();
    });
    // An owner that goes away takes the dialog with it.
    connect(
        dialog, &QObject::destroyed, &closed, [&closed] { closed.Complete(); }, Qt::QueuedConnection);
    dialog->open();
    co_await closed.Wait();
    overOverlay.reset();

    if (ownerWindow && ownerWindow->isVisible() && handle) {
        try {
            if (topmost)
                WindowHelper::ForceTopmost(handle);
            if (enforced)
                WindowHelper::EnforceTopmost(handle);
        } catch (...) {
        }
    }
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

} // namespace Ostrane::Windows
