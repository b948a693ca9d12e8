#include "longscroll/stitching/GrayFrameCache.h"

#include "longscroll/stitching/ImageStitcher.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

enum class Form
{
    OpenCvGray,
    OpenCvHalf,
    Array,
    AlongAxis,
    Features,
    Profile,
};

// What tells one frame's pixels from another's.
struct Identity
{
    qint64 Key = 0;
    const uchar* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    qsizetype Stride = 0;
    QImage::Format Format = QImage::Format_Invalid;
    quint64 Sample = 0;
    bool operator==(const Identity&) const = default;
};

// 61 pixels spread over the frame: a second guard besides the cache key
// for pixels written behind the QImage's back.
quint64 SamplePixels(const QImage& bitmap)
{
    const int depthBytes = std::max(1, bitmap.depth() / 8);
    const uchar* bits = bitmap.constBits();
    const qsizetype stride = bitmap.bytesPerLine();
    quint64 hash = 1469598103934665603ULL;
    for (int i = 0; i < 61; ++i) {
        const int x = int((qint64(i) * 7919) % bitmap.width());
        const int y = int((qint64(i) * bitmap.height()) / 61);
        const uchar* pixel = bits + qsizetype(y) * stride + qsizetype(x) * depthBytes;
        for (int b = 0; b < depthBytes && b < 4; ++b)
            hash = (hash ^ pixel[b]) * 1099511628211ULL;
    }
    return hash;
}

Identity Identify(const QImage& bitmap)
{
    return Identity{bitmap.cacheKey(),     bitmap.constBits(), bitmap.width(),      bitmap.height(),
                    bitmap.bytesPerLine(), bitmap.format(),    SamplePixels(bitmap)};
}

struct Entry
{
    Identity Frame;
    Form Kind = Form::OpenCvGray;
    std::array<int, 6> Parameters{};
    cv::Mat Mat;
    QByteArray Bytes;
    std::vector<std::pair<float, float>> Points;
    std::vector<float> Floats;
    quint64 Used = 0;

    bool Empty() const { return Mat.empty() && Bytes.isEmpty() && Points.empty() && Floats.empty(); }
    qint64 Size() const
    {
        return qint64(Mat.total() * Mat.elemSize()) + Bytes.size() + qint64(Points.size() * sizeof(Points[0])) +
               qint64(Floats.size() * sizeof(float));
    }
};

class Store
{
public:
    // The entry's value, or the one made now; nothing is kept for a
    // failure (an empty value).
    template<typename Make>
    Entry Find(const QImage& bitmap, Form kind, const std::array<int, 6>& parameters, const Make& make)
    {
        const Identity frame = Identify(bitmap);
        if (std::optional<Entry> held = Held(frame, kind, parameters))
            return *std::move(held);
        Entry made;
        made.Frame = frame;
        made.Kind = kind;
        made.Parameters = parameters;
        make(made);
        if (made.Empty())
            return made;
        const std::lock_guard guard(m_lock);
        made.Used = ++m_clock;
        m_entries.push_back(made);
        Trim();
        return made;
    }

    std::optional<Entry> Held(const Identity& frame, Form kind, const std::array<int, 6>& parameters)
    {
        const std::lock_guard guard(m_lock);
        for (Entry& entry : m_entries)
            if (entry.Kind == kind && entry.Parameters == parameters && entry.Frame == frame) {
                entry.Used = ++m_clock;
                ++m_hits;
                return entry;
            }
        return std::nullopt;
    }

    void Clear()
    {
        const std::lock_guard guard(m_lock);
        m_entries.clear();
    }
    int Held()
    {
        const std::lock_guard guard(m_lock);
        return int(m_entries.size());
    }
    qint64 Hits()
    {
        const std::lock_guard guard(m_lock);
        return m_hits;
    }

private:
    // The least recently used go first; the newest always stays.
    void Trim()
    {
        qint64 total = 0;
        for (const Entry& entry : m_entries)
            total += entry.Size();
        while (m_entries.size() > 1 && total > GrayFrameCache::MaxBytes) {
            const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                                 [](const Entry& a, const Entry& b) { return a.Used < b.Used; });
            total -= oldest->Size();
            m_entries.erase(oldest);
        }
    }

    std::mutex m_lock;
    std::vector<Entry> m_entries;
    quint64 m_clock = 0;
    qint64 m_hits = 0;
};

Store& SharedGrayStore()
{
    static Store store;
    return store;
}

bool Usable(const QImage& bitmap)
{
    return !bitmap.isNull() && bitmap.width() > 0 && bitmap.height() > 0;
}

} // namespace

cv::Mat GrayFrameCache::OpenCvGray(const QImage& bitmap, int width, int height)
{
    if (!Usable(bitmap))
        return {};
    return SharedGrayStore()
        .Find(bitmap, Form::OpenCvGray, {width, height},
              [&](Entry& entry) { entry.Mat = ImageStitcher::CreateGrayMatForOpenCv(bitmap, width, height); })
        .Mat;
}

cv::Mat GrayFrameCache::HeldOpenCvGray(const QImage& bitmap, int width, int height)
{
    if (!Usable(bitmap))
        return {};
    const std::optional<Entry> held = SharedGrayStore().Held(Identify(bitmap), Form::OpenCvGray, {width, height});
    return held ? held->Mat : cv::Mat();
}

