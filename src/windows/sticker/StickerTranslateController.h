#pragma once

#include "core/translation/TranslationConfig.h"

#include <QCoroTask>
#include <QImage>
#include <QRect>
#include <QString>

namespace Ostrane::Windows {

class StickerWindow;

// Translating a whole sticker: a text sticker opens the translation window;
// a picture goes picture to picture (the original and the translation are
// kept, later actions toggle between them) or is recognised for the
// translation window. One pipeline at a time, held by TranslateBusy. UI
// thread; the picture translation works on its own copy on the pool.
class StickerTranslateController
{
public:
    // What the picture translation hands back to the UI thread.
    struct Outcome
    {
        enum class Kind
        {
            Success,
            Failure,
            Exception,
        } Result = Kind::Failure;
        QImage Translated;
        bool Wrapped = false;
        QString Message;
    };

    explicit StickerTranslateController(StickerWindow& sticker);

    void OnTranslateClick();
    // A sticker made from a translated capture: the action toggles from the start.
    void SetTranslationImages(QImage original, QImage translated);
    void EndTranslate();
    QRect GetScreenRect() const;

    bool IsShowingTranslation() const { return m_showingTranslation; }
    const QImage& TranslationOriginalImage() const { return m_original; }
    const QImage& TranslationImage() const { return m_translation; }
    void OnClosed();

    // A picture translation: crops the baked shell and wraps the answer
    // back on the pool, awaits the service's reply. Exactly one outcome.
    static QCoro::Task<Outcome> TranslatePictureAsync(QImage source, Core::TranslationConfig config, float radiusPx,
                                                      float strokePx);

private:
    void OpenTextWindow(const QString& text);
    void StartPictureTranslation(const Core::TranslationConfig& config);
    void StartRecognizeAndTranslate();
    void ApplyOutcome(Outcome outcome);

    StickerWindow& m_sticker;
    QImage m_original;
    QImage m_translation;
    bool m_showingTranslation = false;
};

} // namespace Ostrane::Windows
