#include "services/sticker/StickerGeometry.h"

#include "base/util/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Ostrane::Services {

using Core::RoundHalfEven;
using Core::SaturatingTruncateToInt;

int StickerGeometry::SnapStablePx(double lengthDip, double s)
{
    return SnapStablePhysical(SaturatingTruncateToInt(RoundHalfEven(lengthDip * s)), s);
}

int StickerGeometry::SnapStablePhysical(int px, double s)
{
    int n = px;
    for (int candidate = 0; candidate < 8; ++candidate) {
        if (n <= 1)
            return n;
        const double back = (static_cast<double>(n) / s) * s;
        if (SaturatingTruncateToInt(back) == n)
            return n;
        --n;
    }
    return n;
}

double StickerGeometry::DisplayDipAt(int sourceLength, double scale, double s)
{
    return std::max(MinContentDip, RoundHalfEven(sourceLength * scale) / s);
}

double StickerGeometry::MaxScale(int sourceWidth, int sourceHeight, bool uncapped)
{
    const int longest = std::max(sourceWidth, sourceHeight);
    if (longest <= 0 || uncapped)
        return MaxScaleLimit;
    return std::min(MaxScaleLimit, MaxContentPx / longest);
}

QRect StickerGeometry::WorkAreaBounds(const QList<QRect>& rects)
{
    int x = 0, y = 0, w = 0, h = 0;
    for (const QRect& r : rects) {
        if (x == 0 && y == 0 && w == 0 && h == 0) {
            x = r.x();
            y = r.y();
            w = r.width();
            h = r.height();
            continue;
        }
        const int left = std::min(x, r.x());
        const int top = std::min(y, r.y());
        const int right = std::max(x + w, r.x() + r.width());
        const int bottom = std::max(y + h, r.y() + r.height());
        x = left;
        y = top;
        w = right - left;
        h = bottom - top;
    }
    return QRect(x, y, w, h);
}

void StickerGeometry::ClampVisibleContentPosition(int& x, int& y, const QRectF& v, double s,
                                                  const QList<QRect>& displays)
{
    if (!(v.width() > 0) || !(v.height() > 0))
        return;
    double best = std::numeric_limits<double>::infinity();
    int resultX = x, resultY = y;
    for (const QRect& d : displays) {
        if (d.width() < 1 || d.height() < 1)
            continue;
        const double needX = std::min(KeepVisibleDip * s, std::min(v.width(), double(d.width())));
        const double needY = std::min(KeepVisibleDip * s, std::min(v.height(), double(d.height())));
        const double minX = std::ceil(d.x() + needX - (v.x() + v.width()));
        const double maxX = std::floor(d.x() + d.width() - needX - v.x());
        const double minY = std::ceil(d.y() + needY - (v.y() + v.height()));
        const double maxY = std::floor(d.y() + d.height() - needY - v.y());
        if (minX > maxX || minY > maxY)
            continue;
        const int cx = SaturatingTruncateToInt(std::clamp(double(x), minX, maxX));
        const int cy = SaturatingTruncateToInt(std::clamp(double(y), minY, maxY));
        const double dx = double(cx) - x, dy = double(cy) - y;
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            resultX = cx;
            resultY = cy;
            if (distance == 0)
                break;
        }
    }
    x = resultX;
    y = resultY;
}

void StickerGeometry::ClampRectToWorkArea(int& x, int& y, int& width, int& height, double s, bool& moved,
                                          const VisibleContentFn& visibleIn, const QList<QRect>& displays)
{
    moved = false;
    const QRect u = WorkAreaBounds(displays);
    if (u.width() <= 0 || u.height() <= 0)
        return;
    if (width > u.width())
        width = std::max(1, SnapStablePhysical(u.width(), s));
    if (height > u.height())
        height = std::max(1, SnapStablePhysical(u.height(), s));
    const int x0 = x, y0 = y;
    const QRectF visible = visibleIn ? visibleIn(width, height) : QRectF(0, 0, width, height);
    ClampVisibleContentPosition(x, y, visible, s, displays);
    moved = x != x0 || y != y0;
}

void StickerGeometry::FitImageViewportAxis(double start, double length, double areaStart, double areaLength,
                                           double margin, double& outStart, double& outLength)
{
    double lo = start - margin;
    double hi = start + length + margin;
    if (hi - lo > areaLength) {
        lo = std::max(lo, areaStart);
        hi = std::min(hi, areaStart + areaLength);
    }
    outStart = lo + margin;
    outLength = std::max(1.0, hi - lo - 2 * margin);
}

