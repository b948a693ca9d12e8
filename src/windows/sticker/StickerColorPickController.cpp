#include "windows/sticker/StickerColorPickController.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/native/NativeMethods.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/StickerColorPickerWindow.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QElapsedTimer>
#include <QKeyEvent>

#include <cmath>
#include <limits>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::BuiltinShortcutsStore;
using Platform::NativeMethods;

namespace {

constexpr int Side = StickerColorPickerWindow::SampleSide;

qint64 MonotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

QString Hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

StickerColorPickController::StickerColorPickController(StickerWindow& sticker)
    : m_sticker(sticker)
    , m_now(&MonotonicMs)
    , m_pixels(Side * Side * 4, '\0')
{
    m_timer.setInterval(TimerIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_sticker, [this] { RefreshColorPicker(); });
}

StickerColorPickController::~StickerColorPickController()
{
    CloseColorPicker();
}

void StickerColorPickController::SetClock(std::function<qint64()> nowMs)
{
    m_now = nowMs ? std::move(nowMs) : std::function<qint64()>(&MonotonicMs);
    // Ticks of another clock say nothing about this one.
    m_lastSampleTick = std::numeric_limits<qint64>::min() / 2;
}

int StickerColorPickController::SummonModifiers()
{
    if (m_sticker.m_shortcutRevision != BuiltinShortcutsStore::ChangeVersion())
        m_sticker.RefreshCloudShortcuts();
    const auto binding = m_sticker.m_keyMap.constFind(QStringLiteral("sticker.pickhold"));
    return binding != m_sticker.m_keyMap.cend() ? binding->Modifiers : BuiltinShortcutsStore::Modifier::Shift;
}

int StickerColorPickController::ColorPickerSummonVirtualKey()
{
    const int modifiers = SummonModifiers();
    if (modifiers == BuiltinShortcutsStore::Modifier::Alt)
        return NativeMethods::VkMenu;
    if (modifiers == BuiltinShortcutsStore::Modifier::Control)
        return NativeMethods::VkControl;
    return NativeMethods::VkShift;
}

bool StickerColorPickController::IsSummonKeyDown()
{
    return (NativeMethods::GetAsyncKeyState(ColorPickerSummonVirtualKey()) & NativeMethods::KeyDownBit) != 0;
}

bool StickerColorPickController::IsColorPickerSummonKey(int key)
{
    return BuiltinShortcutsStore::ModifierOfKey(key) == SummonModifiers();
}

bool StickerColorPickController::ModifiersIncludeSummon(Qt::KeyboardModifiers modifiers)
{
    const int summon = SummonModifiers();
    const Qt::KeyboardModifier qt = summon == BuiltinShortcutsStore::Modifier::Alt       ? Qt::AltModifier
                                    : summon == BuiltinShortcutsStore::Modifier::Control ? Qt::ControlModifier
                                                                                         : Qt::ShiftModifier;
    return modifiers.testFlag(qt);
}

bool StickerColorPickController::CanShowColorPicker() const
{
    const StickerLayer* image = m_sticker.Layer(QStringLiteral("StickerImage"));
    const StickerLayer* swatch = m_sticker.Layer(QStringLiteral("StickerColorSwatch"));
    return Core::AppSettings::Current()->StickerColorPickerEnabled && !m_sticker.IsClosed() &&
           !m_sticker.IsAnnotating() && !m_sticker.IsLocked() && !m_sticker.IsClickThrough() &&
           !m_sticker.IsThumbnailMode() && !m_sticker.Image().isNull() && image && image->Visible &&
           (!swatch || !swatch->Visible) && !m_sticker.DisplayImage().isNull();
}

StickerColorPickerWindow* StickerColorPickController::Picker() const
{
    return m_picker.data();
}

bool StickerColorPickController::IsPickerVisible() const
{
    return m_picker && m_picker->isVisible();
}

bool StickerColorPickController::TryGetCursorImagePixel(QPoint& screen, QPoint& image) const
{
    screen = QPoint();
    image = QPoint();
    QPoint cursor;
    if (!NativeMethods::GetCursorPos(cursor))
        return false;
    const Platform::NativeHandle own = m_sticker.NativeWindow();
    if (!own)
        return false;
    // Under the magnifier (input-transparent) the sticker itself is found,
    // or the layered surface that draws it.
    const Platform::NativeHandle under = NativeMethods::WindowFromPoint(cursor);
    const StickerPinSync* pin = m_sticker.PinSync();
    if (under != own && !(pin && pin->Surface() && under == pin->Surface()->Handle()))
        return false;
    const QImage& bitmap = m_sticker.DisplayImage();
    const StickerLayer* control = m_sticker.Layer(QStringLiteral("StickerImage"));
    if (bitmap.isNull() || !control || bitmap.width() <= 0 || bitmap.height() <= 0 || control->Geometry.width() <= 0 ||
        control->Geometry.height() <= 0)
        return false;
    const double s = m_sticker.SafeScaling();
    const QPoint origin = m_sticker.GetWindowOriginPx();
    const double x = (cursor.x() - origin.x()) / s - StickerWindow::ShadowMarginDip - control->Geometry.x();
    const double y = (cursor.y() - origin.y()) / s - StickerWindow::ShadowMarginDip - control->Geometry.y();
    if (x < 0 || y < 0 || x >= control->Geometry.width() || y >= control->Geometry.height())
        return false;
    screen = cursor;
    image =
        QPoint(std::clamp(int(std::floor(x / control->Geometry.width() * bitmap.width())), 0, bitmap.width() - 1),
               std::clamp(int(std::floor(y / control->Geometry.height() * bitmap.height())), 0, bitmap.height() - 1));
    return true;
}

void StickerColorPickController::SamplePickerPixels(const QImage& bitmap, int cx, int cy)
{
    m_pixels.fill('\0');
    m_hasColor = false;
    m_pickedAlpha = m_pickedRed = m_pickedGreen = m_pickedBlue = 0;
    try {
        const int x0 = std::max(0, cx - Radius), x1 = std::min(cx + Radius + 1, bitmap.width());
        const int y0 = std::max(0, cy - Radius), y1 = std::min(cy + Radius + 1, bitmap.height());
        if (x0 >= x1 || y0 >= y1)
            return;
        // Only the neighbourhood is read; other formats are converted for it alone.
        const QImage source = bitmap.format() == QImage::Format_ARGB32 ||
                                      bitmap.format() == QImage::Format_ARGB32_Premultiplied ||
                                      bitmap.format() == QImage::Format_RGB32
                                  ? bitmap
                                  : bitmap.copy(x0, y0, x1 - x0, y1 - y0).convertToFormat(QImage::Format_ARGB32);
        const int ox = source.cacheKey() == bitmap.cacheKey() ? 0 : x0;
        const int oy = source.cacheKey() == bitmap.cacheKey() ? 0 : y0;
        const bool opaque = source.format() == QImage::Format_RGB32;
        const bool straight = source.format() == QImage::Format_ARGB32;
        auto* out = reinterpret_cast<uchar*>(m_pixels.data());
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y - oy));
            for (int x = x0; x < x1; ++x) {
                const QRgb p = row[x - ox];
                const int a = opaque ? 255 : qAlpha(p);
                int r = qRed(p), g = qGreen(p), b = qBlue(p);
                if (straight && a < 255) {
                    r = r * a / 255;
                    g = g * a / 255;
                    b = b * a / 255;
                }
                uchar* cell = out + ((y - (cy - Radius)) * Side + (x - (cx - Radius))) * 4;
                cell[0] = uchar(b);
                cell[1] = uchar(g);
                cell[2] = uchar(r);
                cell[3] = uchar(a);
            }
        }
        const uchar* centre = out + (Radius * Side + Radius) * 4;
        m_pickedAlpha = centre[3];
        if (m_pickedAlpha != 0) {
            m_pickedBlue = std::min(255, centre[0] * 255 / m_pickedAlpha);
            m_pickedGreen = std::min(255, centre[1] * 255 / m_pickedAlpha);
            m_pickedRed = std::min(255, centre[2] * 255 / m_pickedAlpha);
            m_hasColor = true;
        }
        ++m_samples;
    } catch (const std::exception& exception) {
        m_pixels.fill('\0');
        m_hasColor = false;
        AppLogger::Warn(QStringLiteral("StickerWindow: 取色读像素失败 ") + QString::fromUtf8(exception.what()));
    }
}

