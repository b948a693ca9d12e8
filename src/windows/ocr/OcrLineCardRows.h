#pragma once

#include <QList>
#include <QObject>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace Ostrane::Windows {

class OcrLineCard;
class OcrLineItem;

// The scroller's content that holds the rows. Its size hint is the height
// for the width it has: the scroller asks the height at that width, and a
// second width would have every card measured again at each layout.
class OcrLineRowsPanel final : public QWidget
{
    Q_OBJECT

public:
    QSize sizeHint() const override;
};

// The rows of the line list: one per line, in the lines' order, each either
// the line's card or, until the card is needed, a spacer of the card's
// estimated height. Cards are built as their rows come into view and when
// asked for; what the user sees stays put while rows above it change height.
class OcrLineCardRows final : public QObject
{
    Q_OBJECT

public:
    using Wire = std::function<void(OcrLineCard*)>;

    // rows: the layout of the scroller's content, holding its closing stretch
    // only; lines: the window's lines, which the rows follow. wire connects
    // each new card to the window; expectedViewHeight tells the view's height
    // before the window is first laid out.
    OcrLineCardRows(QScrollArea* scroller, QVBoxLayout* rows, const QList<OcrLineItem*>& lines, Wire wire,
                    std::function<int()> expectedViewHeight);

    // One row per line: the cards of the rows in view are built.
    void Reset();
    // Deletes every card and row.
    void Clear();

    // The card at index, built now if it was not.
    OcrLineCard* CardAt(int index);
    bool Contains(const OcrLineCard* card) const;
    // Every card built so far, in row order.
    QList<OcrLineCard*> Built() const;

    // Follows the lines' own move of the one at from to to.
    void Move(int from, int to);
    // Removes the row at index; returns its card, if built, for the caller
    // to dispose of.
    OcrLineCard* Take(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OcrLineCard* Build(int index);
    // Lays the rows out now, as the scroller would on its next turn.
    void LayOut();
    bool CanLayOut() const;
    // The first row that reaches down to y in the content, or the count.
    int RowAt(int y) const;
    // The content's y at the top of the view.
    int ViewTop() const;
    // Runs change, which alters rows' heights, and scrolls so that the row
    // at the top of the view stays in its place.
    void KeepingViewStill(const std::function<void()>& change);
    // Builds the cards of the rows in view.
    void BuildInView();
    void ScheduleBuildInView();

    QScrollArea* m_scroller = nullptr;
    QVBoxLayout* m_rows = nullptr;
    const QList<OcrLineItem*>& m_lines;
    Wire m_wire;
    std::function<int()> m_expectedViewHeight;
    // Parallel to the rows: none where the row is still a spacer.
    QList<OcrLineCard*> m_cards;
    int m_estimatedHeight = 0;
    bool m_building = false;
    bool m_buildPosted = false;
};

} // namespace Ostrane::Windows
