#include "windows/settings/ToolbarPoolIcon.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "themes/ThemeResolver.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

namespace {

using Controls::StyledPath;

constexpr double UnsizedSide = 16;

// The one descendant of these tools that carries the icon.
QString IconHolderName(const QString& id)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("audio"), QStringLiteral("BtnAudio")},
        {QStringLiteral("keymouse"), QStringLiteral("BtnKeyMouse")},
        {QStringLiteral("fx"), QStringLiteral("BtnFx")},
        {QStringLiteral("pause"), QStringLiteral("BtnPause")},
        {QStringLiteral("playback"), QStringLiteral("BtnPlay")},
    };
    return names.value(id);
}

QWidget* Unwrapped(QWidget* control)
{
    while (control) {
        if (auto* button = qobject_cast<Controls::StyledButton*>(control))
            control = button->Content();
        else if (auto* border = qobject_cast<Controls::ContinuousBorder*>(control); border && border->Child())
            control = border->Child();
        else
            break;
    }
    return control;
}

QList<StyledPath*> SourcePaths(QWidget* control)
{
    if (auto* path = qobject_cast<StyledPath*>(control))
        return {path};
    QList<StyledPath*> paths;
    for (StyledPath* path : control->findChildren<StyledPath*>()) {
        if (path->isVisibleTo(control))
            paths.append(path);
    }
    return paths;
}

QSizeF SideOf(const StyledPath* path)
{
    const QSizeF box = path->BoxSize();
    const auto finite = [](double value) { return std::isfinite(value) && value > 0; };
    return {finite(box.width()) ? box.width() : UnsizedSide, finite(box.height()) ? box.height() : UnsizedSide};
}

bool Stroked(const QBrush& brush)
{
    return brush.style() != Qt::NoBrush;
}

void CopyLook(const StyledPath& source, StyledPath& copy, const QString& id)
{
    const bool outline = id == QStringLiteral("axis") || id == QStringLiteral("trim");
    copy.SetStrokeThickness(source.StrokeThickness());
    copy.SetLineCap(source.LineCap());
    copy.SetLineJoin(source.LineJoin());
    if (outline || Stroked(source.Stroke()))
        copy.SetStrokeResource(QStringLiteral("OztIconBrush"));
    const QBrush fill = source.Fill();
    if (outline || (fill.style() == Qt::SolidPattern && fill.color().alpha() == 0))
        copy.SetFill(Qt::transparent);
    else if (fill.style() != Qt::NoBrush || id == QStringLiteral("saveas"))
        copy.SetFillResource(QStringLiteral("OztIconBrush"));
    else
        copy.SetFill(QBrush());
}

} // namespace

ToolbarPoolIcon::ToolbarPoolIcon(int size, QSizeF extent)
    : m_panel(new QWidget(this))
    , m_extent(extent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
    m_panel->hide();
    m_panel->resize(qCeil(extent.width()), qCeil(extent.height()));
    // The copies recolour themselves; the icon paints them anew.
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

std::unique_ptr<ToolbarPoolIcon> ToolbarPoolIcon::CopyOf(QWidget* control, const QString& id, int size)
{
    if (!control)
        return nullptr;
    if (const QString holder = IconHolderName(id); !holder.isEmpty())
        control = control->objectName() == holder ? control : control->findChild<QWidget*>(holder);
    control = Unwrapped(control);
    if (!control)
        return nullptr;
    const QList<StyledPath*> sources = SourcePaths(control);
    if (sources.isEmpty())
        return nullptr;
    QSizeF extent;
    for (const StyledPath* source : sources)
        extent = extent.expandedTo(SideOf(source));
    std::unique_ptr<ToolbarPoolIcon> icon(new ToolbarPoolIcon(size, extent));
    const bool unstretched = id == QStringLiteral("keymouse") || id == QStringLiteral("fx");
    for (const StyledPath* source : sources) {
        auto* copy = new StyledPath(source->Data(), icon->m_panel);
        const QSizeF side = SideOf(source);
        copy->SetBoxSize(side.width(), side.height());
        copy->SetStretch(unstretched ? StyledPath::Stretch::None : StyledPath::Stretch::Uniform);
        for (const QString& styleClass : Controls::StyleClasses::Of(source))
            Controls::StyleClasses::Set(copy, styleClass);
        if (!Controls::StyleClasses::Has(source, QStringLiteral("icon")))
            CopyLook(*source, *copy, id);
    }
    return icon;
}

void ToolbarPoolIcon::paintEvent(QPaintEvent*)
{
    if (m_extent.isEmpty())
        return;
    const double scale = std::min(width() / m_extent.width(), height() / m_extent.height());
    QPainter painter(this);
    painter.translate((width() - m_extent.width() * scale) / 2, (height() - m_extent.height() * scale) / 2);
    painter.scale(scale, scale);
    // Each copy centred both ways in the panel.
    for (const StyledPath* path : m_panel->findChildren<StyledPath*>(Qt::FindDirectChildrenOnly)) {
        painter.save();
        painter.translate((m_extent.width() - path->BoxSize().width()) / 2,
                          (m_extent.height() - path->BoxSize().height()) / 2);
        path->Render(painter);
        painter.restore();
    }
}

} // namespace Ostrane::Windows
