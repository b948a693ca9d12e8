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

    QString Text() const;

private:
    explicit StickerToastWindow(const QString& text);

    void paintEvent(QPaintEvent* event) override;

    QString m_text;
};

} // namespace Ostrane::Windows
