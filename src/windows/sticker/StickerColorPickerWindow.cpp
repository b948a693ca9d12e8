#include "windows/sticker/StickerColorPickerWindow.h"

#include "base/util/Numeric.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "windows/sticker/StickerSharedText.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace Ostrane::Windows {

using Core::BuiltinShortcutsStore;
using Platform::NativeMethods;
using Platform::WindowHelper;

namespace {

constexpr double Pad = 1;
constexpr double GridMargin = 6;
constexpr double ZoomSide = 140;
constexpr double TextSize = 10;

double Radius(const QString& key, double fallback)
{
    const auto& resolver = Themes::ThemeResolver::Instance();
    const auto radius = resolver.ResolveCornerRadius(key);
    return radius ? radius->TopLeft : fallback;
}

void FillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

} // namespace

StickerColorPickerWindow::StickerColorPickerWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    , m_zoom(SampleSide, SampleSide, QImage::Format_ARGB32_Premultiplied)
    , m_hintText(BuildHintText())
{
    setObjectName(QStringLiteral("StickerColorPicker"));
    setWindowTitle(QStringLiteral("StickerColorPicker"));
    Themes::Workspace::IncludeInto(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(int(WidthDip), int(HeightDip));
    m_zoom.fill(Qt::transparent);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

Platform::NativeHandle StickerColorPickerWindow::ActivePickerHwnd()
{
    StickerColorPickerWindow* picker = s_active.data();
    if (!picker || !picker->isVisible() || !picker->isEnabled() || !picker->windowHandle())
        return 0;
    return picker->winId();
}

QString StickerColorPickerWindow::BuildHintText()
{
    const QMap<QString, BuiltinShortcutsStore::BuiltinShortcut> keys =
        BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("sticker"));
    const auto copy = keys.constFind(QStringLiteral("sticker.pickcopy"));
    const auto format = keys.constFind(QStringLiteral("sticker.pickformat"));
    if (copy == keys.cend() || format == keys.cend())
        return QStringLiteral("按住唤出键取色");
    return BuiltinShortcutsStore::Format(*copy) + QStringLiteral(" 复制，") + BuiltinShortcutsStore::Format(*format) +
           QStringLiteral(" 切换格式");
}

void StickerColorPickerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    EnsureToolStyle();
}

void StickerColorPickerWindow::EnsureToolStyle()
{
    if (m_toolStyleApplied || !windowHandle())
        return;
    WindowHelper::MakeToolWindowNoActivate(winId(), true);
    m_toolStyleApplied = true;
}

void StickerColorPickerWindow::ShowAboveStickers()
{
    s_active = this;
    show();
    EnsureToolStyle();
    raise();
}

double StickerColorPickerWindow::Scaling() const
{
    const double s = devicePixelRatioF();
    return s > 0 ? s : 1.0;
}

void StickerColorPickerWindow::UpdateContent(const QByteArray& sample, QColor color, bool hasColor,
                                             const QString& colorText, const QString& positionText)
{
    const qsizetype rowBytes = SampleSide * 4;
    for (int y = 0; y < SampleSide; ++y) {
        const qsizetype from = y * rowBytes;
        if (from >= sample.size())
            break;
        std::memcpy(m_zoom.scanLine(y), sample.constData() + from, size_t(std::min(rowBytes, sample.size() - from)));
    }
    m_coordText = positionText;
    m_colorText = colorText;
    m_swatch = hasColor ? QColor(color.red(), color.green(), color.blue(), 255) : QColor(0, 0, 0, 0);
    const bool light = hasColor && (2126 * color.red() + 7152 * color.green() + 722 * color.blue()) / 10000 >= 200;
    if (!m_crossSet || light != m_crossIsDark) {
        m_crossIsDark = light;
        m_crossSet = true;
    }
    update();
}

void StickerColorPickerWindow::SetColorText(const QString& text)
{
    m_colorText = text;
    update();
}

QPoint StickerColorPickerWindow::PlacementFor(const QPoint& cursor, const QSize& windowPx, double scale,
                                              const std::optional<QRect>& workArea)
{
    const int gap = Core::SaturatingRoundToInt(16 * scale);
    int x = cursor.x() + gap;
    int y = cursor.y() + gap;
    if (!workArea)
        return QPoint(x, y);
    const QRect& area = *workArea;
    if (x + windowPx.width() > area.x() + area.width())
        x = cursor.x() - gap - windowPx.width();
    if (y + windowPx.height() > area.y() + area.height())
        y = cursor.y() - gap - windowPx.height();
    return QPoint(std::max(x, area.x()), std::max(y, area.y()));
}

