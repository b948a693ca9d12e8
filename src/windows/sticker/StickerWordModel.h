#pragma once

#include "core/capture/ocr/OcrWordRegion.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

namespace Ostrane::Windows {

// One recognised line of a sticker: its characters sorted by X, the union of
// their boxes and the vertical zone in which it claims the pointer (OCR px).
struct WordLineBand
{
    static constexpr float Unbounded = std::numeric_limits<float>::max();

    QList<int> WordIndices;
    int LineIndex = 0;
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    float ClaimTop = -Unbounded;
    float ClaimBottom = Unbounded;
};

// The recognised characters of a sticker and every question asked of them:
// which line and character lie under a point, the reading order a drag
// follows, the highlight runs and the text of a selection. It knows no
// widget; points come in overlay DIP and are turned into OCR pixels by the
// sticker's scale s and DPI scale d (one OCR px = s / d DIP).
class StickerWordModel
{
public:
    using Regions = QList<Core::Capture::OcrWordRegion>;
    static constexpr float ClaimMarginDip = 10.0f;
    // A run of highlighted characters is cut at gaps wider than this (OCR px).
    static constexpr float RunGapPx = 2.0f;

    // None: not recognised yet; empty: recognised without text. Bands are
    // rebuilt lazily for a new list.
    void SetRegions(std::optional<Regions> regions);
    const std::optional<Regions>& WordRegions() const { return m_regions; }
    bool HasCharacters() const { return m_regions && !m_regions->isEmpty(); }

    // stickerScale <= 0 counts as 1 OCR px per DIP times the DPI scale.
    void SetScales(double stickerScale, double dpiScale);
    float OcrPxPerDip() const;
    std::pair<float, float> CanvasToOcrPx(const QPointF& dip) const;
    float WordClaimCapPx() const;

    void RebuildWordLineBands();
    const QList<WordLineBand>& WordLineBands();
    const QList<int>& WordToSeq() const { return m_wordToSeq; }
    const QList<int>& SeqToWord() const { return m_seqToWord; }
    static float RowTopOf(const QList<WordLineBand>& bands, const QList<int>& indices);

    std::optional<WordLineBand> ClaimWordLineAt(float x, float y);
    int FindCharIndexInBand(const WordLineBand& band, float x) const;
    int FindWordIndexAt(const QPointF& dip);
    int FindBlankAnchorIndexAt(const QPointF& dip);
    int SeqOfWord(int index) const;
    // The characters of the reading order from anchor to word, both
    // included, in either direction; empty when either has no position.
    QSet<int> RangeBetween(int anchor, int word) const;

    // Hit boxes of the characters, in overlay DIP, at least 1 DIP each.
    QList<QRectF> WordBoxes() const;
    // One rectangle per run of selected characters, in overlay DIP.
    QList<QRectF> HighlightRuns(const QSet<int>& selection) const;
    // The same runs in OCR pixels.
    QList<QRectF> RunsInOcrPixels(const QSet<int>& selection) const;
    QRectF OcrToDip(const QRectF& ocr) const;
    // The selected characters by line and X; lines joined by CR LF.
    QString TextOf(const QSet<int>& selection) const;
    // Ordered by line, then X.
    QList<int> OrderedIndices(const QSet<int>& selection) const;
    // The marked characters still read the text they read when marked; any
    // mark holds while nothing is recognised.
    bool StillReads(const std::optional<QList<int>>& indices, const QString& text) const;
    static QString BuildTextFromWordRegions(const Regions& regions);

    // Limits for characters of several pictures in one list (a canvas): two
    // bands join one row only when joinable(first character of each), and a
    // band claims a point (OCR px) only when claimable(its first character,
    // x, y). None: no limit.
    void SetBandRules(std::function<bool(int, int)> joinable, std::function<bool(int, float, float)> claimable);

private:
    bool MayClaim(const WordLineBand& band, float x, float y) const;

    QRectF ToDip(float x, float y, float width, float height) const;
    bool BandsStale() const { return m_bandsVersion != m_regionsVersion; }

    std::optional<Regions> m_regions;
    quint64 m_regionsVersion = 0;
    quint64 m_bandsVersion = std::numeric_limits<quint64>::max();
    double m_stickerScale = 1.0;
    double m_dpiScale = 1.0;
    QList<WordLineBand> m_bands;
    QList<int> m_wordToSeq;
    QList<int> m_seqToWord;
    std::function<bool(int, int)> m_joinable;
    std::function<bool(int, float, float)> m_claimable;
};

} // namespace Ostrane::Windows
