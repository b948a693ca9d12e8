#include "platform/media/WindowsGifWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Ostrane::Platform {

namespace {

const char* const SizeError = "GIF 宽高须在 1～65535 像素内";
const char* const FrameError = "GIF 帧缓冲或延时无效";
const char* const NoFrameError = "GIF 没有可编码的画面";
const char* const ClosedError = "GIF 写入器已关闭";

constexpr int PaletteSize = 256;
constexpr int HistogramBits = 5;
constexpr int HistogramSide = 1 << HistogramBits;
constexpr int LookupBits = 6;
constexpr int LookupSide = 1 << LookupBits;
// How much worse, per pixel and in squared RGB distance, the global table
// may map a frame than its own palette and still be kept: its 768 bytes
// are saved and a steady picture keeps steady colours.
constexpr double GlobalSlack = 6.0;

void PutU16(std::vector<uint8_t>& out, int value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

void PutTable(std::vector<uint8_t>& out, const WindowsGifWriter::Palette& palette)
{
    for (int i = 0; i < PaletteSize; ++i) {
        const uint32_t color = i < int(palette.Colors.size()) ? palette.Colors[size_t(i)] : 0;
        out.push_back(uint8_t(color >> 16));
        out.push_back(uint8_t(color >> 8));
        out.push_back(uint8_t(color));
    }
}

struct Bin
{
    uint8_t R = 0, G = 0, B = 0; // HistogramBits each
    uint32_t Count = 0;
    uint64_t SumR = 0, SumG = 0, SumB = 0;
};

std::vector<Bin> Histogram(std::span<const uint8_t> bgra, int count)
{
    std::vector<Bin> bins(size_t(HistogramSide * HistogramSide * HistogramSide));
    const int shift = 8 - HistogramBits;
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = bgra.data() + size_t(i) * 4;
        const int key = ((p[2] >> shift) << (2 * HistogramBits)) | ((p[1] >> shift) << HistogramBits) | (p[0] >> shift);
        Bin& bin = bins[size_t(key)];
        ++bin.Count;
        bin.SumR += p[2];
        bin.SumG += p[1];
        bin.SumB += p[0];
    }
    std::vector<Bin> used;
    for (int key = 0; key < int(bins.size()); ++key) {
        Bin& bin = bins[size_t(key)];
        if (bin.Count == 0)
            continue;
        bin.R = uint8_t(key >> (2 * HistogramBits));
        bin.G = uint8_t((key >> HistogramBits) & (HistogramSide - 1));
        bin.B = uint8_t(key & (HistogramSide - 1));
        used.push_back(bin);
    }
    return used;
}

struct Box
{
    size_t Begin = 0, End = 0;
    uint64_t Count = 0;
    int Axis = 0;
    int Range = 0;
};

int Channel(const Bin& bin, int axis)
{
    return axis == 0 ? bin.R : axis == 1 ? bin.G : bin.B;
}

Box MakeBox(const std::vector<Bin>& bins, size_t begin, size_t end)
{
    Box box{begin, end, 0, 0, 0};
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (size_t i = begin; i < end; ++i) {
        box.Count += bins[i].Count;
        for (int axis = 0; axis < 3; ++axis) {
            low[size_t(axis)] = std::min(low[size_t(axis)], Channel(bins[i], axis));
            high[size_t(axis)] = std::max(high[size_t(axis)], Channel(bins[i], axis));
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int range = high[size_t(axis)] - low[size_t(axis)];
        if (range > box.Range) {
            box.Range = range;
            box.Axis = axis;
        }
    }
    return box;
}

uint32_t AverageOf(const std::vector<Bin>& bins, const Box& box)
{
    uint64_t r = 0, g = 0, b = 0;
    for (size_t i = box.Begin; i < box.End; ++i) {
        r += bins[i].SumR;
        g += bins[i].SumG;
        b += bins[i].SumB;
    }
    const uint64_t n = std::max<uint64_t>(box.Count, 1);
    return uint32_t(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
}

int Distance(uint32_t color, int r, int g, int b)
{
    const int dr = int((color >> 16) & 0xFF) - r;
    const int dg = int((color >> 8) & 0xFF) - g;
    const int db = int(color & 0xFF) - b;
    return dr * dr + dg * dg + db * db;
}

int Nearest(const WindowsGifWriter::Palette& palette, int r, int g, int b)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < int(palette.Colors.size()); ++i) {
        const int distance = Distance(palette.Colors[size_t(i)], r, g, b);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Sum of squared distances from the pixels of the bins to their nearest colour.
double MappingError(const std::vector<Bin>& bins, const WindowsGifWriter::Palette& palette)
{
    double error = 0;
    for (const Bin& bin : bins) {
        const int r = int(bin.SumR / bin.Count), g = int(bin.SumG / bin.Count), b = int(bin.SumB / bin.Count);
        error += double(bin.Count) * Distance(palette.Colors[size_t(Nearest(palette, r, g, b))], r, g, b);
    }
    return error;
}

WindowsGifWriter::Palette CutBins(std::vector<Bin>& bins)
{
    WindowsGifWriter::Palette palette;
    if (bins.empty()) {
        palette.Colors.push_back(0);
        return palette;
    }
    std::vector<Box> boxes{MakeBox(bins, 0, bins.size())};
    while (int(boxes.size()) < PaletteSize) {
        // The box with the most pixels times its widest side goes next.
        auto pick = boxes.end();
        double best = 0;
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            if (it->End - it->Begin < 2)
                continue;
            const double score = double(it->Count) * (it->Range + 1);
            if (score > best) {
                best = score;
                pick = it;
            }
        }
        if (pick == boxes.end())
            break;
        const Box box = *pick;
        const int axis = box.Axis;
        std::sort(bins.begin() + std::ptrdiff_t(box.Begin), bins.begin() + std::ptrdiff_t(box.End),
                  [axis](const Bin& a, const Bin& b) { return Channel(a, axis) < Channel(b, axis); });
        uint64_t running = 0;
        size_t split = box.Begin + 1;
        for (size_t i = box.Begin; i < box.End - 1; ++i) {
            running += bins[i].Count;
            split = i + 1;
            if (running * 2 >= box.Count)
                break;
        }
        *pick = MakeBox(bins, box.Begin, split);
        boxes.push_back(MakeBox(bins, split, box.End));
    }
    for (const Box& box : boxes)
        palette.Colors.push_back(AverageOf(bins, box));
    return palette;
}

// Packs codes LSB first into 255-byte sub-blocks.
class CodeWriter
{
public:
    explicit CodeWriter(std::vector<uint8_t>& out)
        : m_out(out)
    {}
    void Put(int code, int bits)
    {
        m_accumulator |= uint32_t(code) << m_bits;
        m_bits += bits;
        while (m_bits >= 8) {
            PutByte(uint8_t(m_accumulator & 0xFF));
            m_accumulator >>= 8;
            m_bits -= 8;
        }
    }
    void Flush()
    {
        if (m_bits > 0)
            PutByte(uint8_t(m_accumulator & 0xFF));
        m_bits = 0;
        m_accumulator = 0;
        if (m_blockLength > 0)
            EndBlock();
        m_out.push_back(0);
    }

private:
    void PutByte(uint8_t byte)
    {
        m_block[size_t(m_blockLength++)] = byte;
        if (m_blockLength == 255)
            EndBlock();
    }
    void EndBlock()
    {
        m_out.push_back(uint8_t(m_blockLength));
        m_out.insert(m_out.end(), m_block.begin(), m_block.begin() + m_blockLength);
        m_blockLength = 0;
    }

    std::vector<uint8_t>& m_out;
    uint32_t m_accumulator = 0;
    int m_bits = 0;
    std::array<uint8_t, 255> m_block{};
    int m_blockLength = 0;
};

// The string table of the compressor: (prefix code, byte) -> code.
class CodeTable
{
public:
    static constexpr int Slots = 1 << 13;

    CodeTable() { Clear(); }
    void Clear() { std::fill(m_keys.begin(), m_keys.end(), -1); }
    int Find(int key) const
    {
        for (int slot = Hash(key);; slot = (slot + 1) & (Slots - 1)) {
            if (m_keys[size_t(slot)] == key)
                return m_codes[size_t(slot)];
            if (m_keys[size_t(slot)] < 0)
                return -1;
        }
    }
    void Add(int key, int code)
    {
        int slot = Hash(key);
        while (m_keys[size_t(slot)] >= 0)
            slot = (slot + 1) & (Slots - 1);
        m_keys[size_t(slot)] = key;
        m_codes[size_t(slot)] = uint16_t(code);
    }

private:
    static int Hash(int key) { return int((uint32_t(key) * 2654435761u) >> (32 - 13)); }

    std::array<int, Slots> m_keys{};
    std::array<uint16_t, Slots> m_codes{};
};

} // namespace

WindowsGifWriter::WindowsGifWriter(const QString& path, int width, int height, int threads)
    : m_file(path)
    , m_width(width)
    , m_height(height)
{
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide)
        throw std::runtime_error(SizeError);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("无法创建 GIF 文件：%1").arg(m_file.errorString()).toStdString());
    StartWorkers(threads);
}

