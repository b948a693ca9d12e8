#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace Ostrane::Controls {

class SelectableDocumentBlock;

// One selection across the selectable text blocks of a host: a left-button
// drag from one block into another selects the end of the first, every block
// between and the start of the last; Ctrl+C copies it as one text, Ctrl+A
// selects all. It watches the events of the host and of every widget inside
// it before they reach them, and lives as long as the host.
class CrossBlockSelectionController final : public QObject
{
    Q_OBJECT

public:
    // The blocks in document order; asked afresh for every event.
    using TextBlocksProvider = std::function<QList<SelectableDocumentBlock*>()>;

    // A block and a raw offset in it.
    struct HitResult
    {
        SelectableDocumentBlock* Block = nullptr;
        int RawOffset = 0;

        bool operator==(const HitResult& other) const = default;
    };

    // Throws std::invalid_argument naming "host" or "textBlocksProvider".
    CrossBlockSelectionController(QWidget* host, TextBlocksProvider textBlocksProvider);

    QWidget* Host() const { return m_host; }
    std::optional<QColor> SelectionBrush() const { return m_selectionBrush; }
    void SetSelectionBrush(std::optional<QColor> brush) { m_selectionBrush = brush; }
    // Gives every block the selection brush, when one is set.
    void ApplySelectionBrushToAll();

    // The selected parts of all blocks, joined by CR LF.
    QString SelectedText() const;
    void ClearSelection();
    void SelectAll();
    bool IsSelecting() const { return m_isSelecting; }

    // host coordinates; the vertically nearest visible block (the earlier on
    // a tie), the point hit-tested inside it.
    std::optional<HitResult> HitTestBlock(const QList<SelectableDocumentBlock*>& blocks, const QPointF& point) const;
    static int CalculateExactRawOffset(const SelectableDocumentBlock& block, const QPointF& point);
    // The offset of a point in a block whose text is not laid out yet, from
    // its font size and line height (0 or less: not known) and width.
    static int EstimateRawOffset(double fontSize, double lineHeight, double blockWidth, const QPointF& point,
                                 int rawLength);
    static void UpdateBlockSelections(const QList<SelectableDocumentBlock*>& blocks,
                                      const SelectableDocumentBlock* anchorBlock, int anchorOffset,
                                      const SelectableDocumentBlock* focusBlock, int focusOffset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget);
    bool OnHostPointerPressed(QWidget* source, QMouseEvent* event);
    bool OnHostPointerMoved(QWidget* source, QMouseEvent* event);
    bool OnHostKeyDown(QKeyEvent* event);
    // A press there belongs to a correction chip or a button.
    bool KeepsItsClick(QWidget* source) const;
    QPointF ToHost(QWidget* source, const QPointF& point) const;

    QWidget* m_host = nullptr;
    TextBlocksProvider m_textBlocksProvider;
    std::optional<QColor> m_selectionBrush;
    QPointer<SelectableDocumentBlock> m_anchorBlock;
    QPointer<SelectableDocumentBlock> m_focusBlock;
    int m_anchorOffset = 0;
    int m_focusOffset = 0;
    bool m_isSelecting = false;
    // Qt hands an ignored input event on to each parent, as a copy for mouse
    // events: what tells the one seen last.
    struct SeenInput
    {
        int Type = 0;
        quint64 Timestamp = 0;
        QPointF GlobalPosition;
        int Key = 0;

        bool operator==(const SeenInput& other) const = default;
    };
    static SeenInput Identify(const QInputEvent& event);
    std::optional<SeenInput> m_lastInput;
};

} // namespace Ostrane::Controls
