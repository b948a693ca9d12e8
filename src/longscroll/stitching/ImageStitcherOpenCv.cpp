#include "base/util/ExceptionText.h"
#include "longscroll/LongScrollMemoryDiagnostics.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/StillBandScan.h"
#include "longscroll/stitching/TemplateMatchStitcher.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

std::atomic<bool> openCvPrepared{false};

// Each band at most a third of the axis; together at most half of it.
void CapBands(int along, int& leading, int& trailing)
{
    leading = std::min(leading, along / 3);
    trailing = std::min(trailing, along / 3);
    if (leading + trailing > along / 2) {
        leading = std::min(leading, along / 4);
        trailing = std::min(trailing, along / 4);
    }
}

void MeasureBands(const cv::Mat& previous, const cv::Mat& current, ScrollAxis axis, int& leading, int& trailing)
{
    if (axis == ScrollAxis::Horizontal)
        ImageStitcher::DetectStaticBoundsHorizontal(previous, current, leading, trailing);
    else
        ImageStitcher::DetectStaticBounds(previous, current, leading, trailing);
    CapBands(axis == ScrollAxis::Horizontal ? previous.cols : previous.rows, leading, trailing);
}

// The gray rows of the top-left width x height pixels, each converted as
// the still-band scan first reads it: the scan mostly stops after a few
// rows, so most of the frame is never converted. A row equals the row of
// CreateGrayMatForOpenCv, and so is read from the frame's gray when another
// estimator made that already (on sparse pages the scan reads them all).
class LazyGrayRows
{
public:
    LazyGrayRows(const QImage& bitmap, int width, int height)
        : m_image(bitmap.format() == ImageStitcher::ResolveLockFormat(bitmap)
                      ? bitmap
                      : bitmap.convertToFormat(ImageStitcher::ResolveLockFormat(bitmap)))
        , m_width(width)
        , m_rows(m_image.isNull() ? 0 : std::min(height, m_image.height()))
        , m_held(GrayFrameCache::HeldOpenCvGray(bitmap, width, height))
    {
        if (m_image.width() < width)
            m_rows = 0;
        if (m_held.rows != m_rows || m_held.cols != m_width || m_held.type() != CV_8UC1)
            m_held.release();
    }

    bool IsEmpty() const { return m_rows <= 0 || m_width <= 0; }
    int Rows() const { return m_rows; }

    const uchar* Row(int y)
    {
        if (!m_held.empty())
            return m_held.ptr(y);
        std::vector<uchar>& row = m_gray[size_t(y)];
        if (row.empty()) {
            row.resize(size_t(m_width));
            const cv::Mat source(1, m_width, CV_8UC4, const_cast<uchar*>(m_image.constScanLine(y)));
            cv::Mat target(1, m_width, CV_8UC1, row.data());
            cv::cvtColor(source, target, cv::COLOR_BGRA2GRAY);
        }
        return row.data();
    }

private:
    QImage m_image;
    int m_width;
    int m_rows;
    cv::Mat m_held;
    std::vector<std::vector<uchar>> m_gray = std::vector<std::vector<uchar>>(size_t(std::max(m_rows, 0)));
};

// DetectStaticBounds and DetectStaticBoundsHorizontal with the caps, on
// rows converted as they are read. With a step, a line the step explains as
// well (its content, moved by the step, matches too) shows nothing still.
void MeasureBandsLazily(LazyGrayRows& previous, LazyGrayRows& current, int width, int height, ScrollAxis axis, int step,
                        int& leading, int& trailing)
{
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const int lines = horizontal ? width : height;
    // Line p of the previous frame against line c of the current one.
    const auto linesMatch = [&](int p, int c) {
        if (!horizontal)
            return ImageStitcher::IsRowMatchFast(previous.Row(p), current.Row(c), width);
        RowMatchTally tally;
        for (int y = 0; y < height; y += 4)
            tally.Add(previous.Row(y)[p], current.Row(y)[c]);
        return tally.Matches();
    };
    // The current frame's line shows the previous frame's line step further
    // on; every such pair in the frames has to match.
    const auto explained = [&](int line) {
        if (step == 0)
            return false;
        bool compared = false;
        if (line + step >= 0 && line + step < lines) {
            if (!linesMatch(line + step, line))
                return false;
            compared = true;
        }
        if (line - step >= 0 && line - step < lines) {
            if (!linesMatch(line, line - step))
                return false;
            compared = true;
        }
        return compared;
    };
    leading = ScanStill(
        lines / 2, [&](int j) { return linesMatch(j, j); }, explained);
    trailing = ScanStill(
        lines / 2, [&](int j) { return linesMatch(lines - 1 - j, lines - 1 - j); },
        [&](int j) { return explained(lines - 1 - j); });
    CapBands(lines, leading, trailing);
}

} // namespace

void ImageStitcher::EnsureOpenCvCpuOnly()
{
    if (openCvPrepared.exchange(true))
        return;
    LongScrollMemoryDiagnostics::Log(QStringLiteral("OpenCV.BeforeFirstUse"));
    try {
        cv::setNumThreads(std::clamp(QThread::idealThreadCount() / 2, 1, 2));
    } catch (...) {
    }
    try {
        cv::setUseOptimized(true);
    } catch (...) {
    }
    LongScrollMemoryDiagnostics::Log(QStringLiteral("OpenCV.AfterFirstUse"));
}

