#pragma once

#include <QByteArray>
#include <QImage>

#include <opencv2/core/mat.hpp>

#include "longscroll/ScrollAxis.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Ostrane::LongScroll {

// Gray forms of recent frames, shared by the estimators: one pair's frame
// is converted once however many estimators read it, and the next pair,
// which shares a frame, finds it converted. A frame is known by its
// QImage::cacheKey (which changes when its pixels are written through the
// QImage), its pixel address and geometry and a sample of its pixels. The
// results are shared: read them, never write. Bounded in bytes; any thread.
class GrayFrameCache
{
public:
    GrayFrameCache() = delete;

    static constexpr qint64 MaxBytes = 12LL * 1024 * 1024;

    // ImageStitcher::CreateGrayMatForOpenCv; empty on failure.
    static cv::Mat OpenCvGray(const QImage& bitmap, int width, int height);
    // OpenCvGray when it is held already; else empty, and nothing is made.
    static cv::Mat HeldOpenCvGray(const QImage& bitmap, int width, int height);
    // OpenCvGray resized by half with area interpolation; empty on failure.
    static cv::Mat OpenCvHalf(const QImage& bitmap, int width, int height);
    // ImageStitcher::ExtractGrayToArray into a zeroed array of
    // outputWidth x outputHeight; empty on failure.
    static QByteArray Array(const QImage& bitmap, int outputWidth, int outputHeight, int stepX, int stepY);
    // ImageStitcher::ExtractGrayToArray into destination, copied from Array
    // when every output pixel lies inside the bitmap: however often a
    // frame's gray is asked for, its pixels are converted once.
    static bool FillArray(const QImage& bitmap, QByteArray& destination, int outputWidth, int outputHeight, int stepX,
                          int stepY);
    // ImageStitcher::ExtractGrayAlongAxis likewise.
    static QByteArray AlongAxis(const QImage& bitmap, bool horizontal, int alongCount, int crossCount, int alongStep,
                                int crossStep);

    // ImageStitcher::ExtractBrightnessProfile.
    static std::optional<std::vector<float>> BrightnessProfile(const QImage& bitmap, ScrollAxis axis);
    // Keypoints (in the scaled image) and descriptors of the whole frame's
    // gray scaled by scale; detect runs on the scaled gray when they are
    // not held yet, and what it throws is passed on.
    struct Features
    {
        cv::Mat Descriptors;
        std::vector<std::pair<float, float>> Keypoints;
    };
    static Features FrameFeatures(const QImage& bitmap, double scale,
                                  const std::function<Features(const cv::Mat& scaled)>& detect);

    static void Clear();
    // Forms held now and how many requests found theirs; for tests.
    static int Held();
    static qint64 Hits();
};

} // namespace Ostrane::LongScroll
