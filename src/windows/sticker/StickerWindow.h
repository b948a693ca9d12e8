#pragma once

#include <QImage>
#include <QWidget>

namespace Ostrane::Windows {

// A picture pinned above other windows. This is its shell: the image at its
// own size in a frameless top-level window; a left drag moves it and a
// double click or Escape closes it.
class StickerWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit StickerWindow(const QImage& image);

    const QImage& Image() const { return m_image; }

    // The capture-history item of this sticker; empty when not recorded.
    const QString& HistoryId() const { return m_historyId; }
    void SetHistoryId(const QString& id) { m_historyId = id; }

    // Moves the sticker so that its content's top-left corner is at the
    // point in physical screen pixels.
    void SetStickerScreenPosition(const QPoint& screenPixel);

    // Before a capture shows its overlay: the colour pickers of all open
    // stickers go away.
    static void HideColorPickersForCapture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_image;
    QString m_historyId;
    QPoint m_dragOffset;
};

} // namespace Ostrane::Windows
