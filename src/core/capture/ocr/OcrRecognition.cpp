#include "core/capture/ocr/OcrRecognition.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Ostrane::Core::Capture {

namespace {

// The largest value that is not a NaN, in independent lanes.
float LargestValue(const float* values, int count)
{
    float best = -std::numeric_limits<float>::infinity();
    int i = 0;
#if defined(__SSE2__)
    // maxps(x, lane) keeps the lane when x is a NaN, as std::max(lane, x) does.
    __m128 lanes[4];
    for (__m128& lane : lanes)
        lane = _mm_set1_ps(best);
    for (; i + 16 <= count; i += 16)
        for (int k = 0; k < 4; ++k)
            lanes[k] = _mm_max_ps(_mm_loadu_ps(values + i + 4 * k), lanes[k]);
    alignas(16) std::array<float, 4> folded{};
    _mm_store_ps(folded.data(), _mm_max_ps(_mm_max_ps(lanes[0], lanes[1]), _mm_max_ps(lanes[2], lanes[3])));
    for (const float lane : folded)
        best = std::max(best, lane);
#endif
    for (; i < count; ++i)
        best = std::max(best, values[i]);
    return best;
}

// The first class of the largest probability, as a plain scan finds it.
// NaNs never win, unless one comes first.
int BestClass(const float* frame, int classes)
{
    if (classes <= 0 || std::isnan(frame[0]))
        return 0;
    const float best = LargestValue(frame, classes);
    int c = 0;
#if defined(__SSE2__)
    const __m128 wanted = _mm_set1_ps(best);
    for (; c + 4 <= classes; c += 4)
        if (const int equal = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(frame + c), wanted)))
            return c + std::countr_zero(static_cast<unsigned>(equal));
#endif
    return static_cast<int>(std::find(frame + c, frame + classes, best) - frame);
}

} // namespace

std::optional<OcrRecognition::RecognitionInput> OcrRecognition::PreprocessRec(const cv::Mat& crop)
{
    if (crop.cols == 0 || crop.rows == 0)
        return std::nullopt;
    const float ratio = static_cast<float>(crop.cols) / static_cast<float>(crop.rows);
    // Single precision on purpose: 6.6666665 x 48 is 320 here, 319 in double.
    const float widthProduct = std::max(MinAspect, ratio) * static_cast<float>(TensorHeight);
    RecognitionInput input;
    input.TensorWidth = std::min(MaxTensorWidth, static_cast<int>(std::min(widthProduct, 1e9f)));
    const float resized = std::ceil(std::min(ratio * static_cast<float>(TensorHeight), 1e9f));
    input.ResizedWidth = std::clamp(static_cast<int>(resized), 4, input.TensorWidth);

    cv::Mat scaled;
    cv::resize(crop, scaled, cv::Size(input.ResizedWidth, TensorHeight), 0, 0, cv::INTER_LINEAR);

    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[static_cast<std::size_t>(v)] = (static_cast<float>(v) / 255.0f - 0.5f) * 2.0f;
    const std::size_t plane = static_cast<std::size_t>(input.TensorWidth) * TensorHeight;
    input.Tensor.assign(plane * 3, 0.0f);
    for (int y = 0; y < TensorHeight; ++y) {
        const uchar* row = scaled.ptr<uchar>(y);
        const std::size_t offset = static_cast<std::size_t>(y) * input.TensorWidth;
        for (std::size_t c = 0; c < 3; ++c) {
            float* target = input.Tensor.data() + c * plane + offset;
            for (int x = 0; x < input.ResizedWidth; ++x)
                target[x] = table[row[3 * x + static_cast<int>(c)]];
        }
    }
    return input;
}

OcrRecognition::Decoded OcrRecognition::CtcDecode(const float* output, int steps, int classes,
                                                  const QStringList& dictionary)
{
    Decoded decoded;
    QList<Run> runs;
    bool runsValid = true;
    int previous = -1;
    int runStart = -1;
    int emitted = 0;
    double sum = 0.0;
    const auto known = static_cast<int>(dictionary.size());
    for (int t = 0; t < steps; ++t) {
        const float* frame = output + static_cast<std::size_t>(t) * classes;
        const int best = BestClass(frame, classes);
        const float probability = frame[best];
        if (best == 0) {
            if (runsValid && runStart >= 0)
                runs.append({runStart, t});
            runStart = -1;
            previous = 0;
            continue;
        }
        if (best == previous)
            continue;
        if (runsValid && runStart >= 0)
            runs.append({runStart, t});
        runStart = t;
        if (best <= known)
            decoded.Text += dictionary.at(best - 1);
        else if (best == known + 1)
            decoded.Text += u' ';
        else
            runsValid = false;
        ++emitted;
        sum += probability;
        previous = best;
    }
    if (runsValid && runStart >= 0)
        runs.append({runStart, steps});
    decoded.Confidence = emitted > 0 ? static_cast<float>(sum / emitted) : 0.0f;
    if (runsValid && runs.size() == decoded.Text.size())
        decoded.Runs = runs;
    return decoded;
}

std::optional<QList<float>> OcrRecognition::CharEdgesFromRuns(const std::optional<QList<Run>>& runs, int steps,
                                                              int tensorWidth, int resizedWidth, int cropWidth)
{
    if (!runs || runs->size() < 2 || cropWidth < 4 || steps < 2)
        return std::nullopt;
    const float frameWidth = static_cast<float>(tensorWidth) / static_cast<float>(steps);
    const float cropScale = static_cast<float>(cropWidth) / static_cast<float>(std::max(1, resizedWidth));
    const float right = static_cast<float>(cropWidth);
    const qsizetype count = runs->size();
    QList<float> edges(count + 1);
    edges[0] = 0.0f;
    for (qsizetype i = 0; i + 1 < count; ++i) {
        const float end = static_cast<float>(runs->at(i).second) * frameWidth * cropScale;
        const float start = static_cast<float>(runs->at(i + 1).first) * frameWidth * cropScale;
        edges[i + 1] = std::clamp((end + start) * 0.5f, 1.0f, right - 1.0f);
    }
    edges[count] = right;
    for (qsizetype j = 1; j <= count; ++j)
        if (edges[j] <= edges[j - 1])
            edges[j] = edges[j - 1] + 0.5f;
    if (edges[count] > right + 1.0f)
        return std::nullopt;
    return edges;
}

std::optional<QList<float>> OcrRecognition::MapCharEdgesToOriginal(const OcrQuad& quad, int cropWidth,
                                                                   const std::optional<QList<float>>& edges, float pad,
                                                                   float scale, float bitmapWidth)
{
    if (!edges || edges->size() < 3 || cropWidth <= 0 || scale <= 0.0f)
        return std::nullopt;
    const float left = (quad[0].x + quad[3].x) / 2.0f;
    const float right = (quad[1].x + quad[2].x) / 2.0f;
    const float width = right - left;
    if (width < 2.0f)
        return std::nullopt;
    QList<float> mapped;
    mapped.reserve(edges->size());
    for (const float edge : *edges) {
        const float u = std::clamp(edge / static_cast<float>(cropWidth), 0.0f, 1.0f);
        const float x = std::clamp((u * width + left - pad) / scale, 0.0f, bitmapWidth);
        if (!mapped.isEmpty() && x <= mapped.constLast())
            return std::nullopt;
        mapped.append(x);
    }
    return mapped;
}

bool OcrRecognition::IsVertical(const cv::Mat& crop)
{
    return static_cast<double>(crop.rows) > 1.5 * crop.cols;
}

} // namespace Ostrane::Core::Capture
