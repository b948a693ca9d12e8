#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "longscroll/StripImageMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

// Bands this short are noise, not a header.
constexpr int MinFixedBand = 8;

} // namespace

bool LegacyLongScrollSession::TryPromoteInitialFixedLayers(int staticLeading, int staticTrailing)
{
    if (staticLeading < MinFixedBand && staticTrailing < MinFixedBand)
        return false;
    const std::lock_guard guard(m_canvasLock);
    if (m_fixedTopHeight > 0 || m_fixedBottomHeight > 0 || m_strips.size() != 1 ||
        m_strips.front().get() != m_activeStrip)
        return false;
    StitchedStrip& strip = *m_strips.front();
    const int c = strip.AlongLength();
    const int cap = std::min(m_options.MaxFixedLayerAlongLengthPx, c / 3);
    const int top = staticLeading >= MinFixedBand ? std::min(staticLeading, cap) : 0;
    const int bottom = staticTrailing >= MinFixedBand ? std::min(staticTrailing, cap) : 0;
    const int middle = c - top - bottom;
    if (middle < std::max(static_cast<int>(std::lround(0.6 * c)), 80))
        return false;

    QImage topImage;
    QImage bottomImage;
    QImage middleImage;
    try {
        const std::lock_guard bitmapGuard(strip.Companion()->Lock);
        const QImage& source = *strip.Bitmap();
        if (top > 0)
            topImage = CloneAlongBitmap(source, 0, top);
        if (bottom > 0)
            bottomImage = CloneAlongBitmap(source, c - bottom, bottom);
        middleImage = CloneAlongBitmap(source, top, middle);
    } catch (...) {
        return false;
    }
    if ((top > 0 && topImage.isNull()) || (bottom > 0 && bottomImage.isNull()) || middleImage.isNull())
        return false;

    std::unique_ptr<StitchedStrip> replaced = std::move(m_strips.front());
    m_strips.front() = CreateStrip(std::move(middleImage), 0, 0);
    m_activeStrip = m_strips.front().get();
    RetireFixedBitmapLocked(m_fixedTopBitmap);
    RetireFixedBitmapLocked(m_fixedBottomBitmap);
    if (!topImage.isNull())
        m_fixedTopBitmap = std::make_shared<QImage>(std::move(topImage));
    if (!bottomImage.isNull())
        m_fixedBottomBitmap = std::make_shared<QImage>(std::move(bottomImage));
    m_fixedTopHash = 0;
    m_fixedBottomHash = 0;
    m_fixedTopHeight = top;
    m_fixedBottomHeight = bottom;
    m_canvasLength = middle;
    m_viewportPosition = 0;
    m_canvasStart = 0;
    m_canvasEnd = middle;
    m_viewportLength = middle;
    m_statusText = QStringLiteral("固定层高度更新 ") + QString::number(top) + QLatin1Char('/') +
                   QString::number(bottom) + QStringLiteral("px");
    AppLogger::Info(QStringLiteral("LongScroll.FixedLayerPromoted top=") + QString::number(top) +
                    QStringLiteral(", bottom=") + QString::number(bottom) + QStringLiteral(", middle=") +
                    QString::number(middle));
    RetireStripLocked(std::move(replaced));
    return true;
}

bool LegacyLongScrollSession::TryCommitFrameAfterFixedLayerPromotion(const QImage& frame, int size, bool dirUp,
                                                                     bool& covered)
{
    covered = false;
    if (frame.isNull() || size <= 0)
        return false;
    int top = 0;
    int bottom = 0;
    {
        const std::lock_guard guard(m_canvasLock);
        top = m_fixedTopHeight;
        bottom = m_fixedBottomHeight;
    }
    const int middle = GetAlongLength(frame) - top - bottom;
    if (middle <= 0 || size >= middle)
        return false;
    try {
        const QImage copy = CloneAlongBitmap(frame, top, middle);
        if (copy.isNull())
            return false;
        return TryApplyFrameToCanvas(copy, dirUp ? -size : size, dirUp, covered);
    } catch (...) {
        covered = false;
        return false;
    }
}

void LegacyLongScrollSession::UpdateTopBoundaryFixedLayer(const QImage& frame)
{
    UpdateBoundaryFixedLayer(frame, true);
}

void LegacyLongScrollSession::UpdateBottomBoundaryFixedLayer(const QImage& frame)
{
    UpdateBoundaryFixedLayer(frame, false);
}

