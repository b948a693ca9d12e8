#include "windows/sticker/StickerWordModel.h"

#include "base/logging/AppLogger.h"

#include <QMap>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::Capture::OcrWordRegion;

namespace {

bool OverlapsVertically(const WordLineBand& a, const WordLineBand& b)
{
    return a.Bottom > b.Top && b.Bottom > a.Top;
}

// Indices grouped by line, lines ascending, each line sorted by X.
QMap<int, QList<int>> GroupByLine(const StickerWordModel::Regions& regions, const QSet<int>& selection)
{
    QMap<int, QList<int>> lines;
    for (int index : selection) {
        if (index >= 0 && index < regions.size())
            lines[regions.at(index).LineIndex].append(index);
    }
    for (QList<int>& line : lines)
        std::stable_sort(line.begin(), line.end(), [&](int a, int b) { return regions.at(a).X < regions.at(b).X; });
    return lines;
}

} // namespace

void StickerWordModel::SetRegions(std::optional<Regions> regions)
{
    m_regions = std::move(regions);
    ++m_regionsVersion;
}

void StickerWordModel::SetScales(double stickerScale, double dpiScale)
{
    m_stickerScale = stickerScale;
    m_dpiScale = dpiScale > 0 ? dpiScale : 1.0;
}

float StickerWordModel::OcrPxPerDip() const
{
    return static_cast<float>(m_stickerScale > 0 ? m_dpiScale / m_stickerScale : m_dpiScale);
}

std::pair<float, float> StickerWordModel::CanvasToOcrPx(const QPointF& dip) const
{
    const double f = m_stickerScale > 0 ? m_dpiScale / m_stickerScale : m_dpiScale;
    return {static_cast<float>(dip.x() * f), static_cast<float>(dip.y() * f)};
}

float StickerWordModel::WordClaimCapPx() const
{
    return ClaimMarginDip * OcrPxPerDip();
}

QRectF StickerWordModel::ToDip(float x, float y, float width, float height) const
{
    const double k = (m_stickerScale > 0 ? m_stickerScale : 1.0) / m_dpiScale;
    return QRectF(x * k, y * k, std::max(1.0, width * k), std::max(1.0, height * k));
}

const QList<WordLineBand>& StickerWordModel::WordLineBands()
{
    if (BandsStale())
        RebuildWordLineBands();
    return m_bands;
}

float StickerWordModel::RowTopOf(const QList<WordLineBand>& bands, const QList<int>& indices)
{
    float top = WordLineBand::Unbounded;
    for (int index : indices)
        top = std::min(top, bands.at(index).Top);
    return top;
}

