#include "windows/sticker/LayeredPinSurface.h"

#include "base/logging/AppLogger.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11LayeredWindow.h"
#include "platform/x11/X11RootStackingWatch.h"
#include "windows/sticker/IdleBackingStoreRelease.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Platform::NativeMethods;
using Platform::X11::RootChildEvent;
using Platform::X11::X11LayeredWindow;
using Platform::X11::X11RootStackingWatch;

namespace {

QString F2(double value)
{
    return QLocale().toString(value, 'f', 2);
}

bool EveryPixelOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

// Premultiplied, or without alpha when every pixel is opaque: such a
// picture is copied, not blended, when drawn.
QImage Premultiplied(const QImage& bitmap)
{
    QImage image = bitmap.format() == QImage::Format_ARGB32_Premultiplied || bitmap.format() == QImage::Format_RGB32
                       ? bitmap
                       : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.format() == QImage::Format_ARGB32_Premultiplied && EveryPixelOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

// The toolkit bitmap as the surface draws it; null when it cannot be had.
QImage ReadImage(const QImage& bitmap)
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return {};
    try {
        QImage image = Premultiplied(bitmap);
        if (image.isNull())
            throw std::runtime_error("图像转换结果为空");
        return image;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LayeredPinSurface: 源图转换失败，退回 Avalonia 呈现：") +
                        QString::fromUtf8(exception.what()));
        return {};
    }
}

// The part of rect that covered leaves, as rectangles.
QRegion Uncovered(const IRect& rect, const QRegion& covered)
{
    if (rect.Empty())
        return {};
    return QRegion(rect.L, rect.T, rect.W(), rect.H()) - covered;
}

} // namespace

bool LayeredPinSurface::CompositorAvailable()
{
    static QElapsedTimer asked;
    static bool available = false;
    if (!asked.isValid() || asked.elapsed() >= 1000) {
        available = X11LayeredWindow::CompositorRunning();
        asked.start();
    }
    return available;
}

std::unique_ptr<LayeredPinSurface> LayeredPinSurface::TryCreate(Platform::NativeHandle owner)
{
    if (!owner)
        return nullptr;
    try {
        if (!X11LayeredWindow::CompositorRunning()) {
            AppLogger::Warn(QStringLiteral("LayeredPinSurface: 没有合成器（_NET_WM_CM_S 无主），不创建呈现窗"));
            return nullptr;
        }
        QString error;
        std::unique_ptr<X11LayeredWindow> window = X11LayeredWindow::Create(WindowClass, QRect(0, 0, 1, 1), error);
        if (!window) {
            AppLogger::Warn(QStringLiteral("LayeredPinSurface: CreateWindowExW 失败 err=") + error);
            return nullptr;
        }
        return std::unique_ptr<LayeredPinSurface>(new LayeredPinSurface(owner, std::move(window)));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("LayeredPinSurface: 创建失败"), exception);
        return nullptr;
    }
}

LayeredPinSurface::LayeredPinSurface(Platform::NativeHandle owner, std::unique_ptr<X11LayeredWindow> window)
    : m_owner(owner)
    , m_window(std::move(window))
{
    if (X11RootStackingWatch* watch = X11RootStackingWatch::Instance())
        m_watchToken = watch->Subscribe([this](const RootChildEvent& event) { OnRootChild(event); });
    m_bufferIdle.setSingleShot(true);
    m_bufferIdle.setInterval(IdleBackingStoreRelease::DefaultIdleSpan);
    QObject::connect(&m_bufferIdle, &QTimer::timeout, [this] { ReleaseIdleBuffer(); });
}

LayeredPinSurface::~LayeredPinSurface()
{
    Dispose();
}

Platform::NativeHandle LayeredPinSurface::Handle() const
{
    return m_window ? m_window->Id() : 0;
}

bool LayeredPinSurface::IsShown() const
{
    return m_window && m_window->IsShown();
}