WindowsGifWriter::~WindowsGifWriter()
{
    Dispose();
}

void WindowsGifWriter::StartWorkers(int threads)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int count = threads > 0 ? threads : cores;
    m_maxInFlight = 2 * count;
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this] { WorkerLoop(); });
}

void WindowsGifWriter::StopWorkers() noexcept
{
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_workers.clear();
}

void WindowsGifWriter::WorkerLoop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            job = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            ++m_busy;
        }
        std::vector<uint8_t> bytes;
        std::string error;
        try {
            bytes = EncodeFrame(job, false);
        } catch (const std::exception& exception) {
            error = exception.what();
        }
        {
            const std::lock_guard lock(m_lock);
            --m_busy;
            if (!error.empty() && m_error.empty())
                m_error = error;
            m_done.emplace(job.Index, std::move(bytes));
        }
        m_changed.notify_all();
    }
}

QRect WindowsGifWriter::ChangedRect(std::span<const uint8_t> previous, std::span<const uint8_t> current, int width,
                                    int height)
{
    const size_t stride = size_t(width) * 4;
    int top = 0;
    while (top < height && std::memcmp(previous.data() + top * stride, current.data() + top * stride, stride) == 0)
        ++top;
    if (top == height)
        return QRect(0, 0, 1, 1);
    int bottom = height - 1;
    while (bottom > top &&
           std::memcmp(previous.data() + bottom * stride, current.data() + bottom * stride, stride) == 0)
        --bottom;
    int left = width, right = -1;
    const auto* before = reinterpret_cast<const uint32_t*>(previous.data());
    const auto* after = reinterpret_cast<const uint32_t*>(current.data());
    for (int y = top; y <= bottom; ++y) {
        const size_t row = size_t(y) * size_t(width);
        int x = 0;
        while (x < left && before[row + size_t(x)] == after[row + size_t(x)])
            ++x;
        left = std::min(left, x);
        int xr = width - 1;
        while (xr > right && before[row + size_t(xr)] == after[row + size_t(xr)])
            --xr;
        right = std::max(right, xr);
    }
    return QRect(QPoint(left, top), QPoint(std::max(left, right), bottom));
}

