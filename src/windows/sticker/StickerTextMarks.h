#pragma once

#include "windows/sticker/StickerSelRange.h"
#include "windows/sticker/StickerWordModel.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

namespace Ostrane::Windows {

// One persistent mark over a selection: "hl" (highlighter), "dash" or "wave"
// (underlines). A word mark holds recognised characters (WordIndices); a
// block mark a character range of a text block.
struct StickerSelMark
{
    QString Kind = QStringLiteral("hl");
    QString BlockText;
    int BlockIndex = 0;
    int Start = 0;
    int Length = 0;
    std::optional<QList<int>> WordIndices;
    QString WordText;
    // Merged runs of the characters, OCR pixels.
    std::optional<QList<QRectF>> WordRuns;
};

// The marks of one sticker and how they are drawn: on screen in overlay DIP,
// and burnt into an exported picture (word marks only; block marks show in
// a text sticker's rendering already). No widget involved.
class StickerTextMarks
{
public:
    static constexpr QRgb FallbackHighlight = 0x4DFACC15;
    static constexpr QRgb FallbackDanger = 0xFFDC2626;

    enum class Toggle
    {
        Added,
        Removed,
        // The characters give no text or no runs.
        Invalid,
    };

    const QList<StickerSelMark>& SelMarks() const { return m_marks; }
    // Same kind over the same characters removes the mark, else adds one.
    Toggle ApplyWordMark(const QString& kind, const QList<int>& orderedWords, const StickerWordModel& model);
    // Ranges whose Text is their block's current text: a range already marked
    // with the kind loses its marks, any other gets one. The number added.
    int ApplyBlockMarks(const QString& kind, const QList<StickerSelRange>& ranges);
    bool HasWordMarks() const;
    // The characters are still those the mark was made on; true while no
    // characters are known.
    static bool IsWordMarkStillValid(const StickerSelMark& mark, const StickerWordModel& model);
    // The picture changed: word marks go, block marks stay. True when any went.
    bool DropWordMarksForNewPicture();
    // The characters moved (a canvas picture): every word mark's runs are
    // worked out again from its characters.
    void RecomputeWordRuns(const StickerWordModel& model);
    void Clear() { m_marks.clear(); }

    // Marks to burn in: some word mark with characters and runs.
    bool HasImageSelectionMarks() const;
    // Draws the word marks into the picture at its pixels; the number of runs drawn.
    int BakeImageSelectionMarks(QImage& bitmap, QColor highlight = QColor::fromRgba(FallbackHighlight),
                                QColor danger = QColor::fromRgba(FallbackDanger)) const;

    // Path text of a wave width long: relative quadratic segments 3.5 long.
    static QString BuildWavyPathData(double width);
    // The same wave as cubic segments from (x, y).
    static QPainterPath WavyPath(float x, float y, float width);
    // One mark shape painted in overlay DIP.
    static void PaintMarkShape(QPainter& painter, const QString& kind, const QRectF& rect, const QColor& highlight,
                               const QColor& danger);

private:
    QList<StickerSelMark> m_marks;
};

} // namespace Ostrane::Windows