void LayeredPinSurface::SetOwnerFrameChanged(std::function<void(const RootChildEvent&)> handler)
{
    m_ownerFrameChanged = std::move(handler);
}

bool LayeredPinSurface::SetImage(const QImage& bitmap)
{
    if (!m_image.isNull() && bitmap.cacheKey() == m_source.cacheKey())
        return true;
    QImage image = ReadImage(bitmap);
    if (image.isNull())
        return false;
    ClearPictures();
    m_image = image;
    m_source = bitmap;
    m_reducedLevels.clear();
    m_reducedKey = 0;
    ++m_contentVersion;
    m_committed = false;
    return true;
}

bool LayeredPinSurface::SetPictures(const QList<PinPicture>& pictures)
{
    if (pictures.size() == m_pictures.size()) {
        bool same = true;
        for (qsizetype i = 0; i < pictures.size() && same; ++i) {
            const PinPicture& a = pictures[i];
            const PinPicture& b = m_pictures[i];
            same = a.Image.cacheKey() == b.Image.cacheKey() && std::abs(a.L - b.L) <= 1e-6 &&
                   std::abs(a.T - b.T) <= 1e-6 && std::abs(a.W - b.W) <= 1e-6 && std::abs(a.H - b.H) <= 1e-6;
        }
        if (same)
            return true;
    }
    QSet<qint64> used;
    for (const PinPicture& picture : pictures) {
        const qint64 key = picture.Image.cacheKey();
        used.insert(key);
        if (m_pictureCache.contains(key))
            continue;
        QImage image = ReadImage(picture.Image);
        if (image.isNull())
            return false;
        m_pictureCache.insert(key, image);
    }
    for (auto it = m_pictureCache.begin(); it != m_pictureCache.end();)
        it = used.contains(it.key()) ? std::next(it) : m_pictureCache.erase(it);
    m_image = {};
    m_source = {};
    m_reducedLevels.clear();
    m_pictures = pictures;
    ++m_contentVersion;
    m_committed = false;
    return true;
}

void LayeredPinSurface::ClearPictures()
{
    m_pictureCache.clear();
    m_pictures.clear();
}

bool LayeredPinSurface::EnsureDib(int w, int h)
{
    if (PinSurfacePlan::DibReusable(m_window->BufferWidth(), m_window->BufferHeight(), w, h))
        return true;
    const int aw = PinSurfacePlan::DibGrowSide(w);
    const int ah = PinSurfacePlan::DibGrowSide(h);
    if (!m_window->AllocateBuffer(aw, ah)) {
        AppLogger::Warn(QStringLiteral("LayeredPinSurface: DIB 分配失败 %1x%2").arg(aw).arg(ah));
        return false;
    }
    return true;
}

QRegion LayeredPinSurface::OpaqueCover(const PinLayout& plan) const
{
    if (m_image.isNull() || m_image.hasAlphaChannel() || !m_pictures.isEmpty())
        return {};
    const IRect shown = plan.ImageRect.Intersect(plan.ClipRect);
    if (shown.Empty())
        return {};
    return QRegion(shown.L, shown.T, shown.W(), shown.H());
}

const QImage& LayeredPinSurface::Reduced(const QImage& image, const QSize& target)
{
    if (m_reducedKey != image.cacheKey()) {
        m_reducedLevels = {image};
        m_reducedKey = image.cacheKey();
    }
    // The smallest halving still at least as large as the target: bilinear
    // from there skips no source pixel by more than half.
    qsizetype level = 0;
    for (;;) {
        const QImage& current = m_reducedLevels[level];
        const QSize half(current.width() / 2, current.height() / 2);
        if (half.width() < target.width() || half.height() < target.height() || half.isEmpty())
            break;
        if (level + 1 == m_reducedLevels.size())
            m_reducedLevels.append(current.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        ++level;
    }
    return m_reducedLevels[level];
}

void LayeredPinSurface::DrawImage(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& clip,
                                  bool downscale)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool stretched = image.width() != target.width() || image.height() != target.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, stretched);
    const QImage& source = downscale && &image == &m_image
                               ? Reduced(image, QSize(int(std::ceil(target.width())), int(std::ceil(target.height()))))
                               : image;
    // Only the visible part, from the matching part of the source.
    const QRectF shown = target.intersected(clip);
    if (shown.isEmpty() || target.width() <= 0 || target.height() <= 0)
        return;
    const double fx = source.width() / target.width();
    const double fy = source.height() / target.height();
    const QRectF from((shown.left() - target.left()) * fx, (shown.top() - target.top()) * fy, shown.width() * fx,
                      shown.height() * fy);
    painter.drawImage(shown, source, from);
}