WindowsGifWriter::Palette WindowsGifWriter::MedianCut(std::span<const uint8_t> bgra, int count)
{
    std::vector<Bin> bins = Histogram(bgra, count);
    return CutBins(bins);
}

std::vector<uint8_t> WindowsGifWriter::Dither(std::span<const uint8_t> bgra, int width, int height,
                                              const Palette& palette)
{
    std::vector<uint8_t> indices(size_t(width) * size_t(height));
    // Nearest palette entry per cell of a 6-bit cube, filled as cells are met.
    std::vector<int16_t> lookup(size_t(LookupSide * LookupSide * LookupSide), -1);
    const int shift = 8 - LookupBits;
    // Errors in sixteenths, one row ahead; two columns of margin.
    std::vector<int> current(size_t(width + 2) * 3, 0), next(size_t(width + 2) * 3, 0);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), 0);
        const uint8_t* row = bgra.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            int* error = &current[size_t(x + 1) * 3];
            const int r = std::clamp(int(p[2]) + (error[0] >> 4), 0, 255);
            const int g = std::clamp(int(p[1]) + (error[1] >> 4), 0, 255);
            const int b = std::clamp(int(p[0]) + (error[2] >> 4), 0, 255);
            const size_t cell =
                size_t(((r >> shift) << (2 * LookupBits)) | ((g >> shift) << LookupBits) | (b >> shift));
            int index = lookup[cell];
            if (index < 0) {
                index = Nearest(palette, r, g, b);
                lookup[cell] = int16_t(index);
            }
            indices[size_t(y) * size_t(width) + size_t(x)] = uint8_t(index);
            const uint32_t chosen = palette.Colors[size_t(index)];
            const std::array<int, 3> residual{r - int((chosen >> 16) & 0xFF), g - int((chosen >> 8) & 0xFF),
                                              b - int(chosen & 0xFF)};
            for (size_t c = 0; c < 3; ++c) {
                const int e = residual[c];
                current[size_t(x + 2) * 3 + c] += e * 7;
                next[size_t(x) * 3 + c] += e * 3;
                next[size_t(x + 1) * 3 + c] += e * 5;
                next[size_t(x + 2) * 3 + c] += e;
            }
        }
        std::swap(current, next);
    }
    return indices;
}

