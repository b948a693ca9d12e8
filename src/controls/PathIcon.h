#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QWidget>

#include <optional>

namespace Ostrane::Controls {

// A vector path drawn into its box (the toolkit's Path): stroke, thickness,
// size and stretch come from local values, else from the styles of "Path"
// and its classes ("icon": the icon brush at 1.8 with round caps and joins,
// uniform stretch, 16 by 16). A fill resource follows the theme variant.
class PathIcon : public QWidget
{
    Q_OBJECT

public:
    enum class Stretch
    {
        None,
        Uniform,
    };

    explicit PathIcon(QWidget* parent = nullptr);

    // Throws std::invalid_argument for markup that does not parse.
    void SetData(const QString& markup);
    void SetPath(const QPainterPath& path);
    QPainterPath Path() const { return m_path; }

    void SetFillResource(const QString& key);
    void SetFill(const QBrush& brush);
    void SetStrokeResource(const QString& key);
    void SetBoxSize(double width, double height);
    void SetStretch(Stretch stretch);

    QBrush ResolvedStroke() const { return m_stroke; }
    QBrush ResolvedFill() const { return m_fill; }
    double ResolvedStrokeThickness() const { return m_strokeThickness; }
    Stretch ResolvedStretch() const { return m_stretch; }
    QSizeF BoxSize() const { return m_box; }

    // The path as drawn, in widget coordinates.
    QPainterPath DrawnPath() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RefreshStyle();

    QPainterPath m_path;
    QString m_fillKey;
    std::optional<QBrush> m_localFill;
    QString m_strokeKey;
    std::optional<QSizeF> m_localBox;
    std::optional<Stretch> m_localStretch;

    QBrush m_stroke;
    QBrush m_fill;
    double m_strokeThickness = 0;
    Stretch m_stretch = Stretch::None;
    QSizeF m_box;
};

} // namespace Ostrane::Controls