bool LayeredPinSurface::Commit(const PinFrame& frame)
{
    if (m_disposed || !m_window || (m_image.isNull() && m_pictures.isEmpty()))
        return false;
    const PinLayout plan = PinSurfacePlan::BuildLayout(frame, m_contentVersion);
    if (plan.SurfaceW < 1 || plan.SurfaceH < 1) {
        HideSurface();
        m_committed = false;
        return true;
    }
    if (m_committed && plan == m_layout) {
        if (!m_window->IsShown() && m_ownerVisible)
            ShowSurface();
        return true;
    }

    QElapsedTimer drawTimer;
    drawTimer.start();
    if (plan.HaloOn)
        m_tiles.EnsureHalo(plan.HaloTileKey, plan.CornerMask != 0);
    if (plan.CheckerOn)
        m_tiles.EnsureCheckerTile(plan.CheckerBgArgb, plan.CheckerTileArgb, plan.CheckerCell);
    if (!EnsureDib(plan.SurfaceW, plan.SurfaceH))
        return false;
    QImage target = m_window->BufferImage(plan.SurfaceW, plan.SurfaceH);
    if (target.isNull())
        return false;
    {
        QPainter painter(&target);
        painter.translate(-plan.SurfaceL, -plan.SurfaceT);
        // An opaque picture replaces every pixel of its visible part: what
        // lies under it is neither cleared nor tinted nor checkered.
        const QRegion covered = OpaqueCover(plan);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : QRegion(plan.SurfaceL, plan.SurfaceT, plan.SurfaceW, plan.SurfaceH) - covered)
            painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (plan.HaloOn && m_tiles.HasHalo(plan.CornerMask != 0)) {
            painter.save();
            painter.setClipRect(plan.WindowRect.ToSk());
            m_tiles.DrawHalo(painter, plan.HaloInner, plan.CornerMask);
            painter.restore();
        }
        painter.save();
        // The visible region cuts every rectangle by arithmetic; a clip
        // would send the scaled picture down the raster engine's slow path.
        const QRectF clip = plan.ClipRect.ToSk();
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (plan.TintOn) {
            for (const QRect& rect : Uncovered(plan.TintRect.Intersect(plan.ClipRect), covered))
                painter.fillRect(rect, QColor::fromRgba(plan.TintArgb));
        }
        if (plan.CheckerOn && m_tiles.HasCheckerTile()) {
            for (const QRect& rect : Uncovered(plan.CheckerRect.Intersect(plan.ClipRect), covered))
                m_tiles.FillChecker(painter, plan.CheckerRect, rect);
        }
        if (!m_image.isNull())
            DrawImage(painter, m_image, plan.ImageRect.ToSk(), clip, plan.Downscale);
        for (const PinPicture& picture : std::as_const(m_pictures)) {
            const QImage image = m_pictureCache.value(picture.Image.cacheKey());
            if (!image.isNull())
                DrawImage(painter, image, QRectF(picture.L, picture.T, picture.W, picture.H), clip, false);
        }
        painter.setClipRect(clip);
        if (plan.HighlightOn && !plan.HighlightRect.Empty()) {
            const IRect& h = plan.HighlightRect;
            m_tiles.DrawCachedCardHighlight(painter, float(h.L), float(h.T), float(h.W()), float(h.H()),
                                            plan.HighlightRadius, plan.HighlightStroke, plan.HighlightArgb);
        }
        painter.restore();
        if (plan.ConstantAlpha < 255) {
            // The whole surface at once, as a layered window's constant alpha.
            painter.resetTransform();
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(QRect(0, 0, plan.SurfaceW, plan.SurfaceH), QColor(0, 0, 0, plan.ConstantAlpha));
        }
    }
    const double drawMs = drawTimer.nsecsElapsed() / 1e6;
    QElapsedTimer presentTimer;
    presentTimer.start();
    const bool presented = m_window->Present(QRect(plan.SurfaceL, plan.SurfaceT, plan.SurfaceW, plan.SurfaceH));
    const double presentMs = presentTimer.nsecsElapsed() / 1e6;
    m_stats.HaloBuilds += m_tiles.TakeHaloBuilds();
    m_stats.HighlightBuilds += m_tiles.TakeHighlightBuilds();
    if (!presented) {
        m_committed = false;
        AppLogger::Warn(
            QStringLiteral("LayeredPinSurface: UpdateLayeredWindow 失败 err=%1").arg(NativeMethods::GetLastError()));
        return false;
    }
    m_layout = plan;
    m_committed = true;
    m_bufferIdle.start();
    ++m_draws;
    m_lastDrawMs = drawMs;
    m_lastPresentMs = presentMs;
    if (!m_window->IsShown() && m_ownerVisible)
        ShowSurface();
    ++m_stats.Frames;
    m_stats.DrawSum += drawMs;
    m_stats.DrawMax = std::max(m_stats.DrawMax, drawMs);
    m_stats.UpdateSum += presentMs;
    m_stats.UpdateMax = std::max(m_stats.UpdateMax, presentMs);
    const qint64 area = qint64(plan.SurfaceW) * plan.SurfaceH;
    if (area > m_stats.LargestArea) {
        m_stats.LargestArea = area;
        m_stats.LargestW = plan.SurfaceW;
        m_stats.LargestH = plan.SurfaceH;
    }
    return true;
}