std::vector<uint8_t> WindowsGifWriter::Compress(std::span<const uint8_t> indices)
{
    constexpr int MinCodeSize = 8;
    constexpr int ClearCode = 1 << MinCodeSize;
    constexpr int EndCode = ClearCode + 1;
    constexpr int MaxCode = 4096;
    std::vector<uint8_t> out;
    out.reserve(indices.size() / 2 + 64);
    out.push_back(uint8_t(MinCodeSize));
    CodeWriter writer(out);
    auto table = std::make_unique<CodeTable>();
    int codeSize = MinCodeSize + 1;
    int nextCode = EndCode + 1;
    writer.Put(ClearCode, codeSize);
    if (indices.empty()) {
        writer.Put(EndCode, codeSize);
        writer.Flush();
        return out;
    }
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int byte = indices[i];
        const int key = (prefix << 8) | byte;
        const int found = table->Find(key);
        if (found >= 0) {
            prefix = found;
            continue;
        }
        writer.Put(prefix, codeSize);
        // The decoder widens its codes one code later than the table grows.
        if (nextCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        if (nextCode >= MaxCode) {
            writer.Put(ClearCode, codeSize);
            table->Clear();
            codeSize = MinCodeSize + 1;
            nextCode = EndCode + 1;
        } else {
            table->Add(key, nextCode++);
        }
        prefix = byte;
    }
    writer.Put(prefix, codeSize);
    if (nextCode >= (1 << codeSize) && codeSize < 12)
        ++codeSize;
    writer.Put(EndCode, codeSize);
    writer.Flush();
    return out;
}

