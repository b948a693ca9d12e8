#include "longscroll/windows/LongScrollPreviewWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "longscroll/windows/NativeWindow.h"
#include "longscroll/windows/PreviewSurface.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace Ostrane::LongScroll {

using Core::AppLogger;

namespace {

QRect InitialRect(const QRect& region)
{
    return region.width() > 0 && region.height() > 0 ? region : QRect(100, 100, 320, 480);
}

} // namespace

LongScrollPreviewWindow::LongScrollPreviewWindow(const QRect& region, ScrollAxis axis)
    : LongScrollPreviewWindow(region, axis, Environment{})
{}

LongScrollPreviewWindow::LongScrollPreviewWindow(const QRect& region, ScrollAxis axis, Environment environment)
    : m_environment(std::move(environment))
    , m_initialRect(InitialRect(region))
    , m_axis(axis)
{
    if (!m_environment.MonitorRects)
        m_environment.MonitorRects = [] { return Platform::MonitorHelper::GetMonitorRects(); };
    if (!m_environment.VirtualScreen)
        m_environment.VirtualScreen = [] { return Platform::MonitorHelper::GetVirtualScreenRect(); };
    if (!m_environment.Clock.Now)
        m_environment.Clock = LongScrollClock::System();
    m_virtualScreen = m_environment.VirtualScreen();
    m_anchor = m_initialRect;
    m_surface = std::make_unique<PreviewSurface>([this] { DrainLatestPreviewFrameOnUi(); });
    m_hasCompositor = NativeWindow::HasCompositor();
    if (const QScreen* screen = QGuiApplication::screenAt(m_initialRect.center()))
        m_uiPixelRatio = std::max(1.0, screen->devicePixelRatio());
    else if (const QScreen* primary = QGuiApplication::primaryScreen())
        m_uiPixelRatio = std::max(1.0, primary->devicePixelRatio());
    PreviewLog(QStringLiteral("ctor capture=") + RectText(m_initialRect) + QStringLiteral(", virtual=") +
               RectText(m_virtualScreen));
}

LongScrollPreviewWindow::~LongScrollPreviewWindow()
{
    Close();
    // A render still on the pool uses this object until it ends.
    std::unique_lock lock(m_workerLock);
    m_workerIdle.wait(lock, [this] { return !m_workerRunning; });
}

void LongScrollPreviewWindow::Show()
{
    if (m_closed)
        return;
    m_showRequested = true;
    if (!m_surface->testAttribute(Qt::WA_WState_Created)) {
        (void)m_surface->winId();
        PositionNearCaptureRegion();
    }
    // Nothing shows before the first frame: its size and place are planned.
    if (!m_surface->Bitmap().isNull() && !m_parked && !m_suppressed.load() && !m_surface->isVisible()) {
        CutToFrameBox(false);
        m_surface->show();
        ApplyNativeStyles();
    }
}

void LongScrollPreviewWindow::Hide()
{
    m_showRequested = false;
    m_surface->hide();
}

bool LongScrollPreviewWindow::IsVisible() const
{
    return m_showRequested && !m_closed;
}

void LongScrollPreviewWindow::SetTopmostEnforced(bool enforced)
{
    m_topmostEnforced = enforced;
    if (!m_surface->testAttribute(Qt::WA_WState_Created))
        return;
    if (enforced && m_surface->isVisible())
        NativeWindow::EnforceTopmost(m_surface->winId());
    else if (!enforced)
        NativeWindow::StopEnforceTopmost(m_surface->winId());
}

void LongScrollPreviewWindow::BringToTop()
{
    if (m_surface->isVisible())
        NativeWindow::ForceTopmost(m_surface->winId());
}

void LongScrollPreviewWindow::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_showRequested = false;
    if (m_surface->testAttribute(Qt::WA_WState_Created))
        NativeWindow::StopEnforceTopmost(m_surface->winId());
    ShutdownRendering();
    m_surface->hide();
}