bool LayeredPinSurface::MoveWithOwner(int ownerX, int ownerY, int dx, int dy)
{
    if (m_disposed || !m_window || !m_committed || !m_window->IsShown())
        return false;
    m_window->QueueMove(QPoint(m_layout.SurfaceL + dx, m_layout.SurfaceT + dy));
    // The owner's request flushes the surface's with it; a request the
    // owner already matches sends nothing, so flush for the surface.
    const bool moved = NativeMethods::SetWindowPos(m_owner, 0, ownerX, ownerY, 0, 0,
                                                   NativeMethods::SwpNoSize | NativeMethods::SwpNoZOrder |
                                                       NativeMethods::SwpNoActivate);
    if (!m_window->Flush() || !moved) {
        m_committed = false;
        return false;
    }
    m_layout = m_layout.Shifted(dx, dy);
    for (PinPicture& picture : m_pictures) {
        picture.L += dx;
        picture.T += dy;
    }
    ++m_stats.Moves;
    return true;
}

std::optional<QRect> LayeredPinSurface::TryGetCommittedRect() const
{
    if (m_disposed || !m_window || !m_window->IsShown())
        return std::nullopt;
    const QRect rect = m_window->Geometry();
    if (rect.isEmpty())
        return std::nullopt;
    return rect;
}

std::optional<QRect> LayeredPinSurface::TryPlanRect(const PinFrame& frame) const
{
    if (m_disposed)
        return std::nullopt;
    const PinLayout plan = PinSurfacePlan::BuildLayout(frame, m_contentVersion);
    if (plan.SurfaceW <= 0 || plan.SurfaceH <= 0)
        return std::nullopt;
    return QRect(plan.SurfaceL, plan.SurfaceT, plan.SurfaceW, plan.SurfaceH);
}

