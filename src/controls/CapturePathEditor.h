#pragma once

#include "core/capture/selection/CapturePathEditModel.h"

#include <QWidget>

namespace Ostrane::Controls {

// The capture overlay's free-form selection editor: it draws the open path
// with its rubber band, the node markers and the handles of the dragged
// node, over the editing of CapturePathEditModel. Input reaches it only
// through the session's calls (it takes no mouse events itself); the session
// hands the selection layer Geometry(false) and Geometry(true, size) on every
// Changed or PreviewChanged. UI thread only.
class CapturePathEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr double PenWidth = 1.5;
    static constexpr double HandleDiameter = 6;
    static constexpr double FirstMarkerRadius = 5;
    static constexpr double MarkerRadius = 4;
    static inline const QString AccentKey = QStringLiteral("OztAccentBrush");

    using Mode = Core::Capture::CaptureSelectionMode;

    explicit CapturePathEditor(QWidget* parent = nullptr);

    Core::Capture::CapturePathEditModel& Model() { return m_model; }
    const Core::Capture::CapturePathEditModel& Model() const { return m_model; }

    // The host's conversions between overlay DIP and path units (screen
    // pixels); inverse up to the rounding to whole pixels.
    void SetConversions(Core::Capture::CapturePathEditModel::Conversion toPathPoint,
                        Core::Capture::CapturePathEditModel::Conversion toViewPoint)
    {
        m_model.SetConversions(std::move(toPathPoint), std::move(toViewPoint));
    }

    Mode CurrentMode() const { return m_model.Mode(); }
    void SetMode(Mode mode) { m_model.SetMode(mode); }
    const std::optional<Core::Capture::CaptureSelectionPath>& Path() const { return m_model.Path(); }
    bool IsDrawing() const { return m_model.IsDrawing(); }
    bool Press(const QPointF& point) { return m_model.Press(point); }
    void Move(const QPointF& point) { m_model.Move(point); }
    void Release(bool commit) { m_model.Release(commit); }
    bool Undo() { return m_model.Undo(); }
    bool ClosePath() { return m_model.ClosePath(); }
    void Translate(double dx, double dy) { m_model.Translate(dx, dy); }
    QPainterPath Geometry(bool asMask, const QSizeF& size) const { return m_model.Geometry(asMask, size); }

    void Render(QPainter& painter) const;

signals:
    void Changed();
    void PreviewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Core::Capture::CapturePathEditModel m_model;
};

} // namespace Ostrane::Controls
