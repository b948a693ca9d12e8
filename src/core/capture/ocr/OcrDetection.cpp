#include "core/capture/ocr/OcrDetection.h"

#include "base/util/Numeric.h"
#include "core/capture/ocr/OcrReadingOrder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace Ostrane::Core::Capture {

namespace {

constexpr std::array<float, 3> DetMean{0.485f, 0.456f, 0.406f};
constexpr std::array<float, 3> DetStd{0.229f, 0.224f, 0.225f};

int SizeStep(float scaled)
{
    return std::max(32, 32 * SaturatingRoundToInt(static_cast<double>(scaled) / 32.0));
}

// The map's mean under the filled contour, on the contour's bounding box
// only: the same mean as a full-size mask at a fraction of the work.
double ContourScore(const cv::Mat& map, const std::vector<cv::Point>& contour)
{
    const cv::Rect box = cv::boundingRect(contour) & cv::Rect(0, 0, map.cols, map.rows);
    if (box.empty())
        return 0.0;
    cv::Mat mask = cv::Mat::zeros(box.size(), CV_8UC1);
    const std::vector<std::vector<cv::Point>> contours{contour};
    cv::drawContours(mask, contours, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX, -box.tl());
    return cv::mean(map(box), mask)[0];
}

} // namespace

OcrDetection::PreparedPage OcrDetection::PreparePage(const cv::Mat& page)
{
    PreparedPage prepared;
    cv::Mat sized;
    if (page.rows < 150 || page.cols < 500) {
        cv::resize(page, sized, cv::Size(page.cols * 2, page.rows * 2), 0, 0, cv::INTER_CUBIC);
        prepared.Scale = 2;
    } else {
        sized = page;
    }
    cv::copyMakeBorder(sized, prepared.Padded, Pad, Pad, Pad, Pad, cv::BORDER_REPLICATE);
    return prepared;
}

OcrDetection::DetectionInput OcrDetection::PreprocessDet(const cv::Mat& image)
{
    const int w = image.cols;
    const int h = image.rows;
    const float ratio = static_cast<float>(DetectionSide) / static_cast<float>(std::max(w, h));
    DetectionInput input;
    input.ResizedWidth = SizeStep(static_cast<float>(w) * ratio);
    input.ResizedHeight = SizeStep(static_cast<float>(h) * ratio);
    input.Ratio = static_cast<float>(input.ResizedWidth) / static_cast<float>(w);

    cv::Mat resized;
    cv::resize(image, resized, cv::Size(input.ResizedWidth, input.ResizedHeight), 0, 0, cv::INTER_LINEAR);

    // One table per channel: the planes fill straight from the rows.
    std::array<std::array<float, 256>, 3> table{};
    for (std::size_t c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            table[c][static_cast<std::size_t>(v)] = (static_cast<float>(v) / 255.0f - DetMean[c]) / DetStd[c];

    const std::size_t plane = static_cast<std::size_t>(input.ResizedWidth) * input.ResizedHeight;
    input.Tensor.resize(plane * 3);
    float* blue = input.Tensor.data();
    float* green = blue + plane;
    float* red = green + plane;
    for (int y = 0; y < resized.rows; ++y) {
        const uchar* row = resized.ptr<uchar>(y);
        const std::size_t offset = static_cast<std::size_t>(y) * input.ResizedWidth;
        for (int x = 0; x < resized.cols; ++x) {
            blue[offset + x] = table[0][row[3 * x]];
            green[offset + x] = table[1][row[3 * x + 1]];
            red[offset + x] = table[2][row[3 * x + 2]];
        }
    }
    return input;
}

QList<OcrQuad> OcrDetection::PostprocessDet(const cv::Mat& probabilityMap, float scaleX, float scaleY, int paddedWidth,
                                            int paddedHeight)
{
    cv::Mat binary;
    cv::threshold(probabilityMap, binary, BinaryThreshold, 255.0, cv::THRESH_BINARY);
    binary.convertTo(binary, CV_8UC1);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    const auto width = static_cast<float>(paddedWidth);
    const auto height = static_cast<float>(paddedHeight);
    QList<OcrQuad> boxes;
    const std::size_t examined = std::min<std::size_t>(contours.size(), ContourLimit);
    for (std::size_t i = 0; i < examined; ++i) {
        const std::vector<cv::Point>& contour = contours[i];
        const double area = cv::contourArea(contour);
        if (area < MinContourArea)
            continue;
        if (ContourScore(probabilityMap, contour) < BoxScoreThreshold)
            continue;
        cv::RotatedRect rect = cv::minAreaRect(contour);
        const double perimeter = cv::arcLength(contour, true);
        if (perimeter > 1e-6) {
            const auto grow = static_cast<float>(2.0 * area * UnclipRatio / perimeter);
            rect.size.width += grow;
            rect.size.height += grow;
        }
        std::array<cv::Point2f, 4> corners;
        rect.points(corners.data());
        OcrQuad mapped;
        for (std::size_t k = 0; k < 4; ++k)
            mapped[k] = cv::Point2f(std::clamp(scaleX * corners[k].x, 0.0f, width),
                                    std::clamp(scaleY * corners[k].y, 0.0f, height));
        const float extentX = std::max(std::abs(mapped[0].x - mapped[2].x), std::abs(mapped[1].x - mapped[3].x));
        const float extentY = std::max(std::abs(mapped[0].y - mapped[2].y), std::abs(mapped[1].y - mapped[3].y));
        if (extentX > PageBoxLimit * width && extentY > PageBoxLimit * height)
            continue;
        boxes.append(OrderBoxPoints(mapped));
    }
    OcrReadingOrder::SortBoxesByReadingOrder(boxes);
    return boxes;
}

OcrQuad OcrDetection::OrderBoxPoints(const OcrQuad& points)
{
    std::size_t topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        const float sum = points[i].x + points[i].y;
        const float diff = points[i].y - points[i].x;
        if (sum < points[topLeft].x + points[topLeft].y)
            topLeft = i;
        if (sum > points[bottomRight].x + points[bottomRight].y)
            bottomRight = i;
        if (diff < points[topRight].y - points[topRight].x)
            topRight = i;
        if (diff > points[bottomLeft].y - points[bottomLeft].x)
            bottomLeft = i;
    }
    return {points[topLeft], points[topRight], points[bottomRight], points[bottomLeft]};
}

float OcrDetection::Distance(cv::Point2f a, cv::Point2f b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

cv::Mat OcrDetection::CropRegion(const cv::Mat& padded, const OcrQuad& quad)
{
    const int cropW = std::max(4, static_cast<int>(std::max(Distance(quad[0], quad[1]), Distance(quad[3], quad[2]))));
    const int cropH = std::max(4, static_cast<int>(std::max(Distance(quad[0], quad[3]), Distance(quad[1], quad[2]))));
    const std::array<cv::Point2f, 4> target{cv::Point2f(0, 0), cv::Point2f(static_cast<float>(cropW - 1), 0),
                                            cv::Point2f(static_cast<float>(cropW - 1), static_cast<float>(cropH - 1)),
                                            cv::Point2f(0, static_cast<float>(cropH - 1))};
    const cv::Mat transform = cv::getPerspectiveTransform(quad.data(), target.data());
    cv::Mat crop;
    cv::warpPerspective(padded, crop, transform, cv::Size(cropW, cropH), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar());
    return crop;
}

} // namespace Ostrane::Core::Capture
