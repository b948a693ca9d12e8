#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Ostrane::Windows {

// A transparent layer over a text sticker's text controls that draws the
// marks and translation underlines of their ranges. It covers whichever
// followed control shows and lets the pointer through to it.
class TextDecorLayer final : public QWidget
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&)>;

    explicit TextDecorLayer(QWidget* parent);

    void SetPainter(Painter painter) { m_painter = std::move(painter); }
    // Covers the first shown control (made before this layer, so below it);
    // follows its moves, sizes and visibility.
    void Follow(const QList<QWidget*>& controls);
    QWidget* Covered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Track();

    QList<QPointer<QWidget>> m_controls;
    Painter m_painter;
};

} // namespace Ostrane::Windows