void LegacyLongScrollSession::UpdateBoundaryFixedLayer(const QImage& frame, bool top)
{
    if (frame.isNull())
        return;
    StripBitmap& bitmap = top ? m_fixedTopBitmap : m_fixedBottomBitmap;
    quint64& storedHash = top ? m_fixedTopHash : m_fixedBottomHash;
    int c = 0;
    {
        const std::lock_guard guard(m_canvasLock);
        c = top ? m_fixedTopHeight : m_fixedBottomHeight;
        if (c < 1) {
            if (bitmap) {
                RetireFixedBitmapLocked(bitmap);
                storedHash = 0;
            }
            return;
        }
    }
    const int along = GetAlongLength(frame);
    const int d = std::min(along, c);
    if (d < 1)
        return;
    quint64 hash = 0;
    try {
        hash = HashBitmapRegion(frame, CreateStripRectangle(frame, top ? 0 : along - d, d));
    } catch (...) {
        hash = 0;
    }
    {
        const std::lock_guard guard(m_canvasLock);
        if (hash != 0 && bitmap && hash == storedHash)
            return;
    }
    QImage crop = top ? CropFixedTop(frame, c) : CropFixedBottom(frame, c);
    if (std::optional<QImage> cut = TryCrossCropClone(crop))
        crop = std::move(*cut);
    if (crop.isNull())
        return;
    const std::lock_guard guard(m_canvasLock);
    RetireFixedBitmapLocked(bitmap);
    bitmap = std::make_shared<QImage>(std::move(crop));
    storedHash = hash;
}

quint64 LegacyLongScrollSession::HashBitmapRegion(const QImage& image, const QRect& rectangle)
{
    if (image.isNull() || rectangle.isEmpty())
        return 0;
    try {
        const QRect area = rectangle.intersected(image.rect());
        if (area.isEmpty())
            return 0;
        const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
        quint64 h = 1469598103934665603ULL;
        const int rowStep = std::max(area.height() / 32, 1);
        const int columnStep = std::max(area.width() / 64, 1);
        for (int y = 0; y < area.height(); y += rowStep) {
            const auto* row = reinterpret_cast<const qint32*>(pixels.constScanLine(area.top() + y)) + area.left();
            for (int x = 0; x < area.width(); x += columnStep) {
                const auto value = static_cast<quint64>(static_cast<qint64>(row[x]));
                h = (h ^ value) * 1099511628211ULL;
            }
        }
        return h == 0 ? 1 : h;
    } catch (...) {
        return 0;
    }
}

void LegacyLongScrollSession::TryLockCrossStaticBands(const QImage& previous, const QImage& current, int size)
{
    {
        const std::lock_guard guard(m_canvasLock);
        if (m_crossStaticBandsLocked || m_options.Axis != ScrollAxis::Horizontal || previous.isNull() ||
            current.isNull() || size <= 11)
            return;
        // One attempt per run, whatever it finds.
        m_crossStaticBandsLocked = true;
    }
    const int c = std::min(previous.height(), current.height());
    const int maxBand = static_cast<int>(0.32 * c);
    if (maxBand < 40)
        return;
    int topRows = 0;
    int bottomRows = 0;
    DetectCrossStaticRows(previous, current, maxBand, topRows, bottomRows);
    int top = topRows >= 40 ? std::min(topRows + 16, maxBand) : 0;
    int bottom = bottomRows >= 40 ? std::min(bottomRows + 16, maxBand) : 0;
    const int keep = std::max(c / 3, 120);
    if (c - top - bottom < keep) {
        const int room = std::max(c - keep, 0);
        top = std::min(top, room / 2);
        bottom = std::min(bottom, room - top);
    }
    if (top <= 0 && bottom <= 0)
        return;
    AppLogger::Info(QStringLiteral("LongScroll.CrossStaticBands: top=") + QString::number(top) +
                    QStringLiteral(", bottom=") + QString::number(bottom) + QStringLiteral(", rows=") +
                    QString::number(topRows) + QLatin1Char('/') + QString::number(bottomRows));
    const std::lock_guard guard(m_canvasLock);
    m_crossCutTop = top;
    m_crossCutBottom = bottom;
    RebuildStripsWithCrossCuts();
}