void StickerWordModel::RebuildWordLineBands()
{
    m_bands.clear();
    m_wordToSeq.clear();
    m_seqToWord.clear();
    m_bandsVersion = m_regionsVersion;
    if (!HasCharacters())
        return;
    const Regions& regions = *m_regions;
    m_wordToSeq = QList<int>(regions.size(), -1);
    m_seqToWord = QList<int>(regions.size(), -1);

    // Lines in the order of their first character.
    QList<int> lineOrder;
    QMap<int, QList<int>> members;
    for (int i = 0; i < regions.size(); ++i) {
        const int line = regions.at(i).LineIndex;
        if (!members.contains(line))
            lineOrder.append(line);
        members[line].append(i);
    }
    for (int line : lineOrder) {
        WordLineBand band;
        band.LineIndex = line;
        band.WordIndices = members.value(line);
        std::stable_sort(band.WordIndices.begin(), band.WordIndices.end(),
                         [&](int a, int b) { return regions.at(a).X < regions.at(b).X; });
        band.Left = band.Top = WordLineBand::Unbounded;
        band.Right = band.Bottom = -WordLineBand::Unbounded;
        for (int index : band.WordIndices) {
            const OcrWordRegion& word = regions.at(index);
            band.Left = std::min(band.Left, word.X);
            band.Top = std::min(band.Top, word.Y);
            band.Right = std::max(band.Right, word.X + word.Width);
            band.Bottom = std::max(band.Bottom, word.Y + word.Height);
        }
        m_bands.append(band);
    }

    // Claim limits halfway to the nearest band above and below that shares
    // some x range (and, on a canvas, the picture); computed from the boxes
    // alone.
    QList<WordLineBand> claimed = m_bands;
    for (int b = 0; b < m_bands.size(); ++b) {
        const WordLineBand& band = m_bands.at(b);
        std::optional<float> above, below;
        for (int o = 0; o < m_bands.size(); ++o) {
            const WordLineBand& other = m_bands.at(o);
            if (o == b || !(other.Right > band.Left && band.Right > other.Left))
                continue;
            if (m_joinable && !m_joinable(band.WordIndices.value(0, -1), other.WordIndices.value(0, -1)))
                continue;
            if (band.Top >= other.Bottom)
                above = above ? std::max(*above, other.Bottom) : other.Bottom;
            if (other.Top >= band.Bottom)
                below = below ? std::min(*below, other.Top) : other.Top;
        }
        if (above)
            claimed[b].ClaimTop = band.Top - (band.Top - *above) * 0.5f;
        if (below)
            claimed[b].ClaimBottom = band.Bottom + (*below - band.Bottom) * 0.5f;
    }
    m_bands = claimed;

    // Rows: bands chained by vertical overlap, however far apart sideways.
    QList<int> remaining;
    for (int i = 0; i < m_bands.size(); ++i)
        remaining.append(i);
    QList<QList<int>> rows;
    while (!remaining.isEmpty()) {
        QList<int> row{remaining.takeFirst()};
        bool added = true;
        while (added) {
            added = false;
            for (int r = static_cast<int>(remaining.size()) - 1; r >= 0; --r) {
                const WordLineBand& candidate = m_bands.at(remaining.at(r));
                const bool joins = std::any_of(row.cbegin(), row.cend(), [&](int member) {
                    const WordLineBand& other = m_bands.at(member);
                    return OverlapsVertically(candidate, other) &&
                           (!m_joinable ||
                            m_joinable(candidate.WordIndices.value(0, -1), other.WordIndices.value(0, -1)));
                });
                if (joins) {
                    row.append(remaining.takeAt(r));
                    added = true;
                }
            }
        }
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return m_bands.at(a).Left < m_bands.at(b).Left; });
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const QList<int>& a, const QList<int>& b) {
        return RowTopOf(m_bands, a) < RowTopOf(m_bands, b);
    });
    int seq = 0;
    for (const QList<int>& row : rows) {
        for (int bandIndex : row) {
            for (int word : m_bands.at(bandIndex).WordIndices) {
                m_wordToSeq[word] = seq;
                m_seqToWord[seq] = word;
                ++seq;
            }
        }
    }
    AppLogger::Info(QStringLiteral("StickerWindow: 行带重建 ") + QString::number(m_bands.size()) +
                    QStringLiteral(" 行 / ") + QString::number(seq) + QStringLiteral(" 字，竖向余量 ") +
                    QString::number(ClaimMarginDip) + QStringLiteral("DIP＝当前 ") +
                    QString::number(WordClaimCapPx(), 'f', 1) + QStringLiteral(" 源像素（缩放 ") +
                    QString::number(m_stickerScale, 'f', 2) + QStringLiteral("，横向零容差）"));
}

void StickerWordModel::SetBandRules(std::function<bool(int, int)> joinable,
                                    std::function<bool(int, float, float)> claimable)
{
    m_joinable = std::move(joinable);
    m_claimable = std::move(claimable);
    m_bandsVersion = std::numeric_limits<quint64>::max();
}

bool StickerWordModel::MayClaim(const WordLineBand& band, float x, float y) const
{
    return !m_claimable || m_claimable(band.WordIndices.value(0, -1), x, y);
}

std::optional<WordLineBand> StickerWordModel::ClaimWordLineAt(float x, float y)
{
    if (!HasCharacters())
        return std::nullopt;
    const QList<WordLineBand>& bands = WordLineBands();
    const float margin = WordClaimCapPx();
    const WordLineBand* best = nullptr;
    float bestScore = 0;
    for (const WordLineBand& band : bands) {
        if (!(band.Left <= x && x <= band.Right) || !MayClaim(band, x, y))
            continue;
        const float top = std::max(band.Top - margin, band.ClaimTop);
        const float bottom = std::min(band.Bottom + margin, band.ClaimBottom);
        if (!(top <= y && y <= bottom))
            continue;
        const bool onLine = band.Top <= y && y <= band.Bottom;
        const float score = (bottom - top) * (onLine ? 0.01f : 1.0f);
        if (!best || score < bestScore) {
            best = &band;
            bestScore = score;
        }
    }
    return best ? std::optional<WordLineBand>(*best) : std::nullopt;
}

