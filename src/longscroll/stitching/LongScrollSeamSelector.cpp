#include "longscroll/stitching/LongScrollSeamSelector.h"

#include "longscroll/StitchedStrip.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

constexpr int Threshold = 18;
constexpr int QuietRows = 16;
constexpr int BlockWidth = 16;

bool Differs(quint32 a, quint32 b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > Threshold)
            return true;
    }
    return false;
}

// The worker thread's copy of a strip's rows, kept for the next frame.
std::vector<quint32>& RowBuffer()
{
    thread_local std::vector<quint32> buffer;
    return buffer;
}

} // namespace

int LongScrollSeamSelector::Reach(int frameHeight)
{
    return std::clamp(frameHeight / 4, 48, 256);
}

int LongScrollSeamSelector::Select(std::span<const StitchedStrip* const> strips, const QImage& frameImage,
                                   int frameAlongOffset, int proposedSeam, int lowerBound, int upperBound)
{
    if (lowerBound >= upperBound || frameImage.isNull() || frameImage.width() < 3)
        return proposedSeam;
    const int reach = Reach(frameImage.height());
    // Rows outside the frame have nothing to compare.
    const int start = std::max({lowerBound, proposedSeam - reach, 0});
    const int end = std::min({proposedSeam + reach, upperBound, frameImage.height()});
    const int n = end - start;
    if (n < QuietRows)
        return proposedSeam;

    const QImage frame = frameImage.format() == QImage::Format_RGB32 || frameImage.format() == QImage::Format_ARGB32
                             ? frameImage
                             : frameImage.convertToFormat(QImage::Format_RGB32);
    const int width = frame.width();

    std::array<int, MaxWindowRows> owners;
    std::array<int, MaxWindowRows> differing;
    std::array<int, MaxWindowRows> edges;
    owners.fill(-1);
    differing.fill(std::numeric_limits<int>::max());
    edges.fill(0);
    std::vector<char> flagged(static_cast<size_t>((width + BlockWidth - 1) / BlockWidth), 0);

    int unowned = n;
    for (int s = static_cast<int>(strips.size()) - 1; s >= 0 && unowned > 0; --s) {
        const StitchedStrip* strip = strips[static_cast<size_t>(s)];
        if (!strip)
            continue;
        for (int k = 0; k < n; ++k) {
            const qint64 canvas = qint64(frameAlongOffset) + start + k;
            if (owners[k] < 0 && canvas >= strip->AlongOffset() &&
                canvas < qint64(strip->AlongOffset()) + strip->AlongLength()) {
                owners[k] = s;
                --unowned;
            }
        }
    }

    std::vector<quint32>& buffer = RowBuffer();
    for (int k = 0; k < n;) {
        if (owners[k] < 0) {
            ++k;
            continue;
        }
        int runEnd = k + 1;
        while (runEnd < n && owners[runEnd] == owners[k])
            ++runEnd;
        const StitchedStrip& strip = *strips[static_cast<size_t>(owners[k])];
        const int firstStripRow = start + k + frameAlongOffset - strip.AlongOffset();
        const int rows = runEnd - k;
        int columns = 0;
        // Rows equal to the frame's, byte for byte, differ nowhere; only the
        // others are copied out of the lock and compared pixel by pixel.
        std::array<bool, MaxWindowRows> same;
        same.fill(false);
        {
            const std::lock_guard guard(strip.Companion()->Lock);
            const QImage& bitmap = *strip.Bitmap();
            columns = std::min(width, bitmap.width());
            // Grown only: every row read below is written first, so a
            // resize down and up again would zero it for nothing.
            const size_t needed = static_cast<size_t>(rows) * static_cast<size_t>(std::max(columns, 1));
            if (buffer.size() < needed)
                buffer.resize(needed);
            for (int r = 0; r < rows; ++r) {
                const int stripRow = firstStripRow + r;
                quint32* target = buffer.data() + static_cast<size_t>(r) * static_cast<size_t>(columns);
                if (stripRow >= 0 && stripRow < bitmap.height()) {
                    const uchar* source = bitmap.constScanLine(stripRow);
                    same[r] =
                        std::memcmp(source, frame.constScanLine(start + k + r), static_cast<size_t>(columns) * 4) == 0;
                    if (!same[r])
                        std::memcpy(target, source, static_cast<size_t>(columns) * 4);
                } else {
                    std::fill_n(target, columns, 0u);
                }
            }
        }
        for (int r = 0; r < rows; ++r) {
            if (same[r]) {
                differing[k + r] = 0;
                continue;
            }
            const auto* frameRow = reinterpret_cast<const quint32*>(frame.constScanLine(start + k + r));
            const quint32* stripRow = buffer.data() + static_cast<size_t>(r) * static_cast<size_t>(columns);
            int count = 0;
            for (int x = 0; x < columns; ++x) {
                if (((frameRow[x] ^ stripRow[x]) & 0x00FFFFFFu) == 0 || !Differs(frameRow[x], stripRow[x]))
                    continue;
                ++count;
                const int block = x / BlockWidth;
                for (int b = std::max(block - 1, 0); b <= std::min(block + 1, static_cast<int>(flagged.size()) - 1);
                     ++b)
                    flagged[static_cast<size_t>(b)] = 1;
            }
            differing[k + r] = count;
        }
        k = runEnd;
    }

    for (int k = 0; k < n; ++k) {
        const auto* row = reinterpret_cast<const quint32*>(frame.constScanLine(start + k));
        int count = 0;
        for (size_t block = 0; block < flagged.size(); ++block) {
            if (!flagged[block])
                continue;
            const int from = std::max(1, static_cast<int>(block) * BlockWidth);
            const int to = std::min(static_cast<int>(block) * BlockWidth + BlockWidth, width);
            for (int x = from; x < to; ++x)
                count += Differs(row[x], row[x - 1]) ? 1 : 0;
        }
        edges[k] = count;
    }

    int best = proposedSeam;
    int bestSum = std::numeric_limits<int>::max();
    int bestDistance = std::numeric_limits<int>::max();
    int edgeSum = 0;
    int quiet = 0;
    for (int k = 0; k < n; ++k) {
        edgeSum += edges[k];
        if (k >= QuietRows)
            edgeSum -= edges[k - QuietRows];
        quiet = owners[k] >= 0 && differing[k] < 3 ? quiet + 1 : 0;
        if (quiet < QuietRows)
            continue;
        const int candidate = start + k - 7;
        const int distance = std::abs(candidate - proposedSeam);
        if (edgeSum < bestSum || (edgeSum == bestSum && distance < bestDistance)) {
            best = candidate;
            bestSum = edgeSum;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace Ostrane::LongScroll
