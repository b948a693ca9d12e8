#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

namespace Ostrane::Controls {

// In a row of checkable buttons drawn as one segmented control, shows a
// divider (a SegmentedDivider) only where a segment lies on both sides and
// neither is checked. Switched on per border that holds the group; the
// border is then wired once for its lifetime and keeps its dividers up to
// date as panels gain or lose children and segments are toggled.
class SegmentedDividerBehavior
{
public:
    SegmentedDividerBehavior() = delete;

    static bool GetAutoCollapse(const QWidget* border);
    // Turning it on wires the border (once).
    static void SetAutoCollapse(QWidget* border, bool on);
    static bool GetWired(const QWidget* border);
    static void SetWired(QWidget* border, bool on);

    // Updates the visibility of every divider inside the border.
    static void Refresh(QWidget* border);
    // The nearest ancestor of the segment with AutoCollapse on, or null.
    static QWidget* FindGroup(const QAbstractButton* segment);
    // The nearest segment before (step -1) or after (step +1) position i,
    // skipping other items; null when there is none.
    static QAbstractButton* NeighbourButton(const QList<QWidget*>& items, qsizetype i, int step);

    static bool IsSegment(const QWidget* widget);
    static bool IsDivider(const QWidget* widget);

private:
    friend class SegmentedGroupWatcher;

    static void Wire(QWidget* border);
    static void HookPanels(QWidget* border);
};

} // namespace Ostrane::Controls
