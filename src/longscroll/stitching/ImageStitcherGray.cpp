#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/PooledGray.h"
#include "longscroll/stitching/StillBandScan.h"

#include <opencv2/core.hpp>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ostrane::LongScroll {
namespace {

bool IsFourBytes(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The bitmap with 4 bytes B, G, R, A per pixel; shared, not copied, when it
// has them already.
QImage Locked(const QImage& bitmap)
{
    const QImage::Format format = ImageStitcher::ResolveLockFormat(bitmap);
    return bitmap.format() == format ? bitmap : bitmap.convertToFormat(format);
}

const uchar* Row(const QByteArray& gray, int width, int row)
{
    return reinterpret_cast<const uchar*>(gray.constData()) + qsizetype(row) * width;
}

} // namespace

QImage::Format ImageStitcher::ResolveLockFormat(const QImage& bitmap)
{
    return IsFourBytes(bitmap.format()) ? bitmap.format() : QImage::Format_ARGB32;
}

bool ImageStitcher::ExtractGrayToArray(const QImage& bitmap, QByteArray& destination, int outputWidth, int outputHeight,
                                       int stepX, int stepY)
{
    if (bitmap.isNull() || outputWidth <= 0 || outputHeight <= 0 || stepX <= 0 || stepY <= 0 ||
        destination.size() < qint64(outputWidth) * outputHeight)
        return false;
    const QImage image = Locked(bitmap);
    if (image.isNull())
        return false;
    // The output columns inside the bitmap (a row holds 4 bytes a pixel).
    const int columns = int(std::min<qint64>(outputWidth, (qint64(image.width()) + stepX - 1) / stepX));
    const qsizetype pixelStep = 4 * qsizetype(stepX);
    uchar* out = reinterpret_cast<uchar*>(destination.data());
    for (int o = 0; o < outputHeight; ++o) {
        const qint64 y = qint64(o) * stepY;
        if (y >= image.height())
            break;
        const uchar* pixel = image.constScanLine(int(y));
        uchar* target = out + qsizetype(o) * outputWidth;
        for (int i = 0; i < columns; ++i, pixel += pixelStep)
            target[i] = static_cast<uchar>(ToGray(pixel, 0));
    }
    return true;
}

bool ImageStitcher::ExtractGrayAlongAxis(const QImage& bitmap, QByteArray& destination, bool horizontal, int alongCount,
                                         int crossCount, int alongStep, int crossStep)
{
    if (bitmap.isNull() || alongCount <= 0 || crossCount <= 0 || alongStep <= 0 || crossStep <= 0 ||
        destination.size() < qint64(alongCount) * crossCount)
        return false;
    const QImage image = Locked(bitmap);
    if (image.isNull())
        return false;
    uchar* out = reinterpret_cast<uchar*>(destination.data());
    const auto write = [&](int along, int cross, int x, int y) {
        out[qsizetype(along) * crossCount + cross] = static_cast<uchar>(ToGray(image.constScanLine(y), 4 * x));
    };
    if (horizontal) {
        for (int c = 0; c < crossCount && c * crossStep < image.height(); ++c)
            for (int a = 0; a < alongCount && a * alongStep < image.width(); ++a)
                write(a, c, a * alongStep, c * crossStep);
    } else {
        for (int a = 0; a < alongCount && a * alongStep < image.height(); ++a)
            for (int c = 0; c < crossCount && c * crossStep < image.width(); ++c)
                write(a, c, c * crossStep, a * alongStep);
    }
    return true;
}

bool ImageStitcher::IsRowMatch(const QByteArray& previous, const QByteArray& current, int width, int previousRow,
                               int currentRow)
{
    const uchar* a = Row(previous, width, previousRow);
    const uchar* b = Row(current, width, currentRow);
    RowMatchTally tally;
    for (int x = 0; x < width; x += 4)
        tally.Add(a[x], b[x]);
    return tally.Matches();
}

int ImageStitcher::ScanFixedLeading(const QByteArray& previous, const QByteArray& current, int width, int maxRows)
{
    return ScanStill(maxRows, [&](int j) { return IsRowMatch(previous, current, width, j, j); });
}

int ImageStitcher::ScanFixedTrailing(const QByteArray& previous, const QByteArray& current, int width, int height,
                                     int maxRows)
{
    // Counted from below: height - (the last matching row).
    return ScanStill(maxRows, [&](int j) {
        const int row = height - 1 - j;
        return IsRowMatch(previous, current, width, row, row);
    });
}

void ImageStitcher::DetectStaticBounds(const QByteArray& previous, const QByteArray& current, int width, int height,
                                       int& leading, int& trailing)
{
    leading = 0;
    trailing = 0;
    if (!GrayFits(previous, width, height) || !GrayFits(current, width, height))
        return;
    leading = ScanFixedLeading(previous, current, width, height / 2);
    trailing = ScanFixedTrailing(previous, current, width, height, height / 2);
}

bool ImageStitcher::IsRowMatchFast(const uchar* previous, const uchar* current, int width)
{
    RowMatchTally tally;
    // Every fourth byte of 64, sixteen samples at a time: the low byte of
    // each 32-bit lane, packed.
    const __m128i low = _mm_set1_epi32(0xFF);
    const auto samples = [&low](const uchar* row) {
        const auto lanes = [&](int at) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)), low);
        };
        return _mm_packus_epi16(_mm_packs_epi32(lanes(0), lanes(16)), _mm_packs_epi32(lanes(32), lanes(48)));
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    const __m128i eight = _mm_set1_epi8(8);
    const __m128i cap = _mm_set1_epi8(32);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m128i p = samples(previous + x);
        const __m128i c = samples(current + x);
        const __m128i d = _mm_or_si128(_mm_subs_epu8(p, c), _mm_subs_epu8(c, p));
        // 1 for each close sample, and the capped differences, summed.
        const __m128i close = _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(d, eight), d), one), zero);
        const __m128i capped = _mm_sad_epu8(_mm_min_epu8(d, cap), zero);
        tally.AddCounted(16, _mm_cvtsi128_si32(close) + _mm_extract_epi16(close, 4),
                         _mm_cvtsi128_si32(capped) + _mm_extract_epi16(capped, 4));
    }
    for (; x < width; x += 4)
        tally.Add(previous[x], current[x]);
    return tally.Matches();
}