std::vector<uint8_t> WindowsGifWriter::EncodeFrame(const Job& job, bool first)
{
    const int count = job.Rect.width() * job.Rect.height();
    std::vector<Bin> bins = Histogram(job.Pixels, count);
    Palette own = CutBins(bins);
    bool useGlobal = first;
    if (!first) {
        const double ownError = MappingError(bins, own);
        const double globalError = MappingError(bins, m_global);
        useGlobal = globalError <= ownError + GlobalSlack * count;
    }
    const Palette& palette = first ? own : useGlobal ? m_global : own;
    if (first)
        m_global = own;
    const std::vector<uint8_t> indices = Dither(job.Pixels, job.Rect.width(), job.Rect.height(), palette);

    std::vector<uint8_t> out;
    // Graphic control: disposal 1, no transparency, the delay.
    out.insert(out.end(), {0x21, 0xF9, 0x04, uint8_t(1 << 2)});
    PutU16(out, job.Delay);
    out.insert(out.end(), {0x00, 0x00});
    out.push_back(0x2C);
    PutU16(out, job.Rect.x());
    PutU16(out, job.Rect.y());
    PutU16(out, job.Rect.width());
    PutU16(out, job.Rect.height());
    if (useGlobal) {
        out.push_back(0x00);
    } else {
        out.push_back(0x80 | 0x07);
        PutTable(out, own);
    }
    const std::vector<uint8_t> data = Compress(indices);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void WindowsGifWriter::WriteFrame(std::span<const uint8_t> pixels, int delay)
{
    if (m_disposed || m_finished)
        throw std::runtime_error(ClosedError);
    const uint64_t bytes = uint64_t(m_width) * uint64_t(m_height) * 4;
    if (bytes > std::numeric_limits<uint32_t>::max())
        throw std::runtime_error(FrameError);
    if (pixels.size() < bytes || delay < 1 || delay > 0xFFFF)
        throw std::runtime_error(FrameError);
    ThrowIfFailed();
    const std::span<const uint8_t> frame = pixels.first(size_t(bytes));
    Job job;
    job.Index = m_frames;
    job.Delay = delay;
    job.Rect = m_previous.empty() ? QRect(0, 0, m_width, m_height) : ChangedRect(m_previous, frame, m_width, m_height);
    job.Pixels.resize(size_t(job.Rect.width()) * size_t(job.Rect.height()) * 4);
    const size_t rowBytes = size_t(job.Rect.width()) * 4;
    for (int y = 0; y < job.Rect.height(); ++y)
        std::memcpy(job.Pixels.data() + size_t(y) * rowBytes,
                    frame.data() + (size_t(job.Rect.y() + y) * size_t(m_width) + size_t(job.Rect.x())) * 4, rowBytes);
    const bool first = m_previous.empty();
    m_previous.assign(frame.begin(), frame.end());
    ++m_frames;
    if (first) {
        // The first frame's palette becomes the global table the others may keep.
        const std::vector<uint8_t> encoded = EncodeFrame(job, true);
        std::vector<uint8_t> head{'G', 'I', 'F', '8', '9', 'a'};
        PutU16(head, m_width);
        PutU16(head, m_height);
        head.insert(head.end(), {0x80 | 0x70 | 0x07, 0x00, 0x00});
        PutTable(head, m_global);
        head.insert(head.end(), {0x21, 0xFF, 0x0B});
        for (char c : std::string_view("NETSCAPE2.0"))
            head.push_back(uint8_t(c));
        head.insert(head.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
        Write(head);
        Write(encoded);
        ++m_written;
        return;
    }
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] {
            return !m_error.empty() || int(m_queue.size()) + m_busy + int(m_done.size()) < m_maxInFlight ||
                   m_done.contains(m_written);
        });
        m_queue.push_back(std::move(job));
    }
    m_changed.notify_all();
    WriteReady(false);
}

void WindowsGifWriter::WriteReady(bool all)
{
    for (;;) {
        std::vector<uint8_t> bytes;
        {
            std::unique_lock lock(m_lock);
            if (all)
                m_changed.wait(lock, [this] { return !m_error.empty() || m_done.contains(m_written); });
            if (!m_error.empty())
                break;
            const auto it = m_done.find(m_written);
            if (it == m_done.end())
                return;
            bytes = std::move(it->second);
            m_done.erase(it);
        }
        m_changed.notify_all();
        Write(bytes);
        ++m_written;
        if (all && m_written == m_frames)
            return;
    }
    ThrowIfFailed();
}

void WindowsGifWriter::Write(const std::vector<uint8_t>& bytes)
{
    if (m_file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        throw std::runtime_error(QStringLiteral("写入 GIF 失败：%1").arg(m_file.errorString()).toStdString());
}

void WindowsGifWriter::ThrowIfFailed()
{
    const std::lock_guard lock(m_lock);
    if (!m_error.empty())
        throw std::runtime_error(m_error);
}

void WindowsGifWriter::Finish()
{
    if (m_disposed)
        throw std::runtime_error(ClosedError);
    if (m_finished)
        return;
    if (m_frames == 0)
        throw std::runtime_error(NoFrameError);
    if (m_written < m_frames)
        WriteReady(true);
    ThrowIfFailed();
    Write({0x3B});
    if (!m_file.flush())
        throw std::runtime_error(QStringLiteral("写入 GIF 失败：%1").arg(m_file.errorString()).toStdString());
    m_finished = true;
}

void WindowsGifWriter::Dispose() noexcept
{
    if (m_disposed)
        return;
    m_disposed = true;
    StopWorkers();
    m_file.close();
}

} // namespace Ostrane::Platform
