#pragma once

#include <QImage>
#include <QPlainTextEdit>
#include <QRegion>

#include <functional>

namespace Ostrane::Windows {

class ActionScriptViewport;

// The action editor's script box, which can be dimmed as a whole: each
// pixel is the undimmed one at the opacity over what lies behind the box.
// Its parts do not overlap, so the frame and the text area are each drawn
// into a transparent picture that is then drawn at the opacity, and the
// scroll bars take effects of their own. An effect on the box or on its
// text area would draw offscreen through QWidget::render, which first
// sends every pending move and resize to the hidden widgets of the whole
// window; and the text area, which fills its background, counts as opaque,
// so nothing is painted behind it for an effect to blend with. UI thread
// only.
class ActionScriptBox final : public QPlainTextEdit
{
public:
    ActionScriptBox();

    // 1: not dimmed.
    void SetOpacity(double opacity);
    double Opacity() const { return m_opacity; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;

private:
    // Runs paint, which paints on target through its redirection to layer,
    // then draws the layer's rect on target at the opacity, where painted.
    void PaintDimmed(QWidget& target, QImage& layer, const QRect& rect, const QRegion& painted,
                     const std::function<void()>& paint);

    ActionScriptViewport* m_area = nullptr;
    double m_opacity = 1;
    QImage m_areaLayer;
    // Reached from const redirected() while the frame paints.
    mutable QImage m_frameLayer;
    QImage* m_frameTarget = nullptr;
};

} // namespace Ostrane::Windows