void LegacyLongScrollSession::DetectCrossStaticRows(const QImage& a, const QImage& b, int maxRows, int& topRows,
                                                    int& bottomRows)
{
    topRows = 0;
    bottomRows = 0;
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    if (a.isNull() || b.isNull() || w < 8 || h < 24 || maxRows < 1)
        return;
    try {
        const QImage x = a.depth() == 32 ? a : a.convertToFormat(QImage::Format_RGB32);
        const QImage y = b.depth() == 32 ? b : b.convertToFormat(QImage::Format_RGB32);
        const int step = std::max(w / 48, 4);
        const int tolerated = std::max(((w + step - 1) / step) / 50, 1);
        const auto still = [&](int row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            int differing = 0;
            for (int col = 0; col < w; col += step) {
                const int at = 4 * col;
                const int delta =
                    std::abs(p[at] - q[at]) + std::abs(p[at + 1] - q[at + 1]) + std::abs(p[at + 2] - q[at + 2]);
                if (delta > 18 && ++differing > tolerated)
                    return false;
            }
            return true;
        };
        int top = 0;
        while (top < maxRows && top < h && still(top))
            ++top;
        int bottom = 0;
        while (bottom < maxRows && bottom < h && still(h - 1 - bottom))
            ++bottom;
        topRows = top;
        bottomRows = bottom;
    } catch (...) {
        topRows = 0;
        bottomRows = 0;
    }
}

void LegacyLongScrollSession::RebuildStripsWithCrossCuts()
{
    const std::lock_guard guard(m_canvasLock);
    for (std::unique_ptr<StitchedStrip>& strip : m_strips) {
        std::optional<QImage> copy;
        {
            const std::lock_guard bitmapGuard(strip->Companion()->Lock);
            copy = TryCrossCropClone(*strip->Bitmap());
        }
        if (!copy)
            continue;
        std::unique_ptr<StitchedStrip> replaced = std::move(strip);
        strip = CreateStrip(std::move(*copy), replaced->AlongOffset(), replaced->OverlapLength());
        if (replaced.get() == m_activeStrip)
            m_activeStrip = strip.get();
        RetireStripLocked(std::move(replaced));
    }
    for (auto [bitmap, hash] :
         {std::pair{&m_fixedTopBitmap, &m_fixedTopHash}, std::pair{&m_fixedBottomBitmap, &m_fixedBottomHash}}) {
        if (!*bitmap)
            continue;
        std::optional<QImage> copy = TryCrossCropClone(**bitmap);
        if (!copy)
            continue;
        RetireFixedBitmapLocked(*bitmap);
        *bitmap = std::make_shared<QImage>(std::move(*copy));
        *hash = 0;
    }
}

std::optional<QImage> LegacyLongScrollSession::TryCrossCropClone(const QImage& image) const
{
    const int cutTop = m_crossCutTop.load();
    const int cutBottom = m_crossCutBottom.load();
    if (m_options.Axis != ScrollAxis::Horizontal || (cutTop < 1 && cutBottom < 1) || image.isNull())
        return std::nullopt;
    const int height = image.height() - cutTop - cutBottom;
    if (height < 1)
        return std::nullopt;
    try {
        QImage copy = StripImageMemory::Copy(image, QRect(0, cutTop, image.width(), height));
        if (copy.isNull())
            return std::nullopt;
        return copy;
    } catch (...) {
        return std::nullopt;
    }
}

void LegacyLongScrollSession::RetireStripLocked(std::unique_ptr<StitchedStrip> strip)
{
    if (!strip)
        return;
    if (strip->Bitmap())
        m_retiredBitmaps.push_back(strip->Bitmap());
}

LegacyLongScrollSession::FixedLayerState LegacyLongScrollSession::FixedLayers() const
{
    const std::lock_guard guard(m_canvasLock);
    FixedLayerState state;
    state.TopHeight = m_fixedTopHeight;
    state.BottomHeight = m_fixedBottomHeight;
    state.TopSize = m_fixedTopBitmap ? m_fixedTopBitmap->size() : QSize();
    state.BottomSize = m_fixedBottomBitmap ? m_fixedBottomBitmap->size() : QSize();
    state.CrossCutTop = m_crossCutTop.load();
    state.CrossCutBottom = m_crossCutBottom.load();
    state.Retired = static_cast<int>(m_retiredBitmaps.size());
    return state;
}

} // namespace Ostrane::LongScroll
