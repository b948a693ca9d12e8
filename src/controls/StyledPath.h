#pragma once

#include "controls/CachedPathFill.h"
#include "controls/DeferredRecolour.h"
#include "controls/OpacityLayer.h"
#include "themes/StyleValue.h"

#include <QBrush>
#include <QList>
#include <QPainterPath>
#include <QWidget>

#include <QImage>
#include <QRgba64>

#include <array>
#include <optional>

namespace Ostrane::Controls {

// A vector path drawn into its box: fill, stroke with its thickness, caps
// and joins, the box size and the stretch come from local values, else from
// the styles for the style key "Path" and its classes ("icon": stroked in
// OztIconBrush at 1.8 with round caps and joins, stretched uniformly into
// 16 by 16; "iconFill": filled in OztIconBrush). Resource brushes follow
// the theme variant. UI thread only.
class StyledPath : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QBrush Fill READ Fill WRITE SetFill)

public:
    enum class Stretch
    {
        None,
        Uniform,
    };

    explicit StyledPath(QWidget* parent = nullptr);
    explicit StyledPath(QPainterPath geometry, QWidget* parent = nullptr);

    // Throws std::invalid_argument for path markup that does not parse.
    void SetData(const QString& markup);
    void SetPath(const QPainterPath& path);
    const QPainterPath& Data() const { return m_data; }

    void SetFillResource(const QString& key);
    void SetFill(const QBrush& brush);
    void SetStrokeResource(const QString& key);
    void SetStroke(const QBrush& brush);
    void SetBoxSize(double width, double height);
    void SetStretch(Stretch stretch);
    void SetStrokeThickness(double thickness);
    void SetLineCap(Qt::PenCapStyle cap);
    void SetLineJoin(Qt::PenJoinStyle join);
    // Dash and gap lengths in multiples of the stroke thickness; empty: solid.
    void SetDashPattern(const QList<qreal>& pattern);
    const QList<qreal>& DashPattern() const { return m_dashPattern; }

    QBrush Fill() const
    {
        Settle();
        return m_fill;
    }
    QBrush Stroke() const
    {
        Settle();
        return m_stroke;
    }
    double StrokeThickness() const { return m_strokeThickness; }
    Qt::PenCapStyle LineCap() const { return m_cap; }
    Qt::PenJoinStyle LineJoin() const { return m_join; }
    Stretch StretchMode() const { return m_stretch; }
    QSizeF BoxSize() const { return m_box; }
    // Moves the drawing within its box after the stretch, as a render
    // transform would; the box stays where the layout put it.
    void SetRenderOffset(const QPointF& offset);
    QPointF RenderOffset() const { return m_renderOffset; }

    // The path as drawn, in widget coordinates.
    QPainterPath DrawnPath() const;

    QSize sizeHint() const override;

    void Render(QPainter& painter) const;
    // Re-evaluates styles and theme resources.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initPainter(QPainter* painter) const override;
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;

private:
    // A variant switch resolves the brushes the rules gave last; nothing is
    // matched anew unless the stroke appears or goes.
    void Recolour();
    void Draw(QPainter& painter, const QPainterPath& shape) const;
    // Runs a recolour that waits while the path is hidden.
    void Settle() const;
    QPainterPath FittedPath() const;
    QBrush StrokeNow() const;
    QBrush FillNow() const;

    QPainterPath m_data;
    std::optional<Themes::StyleValue> m_styledStroke;
    std::optional<Themes::StyleValue> m_styledFill;
    QString m_fillKey;
    std::optional<QBrush> m_localFill;
    QString m_strokeKey;
    std::optional<QBrush> m_localStroke;
    std::optional<QSizeF> m_localBox;
    std::optional<Stretch> m_localStretch;
    std::optional<double> m_localThickness;
    std::optional<Qt::PenCapStyle> m_localCap;
    std::optional<Qt::PenJoinStyle> m_localJoin;
    QList<qreal> m_dashPattern;

    QBrush m_fill;
    QBrush m_stroke;
    double m_strokeThickness = 0;
    Qt::PenCapStyle m_cap = Qt::FlatCap;
    Qt::PenJoinStyle m_join = Qt::MiterJoin;
    Stretch m_stretch = Stretch::None;
    QSizeF m_box;
    QPointF m_renderOffset;
    DeferredRecolour m_recolour;
    // Icons repaint with every frame of their bar: while the drawn path
    // holds, its antialiased fill and stroke are drawn from an image, one
    // per look (a variant switch and back finds both).
    struct Look
    {
        struct Key
        {
            QRgba64 Fill;
            QRgba64 Stroke;
            Qt::PenCapStyle Cap = Qt::FlatCap;
            Qt::PenJoinStyle Join = Qt::MiterJoin;
            QList<qreal> Dashes;
            bool operator==(const Key&) const = default;
        };
        Key Of;
        QImage Image;
        QPoint Origin;
    };
    // What the painted shape was fitted for: while it holds, a paint reuses
    // the shape without fitting and comparing it again.
    struct FittedFor
    {
        QSize Size;
        double Thickness = 0;
        Stretch Mode = Stretch::None;
        QPointF Offset;
        bool operator==(const FittedFor&) const = default;
    };
    mutable std::optional<FittedFor> m_paintedFor;
    mutable QPainterPath m_paintedShape;
    mutable double m_paintedThickness = 0;
    mutable std::array<Look, 2> m_looks;
    OpacityLayer m_layer{this};
};

} // namespace Ostrane::Controls
