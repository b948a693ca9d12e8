#pragma once

#include <QWidget>

namespace Ostrane::Windows {

struct StickerTransMark;

// The dot of one translation mark: a 16 x 16 hit area that takes the
// pointer, showing an 8 x 8 accent dot. Hovering it opens the mark's bubble.
class StickerTranslateDot final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HitSize = 16;

    StickerTranslateDot(StickerTransMark* mark, QWidget* parent);
    StickerTransMark* Mark() const { return m_mark; }

signals:
    void Entered(StickerTransMark* mark);
    void Exited();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StickerTransMark* m_mark;
};

} // namespace Ostrane::Windows