void LayeredPinSurface::SyncZOrder()
{
    if (m_disposed || !m_window)
        return;
    m_frame = m_window->StackBelowTopLevelOf(m_owner);
}

void LayeredPinSurface::SetOwnerVisible(bool visible)
{
    m_ownerVisible = visible;
    // Shown by the next commit, at the place it reads then: the last one
    // may have read the owner while the window manager still held it
    // elsewhere, such as a new frame's passing top-left.
    if (!visible)
        HideSurface();
}

void LayeredPinSurface::ShowSurface()
{
    if (!m_window || m_window->IsShown())
        return;
    m_window->Show();
    SyncZOrder();
}

void LayeredPinSurface::HideSurface()
{
    if (!m_window || !m_window->IsShown())
        return;
    m_window->Hide();
    if (m_window->BufferWidth() == 0)
        m_committed = false;
}

bool LayeredPinSurface::HoldsBuffer() const
{
    return m_window && m_window->BufferWidth() > 0;
}

void LayeredPinSurface::ReleaseIdleBuffer()
{
    if (m_disposed || !m_window || m_window->BufferWidth() == 0)
        return;
    m_window->FreeBuffer();
    if (!m_window->IsShown())
        m_committed = false;
}

void LayeredPinSurface::OnRootChild(const RootChildEvent& event)
{
    if (m_disposed || !m_window)
        return;
    const Platform::NativeHandle self = m_window->Id();
    if (event.Window == self)
        return;
    // A window manager that unmanaged the hidden sticker gives it a new
    // frame when it is shown again.
    if (event.Type == RootChildEvent::Kind::Map && event.Window != m_frame &&
        m_window->TopLevelOf(m_owner) == event.Window) {
        m_frame = event.Window;
        if (m_window->IsShown())
            SyncZOrder();
        if (m_ownerFrameChanged)
            m_ownerFrameChanged(event);
        return;
    }
    if (m_frame && event.Window == m_frame) {
        if (event.Type == RootChildEvent::Kind::Configure && event.Below != self && m_window->IsShown())
            SyncZOrder();
        if (m_ownerFrameChanged)
            m_ownerFrameChanged(event);
        return;
    }
    // Another window slipped in between: the one directly above the surface
    // must be the owner's frame.
    if (event.Type == RootChildEvent::Kind::Configure && event.Below == self && m_window->IsShown())
        SyncZOrder();
}

QString LayeredPinSurface::TakeStats()
{
    Stats& s = m_stats;
    if (s.Frames == 0 && s.Moves == 0)
        return {};
    const double drawMean = s.Frames > 0 ? s.DrawSum / s.Frames : 0;
    const double updateMean = s.Frames > 0 ? s.UpdateSum / s.Frames : 0;
    const QString text = QStringLiteral("｜分层呈现 帧=%1 绘制均值=%2ms 最大=%3ms ULW均值=%4ms 最大=%5ms "
                                        "阴影片重建=%6 高亮片重建=%7 同批挪窗=%8 最大面=%9x%10(%11MPx)")
                             .arg(s.Frames)
                             .arg(F2(drawMean), F2(s.DrawMax), F2(updateMean), F2(s.UpdateMax))
                             .arg(s.HaloBuilds)
                             .arg(s.HighlightBuilds)
                             .arg(s.Moves)
                             .arg(s.LargestW)
                             .arg(s.LargestH)
                             .arg(F2(s.LargestArea / 1e6));
    s = Stats{};
    return text;
}

void LayeredPinSurface::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_bufferIdle.stop();
    if (m_watchToken) {
        if (X11RootStackingWatch* watch = X11RootStackingWatch::Instance())
            watch->Unsubscribe(m_watchToken);
        m_watchToken = 0;
    }
    m_window.reset();
    m_image = {};
    m_source = {};
    m_reducedLevels.clear();
    ClearPictures();
    m_tiles.Release();
    m_ownerFrameChanged = nullptr;
}

} // namespace Ostrane::Windows
