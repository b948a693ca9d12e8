#pragma once

#include "themes/CornerRadius.h"

#include <QBrush>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Ostrane::Controls {

// The program's one tooltip popup, painted from the styles for the style
// key "ToolTip" over its default theme, resolved from the widget it belongs
// to: background, border and text in the variant's tooltip brushes, its
// text wrapped within the theme's maximum width, its corners circular or,
// where its template's box is a continuous-corner border, continuous. It closes when the pointer leaves the widget it
// belongs to, on a press, when that widget hides or goes away, or when its display time runs out. UI thread only.
class ThemedToolTip final : public QWidget
{
    Q_OBJECT

public:
    static ThemedToolTip& Instance();

    // Shows text for widget near globalPos (an empty text hides the tip);
    // displayMs of INT_MAX keeps it open.
    static void ShowText(const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs);
    static void HideText();

    QString Text() const { return m_text; }
    QWidget* Owner() const { return m_owner; }

    QBrush Background() const { return m_background; }
    QBrush BorderBrush() const { return m_borderBrush; }
    double BorderThickness() const { return m_borderThickness; }
    Controls::CornerRadius CornerRadius() const { return m_cornerRadius; }
    bool ContinuousCorners() const { return m_continuousCorners; }
    QMarginsF Padding() const { return m_padding; }
    double MaxWidth() const { return m_maxWidth; }
    QBrush Foreground() const { return m_foreground; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ThemedToolTip();

    void RefreshStyle();
    // The box outline, inset from its edge (the border's inner line).
    QPainterPath Outline(const QRectF& box, double inset) const;
    void Reshape();
    void Show(const QPoint& globalPos, const QString& text, QWidget* widget, int displayMs);
    void Hide();
    void Follow(QWidget* widget);
    QSizeF TextSize() const;

    QString m_text;
    QPointer<QWidget> m_owner;
    QTimer m_expiry;

    QBrush m_background;
    QBrush m_borderBrush;
    QBrush m_foreground;
    double m_borderThickness = 0;
    Controls::CornerRadius m_cornerRadius;
    bool m_continuousCorners = false;
    QMarginsF m_padding;
    double m_maxWidth = 0;
};

} // namespace Ostrane::Controls