void StickerGeometry::FitVisibleOverflowAxis(double contentStart, double contentLength, double areaStart,
                                             double areaLength, double& start, double& length)
{
    const double lo = std::max(contentStart, areaStart);
    const double hi = std::min(contentStart + contentLength, areaStart + areaLength);
    if (lo < hi) {
        start = lo;
        length = hi - lo;
    }
}

void StickerGeometry::ClampRectKeepPinnedEdge(int& x, int& y, int& width, int& height, bool west, bool north,
                                              const QRect& bounds)
{
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    if (width > bounds.width()) {
        const int newWidth = std::max(1, bounds.width());
        if (west)
            x = x + width - newWidth;
        width = newWidth;
    }
    if (height > bounds.height()) {
        const int newHeight = std::max(1, bounds.height());
        if (north)
            y = y + height - newHeight;
        height = newHeight;
    }
}

void StickerGeometry::WorkAreaSurfaceLimit(double s, const QRect& u, double& maxWidth, double& maxHeight)
{
    const double margins = 2 * ShadowMarginDip * s;
    maxWidth = u.width() > 0 ? std::max(1.0, u.width() - margins) : std::numeric_limits<double>::infinity();
    maxHeight = u.height() > 0 ? std::max(1.0, u.height() - margins) : std::numeric_limits<double>::infinity();
}

bool StickerGeometry::StripHasVisiblePixels(const QImage& bitmap, const QRect& strip, QByteArray& buffer)
{
    const qsizetype rowBytes = qsizetype(strip.width()) * 4;
    const qsizetype total = rowBytes * strip.height();
    if (total <= 2)
        return false;
    if (buffer.size() < total)
        buffer.resize(total);
    char* out = buffer.data();
    for (int row = 0; row < strip.height(); ++row) {
        const uchar* line = bitmap.constScanLine(strip.y() + row) + qsizetype(strip.x()) * 4;
        std::memcpy(out + row * rowBytes, line, size_t(rowBytes));
    }
    for (qsizetype alpha = 3; alpha < total; alpha += 4) {
        if (out[alpha] != 0)
            return true;
    }
    return false;
}

QRectF StickerGeometry::VisibleSourceBounds(const QImage& bitmap, int band)
{
    const int w = bitmap.width(), h = bitmap.height();
    const int limit = (std::min(w, h) - 1) / 2;
    const int inset = std::clamp(band, 0, limit >= 1 ? limit : 0);
    const QRectF frame(inset, inset, w - 2 * inset, h - 2 * inset);
    const QImage::Format format = bitmap.format();
    const bool scanned = bitmap.hasAlphaChannel() &&
                         (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied ||
                          format == QImage::Format_RGBA8888 || format == QImage::Format_RGBA8888_Premultiplied);
    if (!scanned)
        return frame;
    QByteArray buffer(qsizetype(std::max(w, h)) * 4, Qt::Uninitialized);
    int top = -1;
    for (int row = inset; row < h - inset; ++row) {
        if (StripHasVisiblePixels(bitmap, QRect(inset, row, w - 2 * inset, 1), buffer)) {
            top = row;
            break;
        }
    }
    if (top < 0)
        return QRectF();
    int bottom = top + 1;
    for (int row = h - inset - 1; row >= top; --row) {
        if (StripHasVisiblePixels(bitmap, QRect(inset, row, w - 2 * inset, 1), buffer)) {
            bottom = row + 1;
            break;
        }
    }
    int left = inset;
    for (int column = inset; column < w - inset; ++column) {
        if (StripHasVisiblePixels(bitmap, QRect(column, top, 1, bottom - top), buffer)) {
            left = column;
            break;
        }
    }
    int right = left + 1;
    for (int column = w - inset - 1; column >= left; --column) {
        if (StripHasVisiblePixels(bitmap, QRect(column, top, 1, bottom - top), buffer)) {
            right = column + 1;
            break;
        }
    }
    return QRectF(left, top, right - left, bottom - top);
}

bool StickerGeometry::IsPointInBlankSpace(const QList<QSizeF>& lines, double x, double y)
{
    if (lines.isEmpty())
        return false;
    double top = 0;
    for (const QSizeF& line : lines) {
        if (top <= y && y < top + line.height())
            return x > line.width();
        top += line.height();
    }
    return y >= top;
}

QString StickerGeometry::DescribeWin32Error(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("0（无错误：调用返回成功但几何仍被系统否决，见失活上下文那条）");
    case 87:
        return QStringLiteral("87（ERROR_INVALID_PARAMETER——句柄无效或窗口正在销毁）");
    case 1400:
        return QStringLiteral("1400（ERROR_INVALID_WINDOW_HANDLE——窗口已不存在）");
    default:
        return QString::number(code);
    }
}

} // namespace Ostrane::Services
