#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Ostrane::Controls {

class TopLevelPressHook;

// A popup, closed by its owner and, with light dismiss, by a press outside
// it on its window (consumed unless it passes through). It opens below
// its placement target, its left (or right) edge on the target's, moved by
// its offsets: as a child of the target's top-level window where that
// window covers its place (the full-screen overlay), else as a frameless
// tool window of its own placed from mapToGlobal.
class ToolPopup : public QObject
{
    Q_OBJECT

public:
    enum class Placement
    {
        BottomEdgeAlignedLeft,
        BottomEdgeAlignedRight,
    };

    // Takes ownership of the child.
    explicit ToolPopup(QWidget* child, QObject* parent = nullptr);
    ~ToolPopup() override;

    void SetPlacementTarget(QWidget* target) { m_target = target; }
    QWidget* PlacementTarget() const { return m_target; }
    void SetOffsets(double horizontal, double vertical);
    double HorizontalOffset() const { return m_horizontalOffset; }
    double VerticalOffset() const { return m_verticalOffset; }
    void SetPlacement(Placement placement) { m_placement = placement; }
    Placement PlacementMode() const { return m_placement; }
    // Always a tool window of its own, also where the target's window would
    // hold it (a small toolbar window whose popups reach past its edges).
    void SetAlwaysOwnWindow(bool on) { m_alwaysOwnWindow = on; }
    // Where the child's top-left corner goes when opened, in global pixels.
    QPoint GlobalPlacement() const;

    // A press outside the child on the target's window closes the popup;
    // with passThrough the press still reaches what lies under it.
    void SetLightDismiss(bool enabled, bool passThrough = false);
    bool LightDismiss() const { return m_lightDismiss; }

    QWidget* Child() const { return m_child; }
    // The widget that shows the child while open: a child of the target's
    // window, or a tool window.
    QWidget* Host() const { return m_host; }
    bool IsOpen() const { return m_open; }

    void Open();
    void Close();
    void SetOpen(bool open) { open ? Open() : Close(); }

signals:
    void Opened();
    void Closed();

private:
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_host;
    double m_horizontalOffset = 0;
    double m_verticalOffset = 0;
    Placement m_placement = Placement::BottomEdgeAlignedLeft;
    bool m_alwaysOwnWindow = false;
    bool m_open = false;
    bool m_replacing = false;
    bool m_lightDismiss = false;
    bool m_passThrough = false;
    QPointer<TopLevelPressHook> m_dismissHook;
};

} // namespace Ostrane::Controls