void LongScrollPreviewWindow::ApplyNativeStyles()
{
    if (m_styled)
        return;
    m_styled = true;
    // The window's flags make it a tool window that takes no focus and no
    // pointer, with no decorations, out of the window manager's hands: no
    // taskbar and no frame. What they do not give is the place above other
    // windows mapped since it was made. The raise waits for the server, so
    // it follows the first paint: a post made at the show would run while
    // the loop still waits for the window's exposure.
    const QPointer<QWidget> surface = m_surface.get();
    m_surface->AfterNextPaint([this, surface] {
        if (!surface || m_closed)
            return;
        const quintptr handle = surface->winId();
        if (m_topmostEnforced)
            NativeWindow::EnforceTopmost(handle);
        else
            NativeWindow::ForceTopmost(handle);
    });
}

void LongScrollPreviewWindow::CutToFrameBox(bool again)
{
    // Without a compositor the transparent part would show as black: cut
    // before the map, so that it never does.
    if (m_hasCompositor || m_frameBox.isEmpty() || (m_frameBox == m_boundingBox && !again))
        return;
    m_boundingBox = m_frameBox;
    // The toolkit's mask is the bounding shape, its units scaled by the
    // window's ratio and rounded; sent with the window's own requests, it
    // needs no wait. Where no mask scales to the very box, the box is cut
    // natively.
    const double ratio = m_surface->devicePixelRatioF();
    const QRect units(qRound(m_frameBox.x() / ratio), qRound(m_frameBox.y() / ratio),
                      qRound(m_frameBox.width() / ratio), qRound(m_frameBox.height() / ratio));
    const QRect scaled(qRound(units.x() * ratio), qRound(units.y() * ratio), qRound(units.width() * ratio),
                       qRound(units.height() * ratio));
    if (scaled == m_frameBox) {
        m_surface->setMask(units);
        return;
    }
    m_surface->clearMask();
    NativeWindow::SetBoundingRegion(m_surface->winId(), QRegion(m_frameBox));
}

quintptr LongScrollPreviewWindow::GetWindowHwnd() const
{
    return m_surface->testAttribute(Qt::WA_WState_Created) ? m_surface->winId() : 0;
}

QWidget* LongScrollPreviewWindow::Window() const
{
    return m_surface.get();
}

const QImage& LongScrollPreviewWindow::DisplayedBitmap() const
{
    return m_surface->Bitmap();
}

QRect LongScrollPreviewWindow::GetHostScreenRect() const
{
    if (!m_hasHostRect.load())
        return QRect();
    const qint64 topLeft = m_hostTopLeft.load();
    const qint64 size = m_hostSize.load();
    return QRect(int(topLeft >> 32), int(qint32(topLeft)), int(size >> 32), int(qint32(size)));
}

QString LongScrollPreviewWindow::RectText(const QRect& rect)
{
    return QString::number(rect.x()) + QLatin1Char(',') + QString::number(rect.y()) + QLatin1Char(' ') +
           QString::number(rect.width()) + QLatin1Char('x') + QString::number(rect.height());
}

void LongScrollPreviewWindow::PreviewLog(const QString& message)
{
    if (!AppLogger::IsVerbose())
        return;
    const int line = m_logLine.fetch_add(1) + 1;
    AppLogger::Info(QStringLiteral("LONG_PREVIEW_NEW #") + QString::number(line) + QLatin1Char(' ') + message);
}

bool LongScrollPreviewWindow::Throttled(std::atomic<int>& counter, int first)
{
    const int n = counter.fetch_add(1) + 1;
    return n > first && n % 50 != 0;
}

