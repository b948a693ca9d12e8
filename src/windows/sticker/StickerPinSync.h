#pragma once

#include "windows/sticker/PinSyncGate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;
class QWindow;

namespace Ostrane::Windows {

class LayeredPinSurface;
class StickerWindow;

// The sticker's side of its layered surface: decides when the surface
// draws the sticker's pixels, makes it on the first sync, describes every
// frame to it, hands the pixels over from the toolkit and back, keeps its
// visibility and stacking in step and retries while the geometry settles.
// UI thread only; work is posted to the UI dispatcher.
class StickerPinSync final : public QObject
{
    Q_OBJECT

public:
    static constexpr int WheelSettleMs = 260;

    explicit StickerPinSync(StickerWindow& owner);
    ~StickerPinSync() override;

    void Init();
    void RequestPinSync();
    void ForcePinResync();
    void SchedulePinSyncRetry(const QString& reason);
    void SyncPinNow();
    void DeactivatePin();
    void SchedulePinWheelSettle();
    void StopWheelSettle();
    // The quiet time after the last notch before the open gesture commits by
    // itself; a test lengthens it to see the other commits.
    void SetWheelSettleMs(int ms);
    void VerifyPinAlignmentOnInput();
    QString TakePinStats();
    void Dispose();

    bool IsActive() const { return m_active; }
    bool IsRefused() const { return m_refused; }
    bool IsInitialised() const { return m_initialised; }
    LayeredPinSurface* Surface() const { return m_surface.get(); }
    const PinSyncGate& Gate() const { return m_gate; }
    bool WheelSettlePending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Post(bool retry);
    // The sticker's window and all its ancestors are mapped.
    bool OwnerViewable() const;
    void OnWheelSettled();

    StickerWindow& m_owner;
    QPointer<QWindow> m_ownerWindow;
    std::unique_ptr<LayeredPinSurface> m_surface;
    QTimer* m_settle = nullptr;
    int m_settleMs = WheelSettleMs;
    PinSyncGate m_gate;
    QString m_lastFailure;
    bool m_active = false;
    bool m_refused = false;
    bool m_initialised = false;
};

} // namespace Ostrane::Windows
