#include "controls/CaptureSelectionToolbar.h"

#include "controls/ContinuousBorder.h"
#include "controls/SelectionModeIconGeometry.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ToolbarStyleSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Ostrane::Controls {

namespace {

// The divider between the modes and the close button.
class Separator : public QWidget
{
public:
    explicit Separator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(1, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto brush = Themes::ThemeResolver::Instance().ResolveBrush(this, QStringLiteral("OztSeparatorBrush"));
        if (!brush)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), *brush);
    }
};

Themes::StyleRule LocalRule(const QStringList& classes, const QStringList& states, const QString& property,
                            const QString& key)
{
    Themes::StyleRule rule;
    rule.TypeKey = QStringLiteral("Button");
    rule.Classes = classes;
    rule.States = states;
    rule.Setters.append({property, Themes::StyleValue::Resource(key)});
    // State looks paint the button's presenter.
    return states.isEmpty() ? rule : rule.OnPresenters();
}

// The bar's own looks of the mode and action buttons, after the toolbar
// sheet.
QList<Themes::StyleRule> LocalRules()
{
    const QString mode = QStringLiteral("selectionMode"), action = QStringLiteral("selectionAction");
    const QString background = QStringLiteral("Background"), border = QStringLiteral("BorderBrush");
    const QString hover = QStringLiteral("pointerover"), pressed = QStringLiteral("pressed");
    const QString selectedBrush = QStringLiteral("OztSelectionToolbarSelectedBrush");
    const QString hoverBrush = QStringLiteral("OztSelectionToolbarHoverBrush");
    const QString pressedBrush = QStringLiteral("OztSelectionToolbarPressedBrush");
    const QString glassBorder = QStringLiteral("OztSelectionToolbarGlassBorderBrush");
    return {
        LocalRule({mode, QStringLiteral("selected")}, {}, background, selectedBrush),
        LocalRule({mode, QStringLiteral("selected")}, {}, border, glassBorder),
        LocalRule({mode}, {hover}, background, hoverBrush),
        LocalRule({action}, {hover}, background, hoverBrush),
        LocalRule({mode, QStringLiteral("selected")}, {hover}, background, pressedBrush),
        LocalRule({mode}, {pressed}, background, pressedBrush),
        LocalRule({action}, {pressed}, background, pressedBrush),
        LocalRule({mode}, {QStringLiteral("focus-visible")}, border, QStringLiteral("OztIconBrush")),
        LocalRule({action}, {QStringLiteral("focus-visible")}, border, QStringLiteral("OztIconBrush")),
    };
}

StyledButton* MakeButton(QWidget* parent, const char* name, const QStringList& classes, const QString& toolTip,
                         const QString& accessibleName)
{
    auto* button = new StyledButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty(StyleClasses::PropertyName, classes);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    return button;
}

// Icon and label in a row of spacing 6, vertically centred.
void AddIconAndLabel(StyledButton* button, const QPainterPath& icon, const QString& label)
{
    auto* path = new StyledPath(icon, button);
    path->setProperty(StyleClasses::PropertyName, QStringList{QStringLiteral("icon"), QStringLiteral("iconFill")});
    auto* text = new QLabel(label, button);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->ContentRow()->setSpacing(6);
    button->ContentRow()->addWidget(path, 0, Qt::AlignVCenter);
    button->ContentRow()->addWidget(text, 0, Qt::AlignVCenter);
    button->RefreshStyle();
}

} // namespace

CaptureSelectionToolbar::CaptureSelectionToolbar(QWidget* parent)
    : QWidget(parent)
{
    InitializeComponent();
}