void StickerColorPickerWindow::PlaceNearCursor(int screenX, int screenY)
{
    const double s = Scaling();
    const QSize size(int(std::ceil((width() > 0 ? width() : WidthDip) * s)),
                     int(std::ceil((height() > 0 ? height() : HeightDip) * s)));
    const QPoint cursor(screenX, screenY);
    std::optional<QRect> workArea;
    for (const QRect& area : Platform::MonitorHelper::GetWorkAreaRects()) {
        if (area.contains(cursor)) {
            workArea = area;
            break;
        }
    }
    if (!workArea) {
        const auto monitor = Platform::MonitorHelper::GetMonitorInfoAtPoint(screenX, screenY);
        if (monitor.Found)
            workArea = monitor.Bounds;
    }
    const QPoint target = PlacementFor(cursor, size, s, workArea);
    if (target == m_positionPx)
        return;
    m_positionPx = target;
    if (windowHandle())
        NativeMethods::SetWindowPos(winId(), 0, target.x(), target.y(), size.width(), size.height(),
                                    NativeMethods::SwpNoSize | NativeMethods::SwpNoZOrder |
                                        NativeMethods::SwpNoActivate);
    else
        move((QPointF(target) / s).toPoint());
}

void StickerColorPickerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double control = Radius(QStringLiteral("OztRadiusControl"), 12);
    const QRectF outer(0, 0, WidthDip, HeightDip);
    FillRounded(painter, outer, control,
                StickerThemeColour(this, QStringLiteral("OztCardBorderColor"), QColor(0, 0, 0, 0x26)));
    const QRectF inner = outer.adjusted(Pad, Pad, -Pad, -Pad);
    FillRounded(painter, inner, Radius(QStringLiteral("OztRadiusSegmentInner"), control - 1),
                StickerThemeColour(this, QStringLiteral("OztCardFillColor"), QColor(0xFB, 0xFB, 0xFD)));
    const QColor border = StickerThemeColour(this, QStringLiteral("OztBorderColor"), QColor(0, 0, 0, 0x1F));

    // Row 1: the enlarged sample, one block per pixel, and the cross.
    const QRectF zoom((WidthDip - ZoomSide) / 2, Pad + GridMargin, ZoomSide, ZoomSide);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(zoom, control, control);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(zoom, m_zoom);
    const QColor cross =
        m_crossIsDark
            ? StickerThemeColour(this, QStringLiteral("OztMagnifierCrossDarkColor"), QColor(0, 0, 0, 0xB3))
            : StickerThemeColour(this, QStringLiteral("OztMagnifierCrossLightColor"), QColor(255, 255, 255, 0xE6));
    painter.setPen(QPen(cross, 1));
    painter.drawLine(QPointF(zoom.left(), zoom.top() + 70), QPointF(zoom.right(), zoom.top() + 70));
    painter.drawLine(QPointF(zoom.left() + 70, zoom.top()), QPointF(zoom.left() + 70, zoom.bottom()));
    painter.restore();
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(zoom.adjusted(0.5, 0.5, -0.5, -0.5), control, control);

    // Row 2: position, swatch with the colour text, hint.
    const QRectF info(zoom.left(), zoom.bottom() + 6, ZoomSide, HeightDip - zoom.bottom() - 6 - GridMargin - Pad);
    FillRounded(painter, info, control,
                StickerThemeColour(this, QStringLiteral("OztInputBgColor"), QColor(0xF2, 0xF3, 0xF5)));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(TextSize * 72.0 / 96.0);
    painter.setFont(font);
    const double line = QFontMetricsF(font).height();
    const QColor text = StickerThemeColour(this, QStringLiteral("OztTextPrimaryColor"), QColor(0x1F, 0x23, 0x29));
    double y = info.top() + 3;
    painter.setPen(text);
    painter.drawText(QRectF(info.left() + 6, y, info.width() - 12, line), Qt::AlignLeft | Qt::AlignVCenter,
                     m_coordText);
    y += line + 1;
    const QRectF swatch(info.left() + 6, y + 1 + (line - 12) / 2, 12, 12);
    const double small = Radius(QStringLiteral("OztRadiusSmall"), 4);
    FillRounded(painter, swatch, small, m_swatch);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), small, small);
    painter.setPen(text);
    painter.drawText(QRectF(swatch.right() + 6, y, info.right() - swatch.right() - 12, line),
                     Qt::AlignLeft | Qt::AlignVCenter, m_colorText);
    y += line + 1;
    painter.setOpacity(0.7);
    painter.drawText(QRectF(info.left() + 6, y, info.width() - 12, line), Qt::AlignLeft | Qt::AlignVCenter, m_hintText);
}

} // namespace Ostrane::Windows
