#pragma once

#include "core/capture/ocr/OcrQuad.h"

#include <QList>

#include <opencv2/core/mat.hpp>

#include <vector>

namespace Ostrane::Core::Capture {

// Text-line detection around the detection model: the page is enlarged when
// small, padded, scaled to a 960-pixel long side for the model, and the
// model's probability map becomes scored, enlarged line quadrilaterals.
class OcrDetection
{
public:
    static constexpr int Pad = 20;
    static constexpr int DetectionSide = 960;
    static constexpr float BinaryThreshold = 0.2f;
    static constexpr int ContourLimit = 3000;
    static constexpr double MinContourArea = 10.0;
    static constexpr double BoxScoreThreshold = 0.45;
    static constexpr double UnclipRatio = 1.4;
    static constexpr float PageBoxLimit = 0.95f;

    struct PreparedPage
    {
        cv::Mat Padded;
        // 2 when the page was enlarged, else 1.
        int Scale = 1;
    };
    // Doubles pages of fewer than 150 rows or 500 columns, then replicates a
    // 20-pixel border.
    static PreparedPage PreparePage(const cv::Mat& page);

    struct DetectionInput
    {
        // [1, 3, ResizedHeight, ResizedWidth], planar, in the image's BGR order.
        std::vector<float> Tensor;
        float Ratio = 1.0f;
        int ResizedHeight = 0;
        int ResizedWidth = 0;
    };
    static DetectionInput PreprocessDet(const cv::Mat& image);

    // The quadrilaterals of a probability map of rows x columns, in padded
    // pixels and reading order.
    static QList<OcrQuad> PostprocessDet(const cv::Mat& probabilityMap, float scaleX, float scaleY, int paddedWidth,
                                         int paddedHeight);

    // Top-left (least x + y), top-right (least y - x), bottom-right, bottom-left;
    // the earlier point wins a tie.
    static OcrQuad OrderBoxPoints(const OcrQuad& points);
    // The line cut out upright, at least 4 x 4 pixels.
    static cv::Mat CropRegion(const cv::Mat& padded, const OcrQuad& quad);
    static float Distance(cv::Point2f a, cv::Point2f b);
};

} // namespace Ostrane::Core::Capture
