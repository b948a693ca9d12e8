#include "controls/ThemedToolTip.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleValues.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>

#include <climits>
#include <cmath>

namespace Ostrane::Controls {

namespace {

constexpr int PointerGap = 16; // below the pointer, clear of its shape

// Words wrap; a word wider than the tip breaks where it must.
QTextOption Wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

constexpr Qt::WindowFlags TipFlags = Qt::ToolTip | Qt::FramelessWindowHint;

} // namespace

ThemedToolTip& ThemedToolTip::Instance()
{
    // Owned by the application so that it goes before the display does.
    static QPointer<ThemedToolTip> tip;
    if (!tip) {
        tip = new ThemedToolTip();
        connect(qApp, &QCoreApplication::aboutToQuit, tip.data(), &QObject::deleteLater);
    }
    return *tip;
}

ThemedToolTip::ThemedToolTip()
    : QWidget(nullptr, TipFlags)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("ToolTip"));
    setProperty(StyleValues::ThemeProperty,
                QVariant::fromValue(Themes::ControlResources::Instance().Theme(QStringLiteral("ToolTip"))));
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &ThemedToolTip::Hide);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &ThemedToolTip::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &ThemedToolTip::RefreshStyle);
    RefreshStyle();
}

void ThemedToolTip::ShowText(const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs)
{
    if (text.isEmpty())
        Instance().Hide();
    else
        Instance().Show(globalPos, text, widget, displayMs);
}

void ThemedToolTip::HideText()
{
    Instance().Hide();
}

void ThemedToolTip::RefreshStyle()
{
    const StyleValues values(this, QStringLiteral("ToolTip"));
    const Themes::ControlTemplatePtr look = values.Template();
    if (!look || look->Parts.size() < 2)
        return;
    const StyleValues box(values, look->Parts.at(0));
    const StyleValues text(values, look->Parts.at(1));
    m_background = box.BrushOr(QStringLiteral("Background"), QBrush());
    m_borderBrush = box.BrushOr(QStringLiteral("BorderBrush"), QBrush());
    m_borderThickness = box.NumberOr(QStringLiteral("BorderThickness"), 0);
    m_cornerRadius = box.Radius(QStringLiteral("CornerRadius")).value_or(Controls::CornerRadius());
    const auto continuous = box.Literal(QString::fromLatin1(Themes::ControlResources::ContinuousCornersValue));
    m_continuousCorners = continuous && continuous->toBool();
    m_padding = box.Thickness(QStringLiteral("Padding")).value_or(QMarginsF());
    m_maxWidth = box.NumberOr(QStringLiteral("MaxWidth"), 0);
    m_foreground = text.BrushOr(QStringLiteral("Foreground"), QBrush(Qt::black));
    QFont styled = font();
    styled.setPixelSize(std::max(1, static_cast<int>(std::lround(text.NumberOr(QStringLiteral("FontSize"), 12)))));
    setFont(styled);
    if (isVisible())
        resize(sizeHint());
    Reshape();
    update();
}

QPainterPath ThemedToolTip::Outline(const QRectF& box, double inset) const
{
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    const double radius = std::max(0.0, m_cornerRadius.TopLeft - inset);
    if (m_continuousCorners)
        return ContinuousCorners::Create(inner, Controls::CornerRadius(radius));
    QPainterPath circular;
    circular.addRoundedRect(inner, radius, radius);
    return circular;
}

void ThemedToolTip::Reshape()
{
    // Without a compositor the clear corners would show black: the window
    // takes the outline's shape instead.
    if (Platform::WindowHelper::HasCompositor())
        clearMask();
    else
        setMask(QRegion(Outline(QRectF(rect()), 0).toFillPolygon().toPolygon()));
}

void ThemedToolTip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Reshape();
}

QSizeF ThemedToolTip::TextSize() const
{
    const double chromeX = m_padding.left() + m_padding.right() + 2 * m_borderThickness;
    const double limit = m_maxWidth > 0 ? std::floor(m_maxWidth - chromeX) : 1e6;
    QTextLayout layout(m_text, font());
    layout.setTextOption(Wrapping());
    double height = 0, width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(limit);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(std::ceil(width), std::ceil(height));
}

QSize ThemedToolTip::sizeHint() const
{
    const QSizeF text = TextSize();
    const double width = text.width() + m_padding.left() + m_padding.right() + 2 * m_borderThickness;
    const double height = text.height() + m_padding.top() + m_padding.bottom() + 2 * m_borderThickness;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void ThemedToolTip::Show(const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs)
{
    m_text = text;
    Follow(widget);
    RefreshStyle();
    resize(sizeHint());
    QPoint at = globalPos + QPoint(0, PointerGap);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        if (at.y() + height() > area.bottom())
            at.setY(globalPos.y() - height() - 4);
    }
    move(at);
    show();
    raise();
    update();
    if (displayMs > 0 && displayMs < INT_MAX)
        m_expiry.start(displayMs);
    else
        m_expiry.stop();
}

void ThemedToolTip::Hide()
{
    m_expiry.stop();
    Follow(nullptr);
    hide();
}

void ThemedToolTip::Follow(QWidget* widget)
{
    if (m_owner != widget) {
        if (m_owner) {
            m_owner->removeEventFilter(this);
            disconnect(m_owner, &QObject::destroyed, this, &ThemedToolTip::Hide);
        }
        m_owner = widget;
        if (widget != nullptr) {
            widget->installEventFilter(this);
            connect(widget, &QObject::destroyed, this, &ThemedToolTip::Hide);
        }
    }
    // The tip resolves its styles and resources from the widget it belongs
    // to, as a popup opened from it.
    if (parentWidget() != widget)
        setParent(widget, TipFlags);
}

bool ThemedToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner) {
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Destroy:
            Hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ThemedToolTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect());
    const double t = m_borderThickness;
    painter.fillPath(Outline(outer, 0), m_borderBrush);
    painter.fillPath(Outline(outer, t), m_background);
    const QRectF inner = outer.adjusted(t, t, -t, -t);
    painter.setPen(QPen(m_foreground, 1));
    painter.setFont(font());
    painter.drawText(inner.marginsRemoved(m_padding), m_text, Wrapping());
}

} // namespace Ostrane::Controls
