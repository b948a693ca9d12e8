#pragma once

#include "longscroll/ScrollAxis.h"

namespace cv {
class Mat;
}

namespace Ostrane::LongScroll {

// The scroll step between two frames by template matching: a band of rows
// next to one edge of the previous frame's moving area is searched for in
// the current frame's, and a second band confirms the step. Sideways frames
// are transposed so that all matching runs on rows. The last few band
// searches and confirmations are remembered with their pixels: the full
// estimate's chain asks for the same ones again.
class TemplateMatchStitcher
{
public:
    TemplateMatchStitcher() = delete;

    // The view's step (positive: forward), 0 when none was found.
    static int CalculateScrollOffset(const cv::Mat& previous, const cv::Mat& current, ScrollAxis axis, int fixedTop,
                                     int fixedBottom, int minShift, int maxShift, int direction, bool horizontal);
    static int CalculateVerticalScrollOffset(const cv::Mat& previous, const cv::Mat& current, int fixedTop,
                                             int fixedBottom, int minShift, int maxShift, int direction,
                                             bool horizontal);
    // A second local minimum of the result's first column almost as good as
    // the best, at least exclusion rows away from it.
    static bool HasAmbiguousMinima(const cv::Mat& result, double bestScore, int bestRow, int exclusion, double slack);

    // The band geometry for frames of these sizes.
    struct Geometry
    {
        int Side = 0;
        int BandWidth = 0;
        int BandHeight = 0;
        int Content = 0;
        int MaxShift = 0;
    };
    static Geometry Measure(int columns, int rows, int fixedTop, int fixedBottom, int maxShift);

    // Lets go of the remembered searches and their pixels.
    static void ForgetSearches();
};

} // namespace Ostrane::LongScroll
