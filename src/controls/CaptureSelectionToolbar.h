#pragma once

#include "core/capture/selection/CaptureSelectionMode.h"

#include <QWidget>

namespace Ostrane::Controls {

class ContinuousBorder;
class StyledButton;

// The small dark bar over the capture overlay that chooses how to select:
// rectangle, freehand or pen, the whole current monitor at once, or cancel.
// It marks the current mode's button and reports choices; it is dark
// whatever the application's variant. UI thread only.
class CaptureSelectionToolbar : public QWidget
{
    Q_OBJECT

public:
    using Mode = Core::Capture::CaptureSelectionMode;

    static inline const QString SelectedClass = QStringLiteral("selected");

    explicit CaptureSelectionToolbar(QWidget* parent = nullptr);

    Mode CurrentMode() const { return m_mode; }
    // Marks the mode's button and raises ModeChanged, also for the same mode.
    void SelectMode(Mode mode);

    void Render(QPainter& painter);

signals:
    void ModeChanged(Ostrane::Core::Capture::CaptureSelectionMode mode);
    void FullScreenRequested();
    void CancelRequested();

private:
    void InitializeComponent();
    void OnRectangleClick() { SelectMode(Mode::Rectangle); }
    void OnFreehandClick() { SelectMode(Mode::Freehand); }
    void OnPenClick() { SelectMode(Mode::Pen); }
    void OnFullScreenClick() { emit FullScreenRequested(); }
    void OnCloseClick() { emit CancelRequested(); }

    Mode m_mode = Mode::Rectangle;
    ContinuousBorder* m_surface = nullptr;
    StyledButton* m_rectangle = nullptr;
    StyledButton* m_freehand = nullptr;
    StyledButton* m_pen = nullptr;
    StyledButton* m_fullScreen = nullptr;
    StyledButton* m_close = nullptr;
};

} // namespace Ostrane::Controls
