#pragma once

#include "themes/CornerRadius.h"

#include <QBrush>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace Ostrane::Controls {

// A plain border around one child for the Markdown blocks: background,
// border band, ordinary rounded corners, padding; it clips its child to its
// outline. The space a block keeps around itself is the widget property
// MarginProperty (QMarginsF), which the Markdown control lays out.
class MarkdownBorder : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* MarginProperty = "markdownMargin";

    explicit MarkdownBorder(QWidget* parent = nullptr);

    QBrush Background() const { return m_background; }
    void SetBackground(const QBrush& brush);
    QBrush BorderBrush() const { return m_borderBrush; }
    void SetBorderBrush(const QBrush& brush);
    QMarginsF BorderThickness() const { return m_thickness; }
    void SetBorderThickness(const QMarginsF& thickness);
    Controls::CornerRadius CornerRadius() const { return m_radius; }
    void SetCornerRadius(const Controls::CornerRadius& radius);
    QMarginsF Padding() const { return m_padding; }
    void SetPadding(const QMarginsF& padding);
    // The ratio its band, corners and padding are drawn at; the values set
    // stay unscaled.
    double ViewScale() const { return m_viewScale; }
    void SetViewScale(double scale);

    // Takes ownership; a previous child is deleted.
    void SetChild(QWidget* child);
    QWidget* Child() const { return m_child; }
    // Gives the child up to the caller, unparented.
    QWidget* TakeChild();

    static void SetMargin(QWidget* block, const QMarginsF& margin);
    static QMarginsF MarginOf(const QWidget* block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateInsets();
    void UpdateMask();
    Controls::CornerRadius ScaledRadius() const;

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_child;
    QBrush m_background = Qt::NoBrush;
    QBrush m_borderBrush = Qt::NoBrush;
    QMarginsF m_thickness;
    Controls::CornerRadius m_radius;
    QMarginsF m_padding;
    double m_viewScale = 1.0;
};

} // namespace Ostrane::Controls
