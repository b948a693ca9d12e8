#pragma once

#include "themes/CornerRadius.h"

#include <QBrush>
#include <QCheckBox>
#include <QMarginsF>
#include <QPainterPath>
#include <QPen>

namespace Ostrane::Controls {

// A check box painted from the styles for "CheckBox" when a rule gives it a
// template (the class "toolCheck" does): a small box with its check mark and
// the text beside it. The box takes the control's background and border,
// which the rules change with the states ("pointerover", "pressed",
// "checked", "disabled"); the mark shows as the rules on its part say.
// Without a template it is a plain check box. UI thread only.
class StyledCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit StyledCheckBox(const QString& text = {}, QWidget* parent = nullptr);

    QStringList States() const;
    bool IsTemplated() const { return m_templated; }
    QRectF BoxRect() const;
    QBrush BoxBackground() const { return m_boxBackground; }
    QBrush BoxBorder() const { return m_boxBorder; }
    bool MarkVisible() const { return m_markVisible; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Re-evaluates the styles, as on a class, state or variant change.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool m_templated = false;
    QSizeF m_boxSize{16, 16};
    CornerRadius m_boxRadius;
    double m_boxThickness = 1;
    QBrush m_boxBackground;
    QBrush m_boxBorder;
    QPainterPath m_mark;
    QPen m_markPen;
    bool m_markVisible = false;
    QMarginsF m_contentMargin;
    QBrush m_foreground;
    double m_minHeight = 0;
    double m_opacity = 1;
};

} // namespace Ostrane::Controls