void LongScrollPreviewWindow::PresentPreviewFrame(const PreviewRenderFrame& frame)
{
    if (m_shutdown.load() || frame.BitmapWidth < 1 || frame.BitmapHeight < 1)
        return;
    const double d = frame.DisplayScale > 0 ? frame.DisplayScale : 1.0;
    m_uiPixelRatio = std::max(1.0, m_surface->devicePixelRatioF());

    QImage& bitmap = m_surface->Bitmap();
    bool sourceChanged = false;
    if (bitmap.isNull() || bitmap.width() != frame.BitmapWidth || bitmap.height() != frame.BitmapHeight) {
        bitmap = QImage(frame.BitmapWidth, frame.BitmapHeight, QImage::Format_ARGB32_Premultiplied);
        sourceChanged = true;
        if (bitmap.isNull()) {
            AppLogger::Warn(QStringLiteral("LongScroll.PresentPreviewFrame: 预览位图创建失败 ") +
                            QString::number(frame.BitmapWidth) + QLatin1Char('x') +
                            QString::number(frame.BitmapHeight));
            return;
        }
    }
    const qsizetype bufferRow = bitmap.bytesPerLine();
    const qsizetype rowLength = std::min<qsizetype>({frame.Stride, qsizetype(4) * frame.BitmapWidth, bufferRow});
    uchar* target = bitmap.bits();
    const auto* source = reinterpret_cast<const uchar*>(frame.Pixels.constData());
    if (frame.Stride == bufferRow && rowLength == bufferRow) {
        std::memcpy(target, source, std::min<qsizetype>(bufferRow * frame.BitmapHeight, frame.Pixels.size()));
    } else {
        for (int row = 0; row < frame.BitmapHeight; ++row) {
            const qsizetype from = qsizetype(row) * frame.Stride;
            if (from + rowLength > frame.Pixels.size())
                break;
            std::memcpy(target + qsizetype(row) * bufferRow, source + from, size_t(rowLength));
        }
    }

    const QRect rect(frame.WindowX, frame.WindowY, frame.WindowWidth, frame.WindowHeight);
    const bool rectChanged = !m_hasHostRect.load() || GetHostScreenRect() != rect;
    if (rectChanged) {
        m_hostTopLeft = (qint64(rect.x()) << 32) | quint32(rect.y());
        m_hostSize = (qint64(rect.width()) << 32) | quint32(rect.height());
        m_hasHostRect = true;
        m_surface->setGeometry(QRect(Core::SaturatingRoundToInt(rect.x() / d), Core::SaturatingRoundToInt(rect.y() / d),
                                     Core::SaturatingRoundToInt(rect.width() / d),
                                     Core::SaturatingRoundToInt(rect.height() / d)));
    }

    const QRectF image(frame.FrameLeft / d + 2, frame.FrameTop / d + 2, frame.BitmapWidth / d, frame.BitmapHeight / d);
    const QRectF border(frame.FrameLeft / d + 1, frame.FrameTop / d + 1, std::max(1.0, frame.FrameWidth / d - 2),
                        std::max(1.0, frame.FrameHeight / d - 2));
    m_surface->SetBoxes(image, border);

    // An X root grab takes every window into the capture: a preview that
    // could only lie over the region waits hidden for a clear spot.
    m_parked = frame.OverRegion;
    m_frameBox = QRect(frame.FrameLeft, frame.FrameTop, frame.FrameWidth, frame.FrameHeight);
    const bool showing = !m_parked && m_showRequested && !m_suppressed.load() && !m_surface->isVisible();
    if (showing || (!m_parked && m_surface->isVisible()))
        CutToFrameBox(rectChanged);
    if (m_parked) {
        if (m_surface->isVisible()) {
            m_surface->hide();
            AppLogger::Warn(QStringLiteral("LongScroll.PreviewWindow: 预览会遮住截图区域，暂时隐藏 host=") +
                            RectText(rect));
        }
    } else if (showing) {
        m_surface->show();
        ApplyNativeStyles();
    } else if (rectChanged && m_surface->isVisible() && m_topmostEnforced) {
        NativeWindow::ForceTopmost(m_surface->winId());
    }
    m_surface->update();

    m_lastPresent = PresentChanges{rectChanged, sourceChanged};
    if (!Throttled(m_presentLogs, 12))
        PreviewLog(QStringLiteral("Present bitmap=") + QString::number(frame.BitmapWidth) + QLatin1Char('x') +
                   QString::number(frame.BitmapHeight) + QStringLiteral(", host=") + RectText(rect) +
                   QStringLiteral(", rectChanged=") + (rectChanged ? QStringLiteral("True") : QStringLiteral("False")) +
                   QStringLiteral(", sourceChanged=") +
                   (sourceChanged ? QStringLiteral("True") : QStringLiteral("False")));
}

void LongScrollPreviewWindow::ClearUi()
{
    m_surface->ClearBitmap();
}

} // namespace Ostrane::LongScroll