int StickerWordModel::FindCharIndexInBand(const WordLineBand& band, float x) const
{
    if (!HasCharacters() || band.WordIndices.isEmpty())
        return -1;
    const Regions& regions = *m_regions;
    int nearest = -1;
    float nearestDistance = 0;
    for (int index : band.WordIndices) {
        const OcrWordRegion& word = regions.at(index);
        const float right = word.X + word.Width;
        if (word.X <= x && x <= right)
            return index;
        const float distance = x < word.X ? word.X - x : x - right;
        if (nearest < 0 || distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int StickerWordModel::FindWordIndexAt(const QPointF& dip)
{
    const auto [x, y] = CanvasToOcrPx(dip);
    const std::optional<WordLineBand> band = ClaimWordLineAt(x, y);
    return band ? FindCharIndexInBand(*band, x) : -1;
}

int StickerWordModel::FindBlankAnchorIndexAt(const QPointF& dip)
{
    if (!HasCharacters())
        return -1;
    const QList<WordLineBand>& bands = WordLineBands();
    const auto [x, y] = CanvasToOcrPx(dip);
    const float margin = WordClaimCapPx();
    const WordLineBand* best = nullptr;
    float bestDistance = 0;
    for (const WordLineBand& band : bands) {
        if (band.WordIndices.isEmpty() || !MayClaim(band, x, y))
            continue;
        const float distance = y < band.Top ? band.Top - y : (y > band.Bottom ? y - band.Bottom : 0.0f);
        if (!(distance <= margin || (band.Left <= x && x <= band.Right)))
            continue;
        if (!best || distance < bestDistance) {
            best = &band;
            bestDistance = distance;
        }
    }
    if (!best)
        return -1;
    if (x < best->Left)
        return best->WordIndices.first();
    if (x > best->Right)
        return best->WordIndices.last();
    return FindCharIndexInBand(*best, x);
}

int StickerWordModel::SeqOfWord(int index) const
{
    return index >= 0 && index < m_wordToSeq.size() ? m_wordToSeq.at(index) : -1;
}

QSet<int> StickerWordModel::RangeBetween(int anchor, int word) const
{
    const int a = SeqOfWord(anchor);
    const int b = SeqOfWord(word);
    QSet<int> range;
    if (a < 0 || b < 0)
        return range;
    for (int seq = std::min(a, b); seq <= std::max(a, b); ++seq) {
        if (m_seqToWord.at(seq) >= 0)
            range.insert(m_seqToWord.at(seq));
    }
    return range;
}

QList<QRectF> StickerWordModel::WordBoxes() const
{
    QList<QRectF> boxes;
    if (!m_regions)
        return boxes;
    for (const OcrWordRegion& word : *m_regions)
        boxes.append(ToDip(word.X, word.Y, word.Width, word.Height));
    return boxes;
}

QRectF StickerWordModel::OcrToDip(const QRectF& ocr) const
{
    return ToDip(static_cast<float>(ocr.x()), static_cast<float>(ocr.y()), static_cast<float>(ocr.width()),
                 static_cast<float>(ocr.height()));
}

QList<QRectF> StickerWordModel::HighlightRuns(const QSet<int>& selection) const
{
    QList<QRectF> runs;
    for (const QRectF& run : RunsInOcrPixels(selection))
        runs.append(OcrToDip(run));
    return runs;
}

QList<QRectF> StickerWordModel::RunsInOcrPixels(const QSet<int>& selection) const
{
    QList<QRectF> runs;
    if (!m_regions || selection.isEmpty())
        return runs;
    const Regions& regions = *m_regions;
    const auto flush = [&](float left, float top, float right, float bottom) {
        runs.append(QRectF(left, top, right - left, bottom - top));
    };
    for (const QList<int>& line : GroupByLine(regions, selection)) {
        float left = 0, top = 0, right = 0, bottom = 0;
        for (int i = 0; i < line.size(); ++i) {
            const OcrWordRegion& word = regions.at(line.at(i));
            if (i > 0) {
                const OcrWordRegion& previous = regions.at(line.at(i - 1));
                if (word.X - (previous.X + previous.Width) > RunGapPx) {
                    flush(left, top, right, bottom);
                    left = word.X;
                    top = word.Y;
                    right = word.X + word.Width;
                    bottom = word.Y + word.Height;
                    continue;
                }
                left = std::min(left, word.X);
                top = std::min(top, word.Y);
                right = std::max(right, word.X + word.Width);
                bottom = std::max(bottom, word.Y + word.Height);
            } else {
                left = word.X;
                top = word.Y;
                right = word.X + word.Width;
                bottom = word.Y + word.Height;
            }
        }
        if (!line.isEmpty())
            flush(left, top, right, bottom);
    }
    return runs;
}

QList<int> StickerWordModel::OrderedIndices(const QSet<int>& selection) const
{
    QList<int> ordered;
    if (!m_regions)
        return ordered;
    for (const QList<int>& line : GroupByLine(*m_regions, selection))
        ordered += line;
    return ordered;
}

QString StickerWordModel::TextOf(const QSet<int>& selection) const
{
    if (!m_regions)
        return {};
    QStringList lines;
    for (const QList<int>& line : GroupByLine(*m_regions, selection)) {
        QString text;
        for (int index : line)
            text += m_regions->at(index).Text;
        lines.append(text);
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString StickerWordModel::BuildTextFromWordRegions(const Regions& regions)
{
    QSet<int> all;
    for (int i = 0; i < regions.size(); ++i)
        all.insert(i);
    StickerWordModel model;
    model.SetRegions(regions);
    return model.TextOf(all);
}

bool StickerWordModel::StillReads(const std::optional<QList<int>>& indices, const QString& text) const
{
    if (!m_regions)
        return true;
    if (!indices)
        return false;
    const QList<int> ordered = OrderedIndices(QSet<int>(indices->cbegin(), indices->cend()));
    return !ordered.isEmpty() && TextOf(QSet<int>(ordered.cbegin(), ordered.cend())) == text;
}

} // namespace Ostrane::Windows