cv::Mat ImageStitcher::CreateGrayMatForOpenCv(const QImage& bitmap, int width, int height)
{
    if (bitmap.isNull())
        return {};
    const int w = std::min(bitmap.width(), width);
    const int h = std::min(bitmap.height(), height);
    if (w < 1 || h < 1)
        return {};
    try {
        // Other formats get a converted copy; the usual 32-bit frames are
        // wrapped as they are.
        const QImage::Format format = ResolveLockFormat(bitmap);
        const QImage locked = bitmap.format() == format ? bitmap : bitmap.convertToFormat(format);
        const cv::Mat wrapper(h, w, CV_8UC4, const_cast<uchar*>(locked.constBits()),
                              static_cast<size_t>(locked.bytesPerLine()));
        cv::Mat gray;
        cv::cvtColor(wrapper, gray, cv::COLOR_BGRA2GRAY);
        return gray;
    } catch (...) {
        return {};
    }
}

void ImageStitcher::DetectStaticBoundsForPair(const QImage& previous, const QImage& current, ScrollAxis axis,
                                              int& leading, int& trailing, int step)
{
    leading = 0;
    trailing = 0;
    if (previous.isNull() || current.isNull())
        return;
    EnsureOpenCvCpuOnly();
    const int width = std::min(previous.width(), current.width());
    const int height = std::min(previous.height(), current.height());
    if (width <= 79 || height <= 79)
        return;
    try {
        LazyGrayRows a(previous, width, height);
        LazyGrayRows b(current, width, height);
        if (a.IsEmpty() || b.IsEmpty())
            return;
        int lead = 0;
        int trail = 0;
        MeasureBandsLazily(a, b, width, height, axis, step, lead, trail);
        leading = lead;
        trailing = trail;
    } catch (...) {
        leading = 0;
        trailing = 0;
    }
}

int ImageStitcher::EstimateScrollDeltaOpenCv(const QImage& previous, const QImage& current, ScrollAxis axis,
                                             bool reverse, bool forward, int& staticLeading, int& staticTrailing,
                                             int searchLimit, bool horizontal)
{
    staticLeading = 0;
    staticTrailing = 0;
    EnsureOpenCvCpuOnly();
    if (previous.isNull() || current.isNull())
        return 0;
    const int width = std::min(previous.width(), current.width());
    const int height = std::min(previous.height(), current.height());
    if (width < 80 || height < 80)
        return 0;
    try {
        const cv::Mat a = GrayFrameCache::OpenCvGray(previous, width, height);
        const cv::Mat b = GrayFrameCache::OpenCvGray(current, width, height);
        if (a.empty() || b.empty())
            return 0;
        MeasureBands(a, b, axis, staticLeading, staticTrailing);
        const int sign = forward ? 1 : (reverse ? -1 : 0);
        int offset = 0;
        if (width >= 320 && height >= 320) {
            const cv::Mat halfA = GrayFrameCache::OpenCvHalf(previous, width, height);
            const cv::Mat halfB = GrayFrameCache::OpenCvHalf(current, width, height);
            const int c =
                TemplateMatchStitcher::CalculateScrollOffset(halfA, halfB, axis, staticLeading / 2, staticTrailing / 2,
                                                             3, std::max(8, searchLimit / 2), sign, horizontal);
            offset = 2 * c;
        }
        if (offset == 0)
            offset = TemplateMatchStitcher::CalculateScrollOffset(a, b, axis, staticLeading, staticTrailing, 3,
                                                                  searchLimit, sign, horizontal);
        if (offset == 0)
            return 0;
        int refined = 0;
        if (axis == ScrollAxis::Horizontal) {
            double cost = 0.0;
            double edge = 0.0;
            if (!TryRefineHorizontalContourSeam(previous, current, -offset, staticLeading, staticTrailing, refined,
                                                cost, edge))
                return 0;
        } else {
            double error = 0.0;
            double overlap = 0.0;
            if (!TryRefineFullResolutionSeam(previous, current, -offset, staticLeading, staticTrailing, refined, error,
                                             overlap, 2))
                return 0;
        }
        const int d = -refined;
        const bool vertical = axis != ScrollAxis::Horizontal;
        const QString backward = vertical ? QStringLiteral("OpenCV-Upward") : QStringLiteral("OpenCV-Left");
        const QString onward = vertical ? QStringLiteral("OpenCV-Downward") : QStringLiteral("OpenCV-Right");
        const QString detail = QStringLiteral("delta=") + QString::number(d);
        if (reverse) {
            if (d >= 0)
                return 0;
            MarkStitched(backward, detail);
            return -d;
        }
        if (forward) {
            if (d < 1)
                return 0;
            MarkStitched(onward, detail);
            return d;
        }
        if (d == 0)
            return 0;
        MarkStitched(d >= 1 ? onward : backward, detail);
        return d;
    } catch (const std::exception& error) {
        SetLast(QStringLiteral("OpenCV-Failed"), Core::ExceptionTypeName(error));
        return 0;
    }
}

} // namespace Ostrane::LongScroll
