#pragma once

#include <QWidget>

namespace Ostrane::Windows {

// A short notification that shows near its owner and closes by itself.
class StickerToastWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShowMs = 1500;

    // owner may be null: then the toast shows on the primary screen.
    static StickerToastWindow* Show(const QString& text, QWidget* owner);
    // At the top centre of the primary screen, 15% of its height down;
    // closes itself after ShowMs when autoClose is set.
    static StickerToastWindow* ShowAtTopCore(const QString& text, bool autoClose);
    static StickerToastWindow* ShowAtTop(const QString& text);

    QString Text() const;
    // The text as drawn: elided in the middle when it is wider than the screen.
    QString ShownText() const;

private:
    StickerToastWindow(const QString& text, int maxWidth);

    void paintEvent(QPaintEvent* event) override;

    QString m_text;
    QString m_shownText;
};

} // namespace Ostrane::Windows
