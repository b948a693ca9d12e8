#pragma once

#include "core/capture/ocr/OcrQuad.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <opencv2/core/mat.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace Ostrane::Core::Capture {

// Text-line recognition around the CTC recognition model: the crop is
// scaled to 48 rows, read greedily, and the frames of each character give
// its boundaries.
class OcrRecognition
{
public:
    static constexpr int TensorHeight = 48;
    static constexpr float MinAspect = 6.6666665f;
    static constexpr int MaxTensorWidth = 3200;

    // Frames start..end (exclusive) that produced one character.
    using Run = std::pair<int, int>;

    struct RecognitionInput
    {
        // [1, 3, 48, TensorWidth], planar; columns from ResizedWidth on are 0.
        std::vector<float> Tensor;
        int TensorWidth = 0;
        int ResizedWidth = 0;
    };
    // Nothing for a crop without pixels.
    static std::optional<RecognitionInput> PreprocessRec(const cv::Mat& crop);

    struct Decoded
    {
        QString Text;
        float Confidence = 0.0f;
        // One run per UTF-16 code unit of Text, else absent.
        std::optional<QList<Run>> Runs;
    };
    // Greedy decoding of T x C probabilities: class 0 is the blank, 1..n the
    // dictionary, n + 1 the space.
    static Decoded CtcDecode(const float* output, int steps, int classes, const QStringList& dictionary);

    // Boundaries in crop pixels, strictly increasing, characters + 1 values.
    static std::optional<QList<float>> CharEdgesFromRuns(const std::optional<QList<Run>>& runs, int steps,
                                                         int tensorWidth, int resizedWidth, int cropWidth);
    // Crop boundaries as x in the recognised bitmap, the line taken as
    // horizontal.
    static std::optional<QList<float>> MapCharEdgesToOriginal(const OcrQuad& quad, int cropWidth,
                                                              const std::optional<QList<float>>& edges, float pad,
                                                              float scale, float bitmapWidth);

    // More than 1.5 times as many rows as columns.
    static bool IsVertical(const cv::Mat& crop);
};

} // namespace Ostrane::Core::Capture
