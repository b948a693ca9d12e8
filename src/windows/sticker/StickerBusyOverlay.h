#pragma once

#include <QObject>
#include <QString>
#include <QVariantAnimation>

#include <functional>

class QPainter;

namespace Ostrane::Windows {

struct StickerLayer;

// Draws the sticker's "TranslatingOverlay" layer: a plate centred over the
// picture with a breathing dot and a short text ("翻译中…", "通用抠图中…")
// while a picture job runs. UI thread.
class StickerBusyOverlay final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char16_t* DefaultText = u"翻译中…";

    // overlay: the layer drawn; image: the picture layer whose rectangle it
    // takes; repaint: asks the sticker for a new frame.
    StickerBusyOverlay(StickerLayer& overlay, const StickerLayer& image, std::function<void()> repaint,
                       QObject* parent = nullptr);

    // An empty text keeps the previous one.
    void Show(const QString& text);
    void Hide();
    bool IsVisible() const;
    QString Text() const { return m_text; }
    // Follows the picture's rectangle after a layout change.
    void SyncGeometry();

private:
    void Paint(QPainter& painter) const;

    StickerLayer& m_overlay;
    const StickerLayer& m_image;
    std::function<void()> m_repaint;
    QString m_text = QString::fromUtf16(DefaultText);
    QVariantAnimation m_dot;
};

} // namespace Ostrane::Windows