cv::Mat GrayFrameCache::OpenCvHalf(const QImage& bitmap, int width, int height)
{
    if (!Usable(bitmap))
        return {};
    return SharedGrayStore()
        .Find(bitmap, Form::OpenCvHalf, {width, height},
              [&](Entry& entry) {
                  const cv::Mat gray = OpenCvGray(bitmap, width, height);
                  if (gray.empty())
                      return;
                  try {
                      cv::resize(gray, entry.Mat, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
                  } catch (const cv::Exception&) {
                      entry.Mat.release();
                  }
              })
        .Mat;
}

QByteArray GrayFrameCache::Array(const QImage& bitmap, int outputWidth, int outputHeight, int stepX, int stepY)
{
    qint64 length = 0;
    if (!Usable(bitmap) || outputWidth <= 0 || outputHeight <= 0 ||
        __builtin_mul_overflow(qint64(outputWidth), qint64(outputHeight), &length) || length > (1LL << 31) - 1)
        return {};
    return SharedGrayStore()
        .Find(bitmap, Form::Array, {outputWidth, outputHeight, stepX, stepY},
              [&](Entry& entry) {
                  QByteArray bytes(qsizetype(length), '\0');
                  if (ImageStitcher::ExtractGrayToArray(bitmap, bytes, outputWidth, outputHeight, stepX, stepY))
                      entry.Bytes = std::move(bytes);
              })
        .Bytes;
}

bool GrayFrameCache::FillArray(const QImage& bitmap, QByteArray& destination, int outputWidth, int outputHeight,
                               int stepX, int stepY)
{
    const bool inside = Usable(bitmap) && outputWidth > 0 && outputHeight > 0 && stepX > 0 && stepY > 0 &&
                        qint64(outputWidth - 1) * stepX < bitmap.width() &&
                        qint64(outputHeight - 1) * stepY < bitmap.height() &&
                        destination.size() >= qint64(outputWidth) * outputHeight;
    if (inside) {
        const QByteArray held = Array(bitmap, outputWidth, outputHeight, stepX, stepY);
        if (held.size() == qsizetype(outputWidth) * outputHeight) {
            std::memcpy(destination.data(), held.constData(), size_t(held.size()));
            return true;
        }
    }
    return ImageStitcher::ExtractGrayToArray(bitmap, destination, outputWidth, outputHeight, stepX, stepY);
}

QByteArray GrayFrameCache::AlongAxis(const QImage& bitmap, bool horizontal, int alongCount, int crossCount,
                                     int alongStep, int crossStep)
{
    qint64 length = 0;
    if (!Usable(bitmap) || alongCount <= 0 || crossCount <= 0 ||
        __builtin_mul_overflow(qint64(alongCount), qint64(crossCount), &length) || length > (1LL << 31) - 1)
        return {};
    return SharedGrayStore()
        .Find(bitmap, Form::AlongAxis, {horizontal ? 1 : 0, alongCount, crossCount, alongStep, crossStep},
              [&](Entry& entry) {
                  QByteArray bytes(qsizetype(length), '\0');
                  if (ImageStitcher::ExtractGrayAlongAxis(bitmap, bytes, horizontal, alongCount, crossCount, alongStep,
                                                          crossStep))
                      entry.Bytes = std::move(bytes);
              })
        .Bytes;
}

std::optional<std::vector<float>> GrayFrameCache::BrightnessProfile(const QImage& bitmap, ScrollAxis axis)
{
    if (!Usable(bitmap))
        return std::nullopt;
    Entry entry =
        SharedGrayStore().Find(bitmap, Form::Profile, {axis == ScrollAxis::Horizontal ? 1 : 0}, [&](Entry& made) {
            if (std::optional<std::vector<float>> profile = ImageStitcher::ExtractBrightnessProfile(bitmap, axis))
                made.Floats = std::move(*profile);
        });
    if (entry.Floats.empty())
        return std::nullopt;
    return std::move(entry.Floats);
}

GrayFrameCache::Features GrayFrameCache::FrameFeatures(const QImage& bitmap, double scale,
                                                       const std::function<Features(const cv::Mat& scaled)>& detect)
{
    if (!Usable(bitmap))
        return {};
    // The scale as its bits: equal scales, equal keys.
    qint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(scale));
    std::memcpy(&bits, &scale, sizeof(bits));
    const Entry entry =
        SharedGrayStore().Find(bitmap, Form::Features, {int(bits >> 32), int(bits & 0xFFFFFFFF)}, [&](Entry& made) {
            const cv::Mat gray = OpenCvGray(bitmap, bitmap.width(), bitmap.height());
            if (gray.empty())
                return;
            cv::Mat scaled;
            if (scale == 0.5)
                scaled = OpenCvHalf(bitmap, bitmap.width(), bitmap.height());
            else
                cv::resize(gray, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
            Features found = detect(scaled);
            made.Mat = found.Descriptors;
            made.Points = std::move(found.Keypoints);
        });
    return Features{entry.Mat, entry.Points};
}

void GrayFrameCache::Clear()
{
    SharedGrayStore().Clear();
}

int GrayFrameCache::Held()
{
    return SharedGrayStore().Held();
}

qint64 GrayFrameCache::Hits()
{
    return SharedGrayStore().Hits();
}

} // namespace Ostrane::LongScroll
