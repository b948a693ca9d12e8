#pragma once

#include "windows/sticker/StickerTextMarks.h"
#include "windows/sticker/StickerWordModel.h"

#include <QColor>
#include <QFuture>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>

class QPainter;

namespace Ostrane::Controls {
class SelectableDocumentBlock;
}

namespace Ostrane::Windows {

class StickerSelectionToolbar;
class StickerTextDecorations;
class StickerWindow;
struct StickerLayer;

// Selecting the recognised characters of an image sticker: recognition on
// the engine's worker, "文本可选择", the Alt quick select with a drag made
// while recognising replayed, whole lines, the highlight and word marks
// painted on the StickerCanvas layer, and copying. Points are overlay DIP
// (relative to StickerCanvas). UI thread.
class StickerTextSelectionController
{
public:
    static constexpr QRgb HighlightColour = 0x900078D7;

    explicit StickerTextSelectionController(StickerWindow& sticker);
    ~StickerTextSelectionController();

    StickerWordModel& Words();
    StickerTextMarks& Marks() { return m_marks; }
    int WordRegionGeneration() const { return m_generation; }
    const QSet<int>& SelectedWordIndices() const { return m_selected; }
    int AnchorWordIndex() const { return m_anchor; }
    bool IsWordSelecting() const { return m_selecting; }
    bool IsAltQuickSelect() const { return m_altQuickSelect; }
    bool IsTextSelectable() const;
    // Worked out at the current scale, so the highlight follows the zoom.
    QList<QRectF> SelectionHighlightRects();
    QList<QRectF> WordBoxes() const { return m_boxes; }

    // A copy of the picture to the shared engine; never null, empty without
    // a picture. Fails with the engine's error.
    QFuture<QList<Core::Capture::OcrWordRegion>> RecognizeWordRegionsAsync();
    void PreWarmStickerOcr();
    void SetTextSelectable(bool on);
    void OnSelectableTextClick();

    // The window's pointer handlers; true when they took the event.
    void BeginAltQuickSelect(const QPointF& windowDip, int clickCount);
    bool OnPress(const QPointF& windowDip);
    bool OnMove(const QPointF& windowDip);
    void OnRelease();
    void EndAltQuickSelect();
    bool WordHitAt(const QPointF& windowDip);

    bool TryAnchorAltSelectionAt(const QPointF& point);
    bool TryBeginBlankAnchorAt(const QPointF& point);
    bool SelectWholeLineAt(const QPointF& point);
    void UpdateSelectionTo(const QPointF& point);
    void ApplyWordSelection();
    // False when there was nothing to copy: no characters and no text
    // selection.
    bool CopySelectedText();

    void BuildWordOverlay();
    void ClearWordOverlay();
    void RetainWordMarkLayer();
    // The picture was replaced: its characters, selection and word marks go.
    void OnImageReplaced();
    // The window closes: the characters are forgotten.
    void OnClosed();
    // Canvas mode: the board's text is forgotten (entering, a drop).
    void OnCanvasTextInvalidated(bool keepMarks);
    // Canvas mode: the pictures' characters in board px (none while a
    // picture waits for its text); marks follow their characters.
    void SetCanvasWords(std::optional<QList<Core::Capture::OcrWordRegion>> words);
    QPointF ToCanvas(const QPointF& windowDip) const;

    StickerSelectionToolbar* Toolbar() const { return m_toolbar; }
    // Block marks and translation marks with their dots and bubble.
    StickerTextDecorations& Decorations() const { return *m_decorations; }
    // The toolbar and the translation bubble go (deactivation, annotation
    // mode, thumbnail toggle).
    void HideFloatElements();
    // A rendering of the text for a picture shows its marks but neither the
    // live selection nor the float elements standing over it.
    struct TextSnapshotScope
    {
        QList<QPointer<QWidget>> Hidden;
        QList<QPointer<Controls::SelectableDocumentBlock>> Blocks;
    };
    TextSnapshotScope BeginTextSnapshot();
    static void EndTextSnapshot(const TextSnapshotScope& scope);
    // A text sticker's picture is taken again, so its exports show its marks.
    void RefreshTextSnapshot();
    // A press, move or release inside the toolbar, a translation dot or the
    // translation bubble belongs to them.
    bool IsInToolbar(const QWidget* widget) const;
    // "清除划词标注": every mark goes.
    void OnClearMarksClick();
    // The menu item shows exactly while there are marks.
    void RefreshClearMarksMenuItem();
    bool HasImageSelectionMarks() const;
    void BakeImageSelectionMarks(QImage& bitmap) const;

    struct MarkColours
    {
        QColor Highlight;
        QColor Danger;
    };
    // The sticker's theme colours of the word marks, else their fallbacks.
    MarkColours ThemeMarkColours() const;

private:
    void SyncScales();
    void ClearSelection();
    void Repaint();
    void PaintCanvas(QPainter& painter, const StickerLayer& layer);
    void ShowCanvas(bool hitTestable);
    void StartPersistentRecognition();
    void StartAltRecognition();
    bool HasSource() const;

    StickerWindow& m_sticker;
    StickerSelectionToolbar* m_toolbar = nullptr;
    StickerTextDecorations* m_decorations = nullptr;
    StickerWordModel m_words;
    StickerTextMarks m_marks;
    int m_generation = 0;
    QSet<int> m_selected;
    int m_anchor = -1;
    bool m_selecting = false;
    bool m_blankAnchor = false;
    QPointF m_blankAnchorPoint;
    bool m_altQuickSelect = false;
    QPointF m_altStart, m_altLast;
    QList<QRectF> m_boxes;
};

} // namespace Ostrane::Windows