QString StickerColorPickController::ColorText(bool withAlpha) const
{
    if (!m_hasColor)
        return QStringLiteral("透明");
    QString text = s_hexFormat ? u'#' + Hex2(m_pickedRed) + Hex2(m_pickedGreen) + Hex2(m_pickedBlue)
                               : QStringLiteral("%1, %2, %3").arg(m_pickedRed).arg(m_pickedGreen).arg(m_pickedBlue);
    if (withAlpha && m_pickedAlpha != 255)
        text += QStringLiteral("  A:%1%").arg(Core::SaturatingRoundToInt(m_pickedAlpha * 100.0 / 255.0));
    return text;
}

QString StickerColorPickController::FormatPickerColor() const
{
    return ColorText(true);
}

void StickerColorPickController::RefreshColorPicker()
{
    QPoint screen, pixel;
    if (Windows::CaptureWindow::ActiveOverlayHwnd() || !CanShowColorPicker() || !IsSummonKeyDown() ||
        (NativeMethods::GetAsyncKeyState(NativeMethods::VkLeftButton) & NativeMethods::KeyDownBit) ||
        !TryGetCursorImagePixel(screen, pixel)) {
        HideColorPicker();
        return;
    }
    if (!m_picker)
        m_picker = new StickerColorPickerWindow();
    const bool shown = m_picker->isVisible();
    const qint64 now = m_now();
    if (!shown || now - m_lastSampleTick >= SampleIntervalMs) {
        m_lastSampleTick = now;
        SamplePickerPixels(m_sticker.DisplayImage(), pixel.x(), pixel.y());
        m_picker->UpdateContent(m_pixels, QColor(m_pickedRed, m_pickedGreen, m_pickedBlue), m_hasColor,
                                FormatPickerColor(), QStringLiteral("X:%1  Y:%2").arg(pixel.x()).arg(pixel.y()));
    }
    if (!shown)
        m_picker->ShowAboveStickers();
    m_picker->PlaceNearCursor(screen.x(), screen.y());
    if (!m_timer.isActive())
        m_timer.start();
}