bool ImageStitcher::IsColMatchFast(const cv::Mat& previous, const cv::Mat& current, int column)
{
    RowMatchTally tally;
    const int rows = std::min(previous.rows, current.rows);
    for (int y = 0; y < rows; y += 4)
        tally.Add(previous.at<uchar>(y, column), current.at<uchar>(y, column));
    return tally.Matches();
}

void ImageStitcher::DetectStaticBounds(const cv::Mat& previous, const cv::Mat& current, int& leading, int& trailing)
{
    leading = 0;
    trailing = 0;
    if (previous.empty() || current.empty() || previous.type() != CV_8UC1 || current.type() != CV_8UC1 ||
        current.rows < previous.rows || current.cols < previous.cols)
        return;
    const int height = previous.rows;
    const int width = previous.cols;
    leading = ScanStill(height / 2, [&](int j) { return IsRowMatchFast(previous.ptr(j), current.ptr(j), width); });
    trailing = ScanStill(height / 2, [&](int j) {
        const int row = height - 1 - j;
        return IsRowMatchFast(previous.ptr(row), current.ptr(row), width);
    });
}

void ImageStitcher::DetectStaticBoundsHorizontal(const cv::Mat& previous, const cv::Mat& current, int& leading,
                                                 int& trailing)
{
    leading = 0;
    trailing = 0;
    if (previous.empty() || current.empty() || previous.type() != CV_8UC1 || current.type() != CV_8UC1 ||
        current.rows < previous.rows || current.cols < previous.cols)
        return;
    const int width = previous.cols;
    leading = ScanStill(width / 2, [&](int j) { return IsColMatchFast(previous, current, j); });
    trailing = ScanStill(width / 2, [&](int j) { return IsColMatchFast(previous, current, width - 1 - j); });
}

bool ImageStitcher::IsLowVariance(const QByteArray& gray, int width, int height, int startRow, int rows)
{
    startRow = std::max(startRow, 0);
    if (rows <= 0)
        return true;
    if (!GrayFits(gray, width, height))
        return true;
    qint64 count = 0;
    double sum = 0.0;
    double squares = 0.0;
    qint64 gradient = 0;
    qint64 gradients = 0;
    const int end = std::min(height, startRow + rows);
    for (int y = startRow; y < end; y += 2) {
        const uchar* row = Row(gray, width, y);
        for (int x = 0; x < width; x += 2) {
            const int value = row[x];
            ++count;
            sum += value;
            squares += double(value) * value;
            if (x + 2 < width) {
                gradient += std::abs(value - row[x + 2]);
                ++gradients;
            }
        }
    }
    if (count == 0)
        return true;
    const double mean = sum / double(count);
    const double variance = squares / double(count) - mean * mean;
    const double meanGradient = gradients == 0 ? 0.0 : double(gradient) / double(gradients);
    return variance < 6.0 && meanGradient < 3.0;
}

} // namespace Ostrane::LongScroll