void CaptureSelectionToolbar::InitializeComponent()
{
    auto* rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);

    auto* scope = new QWidget(this);
    scope->setObjectName(QStringLiteral("SelectionThemeScope"));
    Themes::ThemeResolver::SetRequestedVariant(scope, Themes::ThemeVariant::Dark);
    rootLayout->addWidget(scope);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);

    m_surface = new ContinuousBorder(scope);
    m_surface->setObjectName(QStringLiteral("SelectionSurface"));
    Themes::ToolbarStyleSheet::IncludeInto(m_surface);
    Themes::ThemeStyles::Of(m_surface).Add(LocalRules());
    m_surface->SetBackgroundResource(QStringLiteral("OztSelectionToolbarGlassBrush"));
    m_surface->SetBorderBrushResource(QStringLiteral("OztSelectionToolbarGlassBorderBrush"));
    m_surface->SetBorderThickness(1);
    m_surface->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    m_surface->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    scopeLayout->addWidget(m_surface);

    auto* inner = new ContinuousBorder(m_surface);
    inner->SetBackground(QBrush(QColor::fromRgba(0x00FFFFFF)));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);
    m_surface->SetChild(inner);

    auto* row = new QWidget(inner);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->setAlignment(Qt::AlignVCenter);
    inner->SetChild(row);

    const QString tool = QStringLiteral("tool"), mode = QStringLiteral("selectionMode");
    const QString action = QStringLiteral("selectionAction");
    m_rectangle = MakeButton(row, "BtnRectangle", {tool, mode, SelectedClass}, QStringLiteral("矩形选区 · 拖动框选"),
                             QStringLiteral("矩形选区"));
    AddIconAndLabel(m_rectangle, SelectionModeIconGeometry::RectangleIcon(), QStringLiteral("矩形"));
    m_freehand = MakeButton(row, "BtnFreehand", {tool, mode}, QStringLiteral("选区 · 按住鼠标描绘轮廓，松手自动闭合"),
                            QStringLiteral("选区"));
    AddIconAndLabel(m_freehand, SelectionModeIconGeometry::FreehandIcon(), QStringLiteral("选区"));
    m_pen = MakeButton(row, "BtnPen", {tool, mode}, QStringLiteral("钢笔选区 · 点击加直线节点，拖动绘制曲线"),
                       QStringLiteral("钢笔选区"));
    AddIconAndLabel(m_pen, SelectionModeIconGeometry::PenIcon(), QStringLiteral("钢笔"));
    m_fullScreen = MakeButton(row, "BtnFullScreen", {tool, action}, QStringLiteral("全屏截图（当前屏幕，直接完成）"),
                              QStringLiteral("全屏截图"));
    AddIconAndLabel(m_fullScreen, SelectionModeIconGeometry::FullScreenIcon(), QStringLiteral("全屏"));
    auto* separator = new Separator(row);
    m_close = MakeButton(row, "BtnClose", {QStringLiteral("toolIcon"), action}, QStringLiteral("取消截图"),
                         QStringLiteral("取消截图"));
    auto* closeIcon = new StyledPath(SelectionModeIconGeometry::CloseIcon(), m_close);
    closeIcon->setProperty(StyleClasses::PropertyName, QStringList{QStringLiteral("icon")});
    m_close->ContentRow()->addWidget(closeIcon, 0, Qt::AlignCenter);

    for (QWidget* w : {static_cast<QWidget*>(m_rectangle), static_cast<QWidget*>(m_freehand),
                       static_cast<QWidget*>(m_pen), static_cast<QWidget*>(m_fullScreen)})
        rowLayout->addWidget(w, 0, Qt::AlignVCenter);
    rowLayout->addSpacing(6);
    rowLayout->addWidget(separator, 0, Qt::AlignVCenter);
    rowLayout->addSpacing(6);
    rowLayout->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(m_rectangle, &QAbstractButton::clicked, this, &CaptureSelectionToolbar::OnRectangleClick);
    connect(m_freehand, &QAbstractButton::clicked, this, &CaptureSelectionToolbar::OnFreehandClick);
    connect(m_pen, &QAbstractButton::clicked, this, &CaptureSelectionToolbar::OnPenClick);
    connect(m_fullScreen, &QAbstractButton::clicked, this, &CaptureSelectionToolbar::OnFullScreenClick);
    connect(m_close, &QAbstractButton::clicked, this, &CaptureSelectionToolbar::OnCloseClick);

    // The styles now reach every element under the surface.
    for (auto* styled : findChildren<StyledButton*>())
        styled->RefreshStyle();
    for (auto* path : findChildren<StyledPath*>())
        path->RefreshStyle();
}

void CaptureSelectionToolbar::SelectMode(Mode mode)
{
    m_mode = mode;
    StyleClasses::Set(m_rectangle, SelectedClass, mode == Mode::Rectangle);
    StyleClasses::Set(m_freehand, SelectedClass, mode == Mode::Freehand);
    StyleClasses::Set(m_pen, SelectedClass, mode == Mode::Pen);
    emit ModeChanged(mode);
}

void CaptureSelectionToolbar::Render(QPainter& painter)
{
    render(&painter);
}

} // namespace Ostrane::Controls