bool StickerColorPickController::TryHandleColorPickerKey(QKeyEvent& event)
{
    if (IsColorPickerSummonKey(BuiltinShortcutsStore::KeyOfEvent(event))) {
        RefreshColorPicker();
        return false;
    }
    if (!IsPickerVisible())
        return false;
    if (m_sticker.ShortcutMatches(QStringLiteral("sticker.pickcopy"), event)) {
        event.accept();
        if (!m_hasColor) {
            StickerToastWindow::ShowAtTopCore(QStringLiteral("此处为透明像素"), true);
            return true;
        }
        const QString text = ColorText(false);
        Core::ClipboardService::SetText(text);
        StickerToastWindow::ShowAtTopCore(QStringLiteral("已复制颜色 ") + text, true);
        return true;
    }
    if (m_sticker.ShortcutMatches(QStringLiteral("sticker.pickformat"), event)) {
        event.accept();
        s_hexFormat = !s_hexFormat;
        if (m_picker)
            m_picker->SetColorText(FormatPickerColor());
        return true;
    }
    return false;
}

void StickerColorPickController::HideColorPicker()
{
    m_timer.stop();
    if (m_picker && m_picker->isVisible())
        m_picker->hide();
}

void StickerColorPickController::CloseColorPicker()
{
    m_timer.stop();
    if (m_picker) {
        m_picker->hide();
        m_picker->deleteLater();
        m_picker = nullptr;
    }
}

} // namespace Ostrane::Windows
