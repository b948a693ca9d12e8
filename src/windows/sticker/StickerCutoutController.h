#pragma once

#include "core/matting/MattingModelType.h"
#include "core/matting/MattingResultDestination.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>

#include <atomic>
#include <optional>

namespace Ostrane::Windows {

class StickerWindow;

// "智能抠图" of a sticker: the subject is cut out of a copy of the picture
// on a worker, then the result goes into the sticker, onto the clipboard or
// both. The first cut-out that replaces the picture keeps the picture it
// replaced for "恢复原图". UI thread; the worker touches only its own copy.
class StickerCutoutController
{
public:
    explicit StickerCutoutController(StickerWindow& sticker);

    // Starts a cut-out and returns at once; the outcome is shown to the
    // user. Model and destination default to the saved settings.
    // closeIfNotKept: the sticker only carries the cut-out and closes when
    // it does not keep the result (or the component is missing).
    void ExecuteMatting(std::optional<Core::MattingModelType> model,
                        std::optional<Core::MattingResultDestination> destination, bool closeIfNotKept);
    void OnPortraitMattingClick();
    void OnGeneralMattingClick();
    void OnRestoreOriginalImageClick();
    void EndMatting();

    int MattingBusy() const { return m_busy.load(); }
    bool HasPreCutoutImage() const { return !m_preCutout.isNull(); }
    const QImage& PreCutoutImage() const { return m_preCutout; }
    int PreCutoutShadowBandPx() const { return m_preBandPx; }
    // After a translate action the restore is no longer offered.
    void DropPreCutoutImage();
    // The matting items of the context menu.
    void UpdateMenuState();

private:
    // What one cut-out keeps from its start to its end.
    struct Run
    {
        std::optional<Core::MattingModelType> RequestedModel;
        Core::MattingModelType Model = Core::MattingModelType::General;
        QString Label;
        bool Replace = false;
        bool ToClipboard = false;
        bool CloseIfNotKept = false;
        QImage Input;
    };

    // Holds the sticker only by a guarded pointer: it may close, and be
    // deleted, while the model runs.
    static QCoro::Task<void> RunAsync(QPointer<StickerWindow> sticker, std::optional<Core::MattingModelType> model,
                                      std::optional<Core::MattingResultDestination> destination, bool closeIfNotKept);
    // Takes the busy flag, shows the plate, keeps the backup and hands out
    // the worker's input; false when the cut-out does not start.
    bool Prepare(Run& run);
    // The result on the UI thread; true when the sticker is to close.
    static QCoro::Task<bool> ApplyResultAsync(QPointer<StickerWindow> sticker, Run run, QImage result);

    StickerWindow& m_sticker;
    std::atomic<int> m_busy{0};
    QImage m_preCutout;
    float m_preRadiusPx = 0;
    float m_preStrokePx = 0;
    bool m_preShadow = false;
    bool m_preCard = false;
    int m_preBandPx = 0;
};

} // namespace Ostrane::Windows
