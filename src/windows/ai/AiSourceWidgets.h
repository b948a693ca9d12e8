#pragma once

#include <QImage>
#include <QWidget>

namespace Ostrane::Windows {

// A part of the sources section that opens its page when pressed.
class AiSourcePressable : public QWidget
{
    Q_OBJECT

public:
    explicit AiSourcePressable(QWidget* parent = nullptr);

signals:
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// One page's picture in the sources strip: the picture fills the slot,
// cut to it; an empty slot until the picture has arrived.
class AiSourceThumbnail final : public AiSourcePressable
{
    Q_OBJECT

public:
    static constexpr int SlotWidth = 116;
    static constexpr int SlotHeight = 68;

    explicit AiSourceThumbnail(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace Ostrane::Windows
