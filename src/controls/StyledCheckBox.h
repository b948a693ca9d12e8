#pragma once

#include "controls/DeferredRecolour.h"
#include "themes/CornerRadius.h"

#include <QBrush>
#include <QCheckBox>
#include <QMarginsF>
#include <QPainterPath>
#include <QPen>

namespace Ostrane::Controls {

// A check box painted from the styles for "CheckBox" when a rule gives it a
// template (the classes "toolCheck" and "workspaceCheck" do): a small box
// with its glyphs, an optional focus ring around it, and the text beside
// it. The box takes the control's background and border, which the rules
// change with the states ("pointerover", "pressed", "checked",
// "indeterminate", "focus-visible", "disabled"); each glyph and the ring
// show as the rules on their parts say. Without a template it is a plain
// check box. UI thread only.
class StyledCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit StyledCheckBox(const QString& text = {}, QWidget* parent = nullptr);

    QStringList States() const;
    bool IsTemplated() const { return m_templated; }
    QRectF BoxRect() const;
    QBrush BoxBackground() const
    {
        Settle();
        return m_boxBackground;
    }
    QBrush BoxBorder() const
    {
        Settle();
        return m_boxBorder;
    }
    bool MarkVisible() const;
    // The styled opacity it paints at, ancestors' aside.
    double Opacity() const;
    // The names of the template's glyphs and borders that show now.
    QStringList VisibleParts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Re-evaluates the styles, as on a class, state or variant change.
    void RefreshStyle();
    // Restyles a control that waits, hidden, after a variant switch.
    void Settle() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void initPainter(QPainter* painter) const override;

private:
    struct Frame
    {
        QString Name;
        QSizeF Size{16, 16};
        CornerRadius Radius;
        double Thickness = 1;
        QBrush Background;
        QBrush Border;
        bool Visible = true;
    };
    struct Glyph
    {
        QString Name;
        QPainterPath Path;
        QPen Pen;
        bool Visible = true;
    };

    static void PaintFrame(QPainter& painter, const Frame& frame, const QRectF& area);
    QRectF FrameRect(const Frame& frame) const;

    bool m_templated = false;
    // The column the box sits in, centred.
    double m_boxColumn = 16;
    // The box is the frame that takes the control's background.
    qsizetype m_box = -1;
    QList<Frame> m_frames;
    QList<Glyph> m_glyphs;
    QBrush m_boxBackground;
    QBrush m_boxBorder;
    // Focus came from the keyboard.
    bool m_focusVisible = false;
    QMarginsF m_contentMargin;
    QBrush m_foreground;
    double m_minHeight = 0;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
