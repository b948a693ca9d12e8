#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ostrane::Services {
class IRecordOverlay;
}

namespace Ostrane::Windows {

// The finished recording laid over its region. This form has no player: it
// shows its plate with the no-playback panel and a close button; closing it
// deletes the session folder. UI thread only.
class VideoStickerWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double TopMargin = 14;
    static constexpr double SideMargin = 20;
    static constexpr double BottomHeight = 12 + 32 + 26;
    static constexpr double DefaultPlateRadius = 11;

    VideoStickerWindow();
    ~VideoStickerWindow() override;

    void UseWindowsEngine(bool windowsEngine) { m_windowsEngine = windowsEngine; }
    bool UsesWindowsEngine() const { return m_windowsEngine; }
    // The overlay that masks the screen round this sticker; kept for as long
    // as the sticker lives.
    void SetRecordOverlay(std::shared_ptr<Services::IRecordOverlay> overlay) { m_overlay = std::move(overlay); }
    std::shared_ptr<Services::IRecordOverlay> RecordOverlay() const { return m_overlay; }

    // region in physical pixels; master size 0 when unknown.
    void SetupPreview(const QString& masterPath, const QString& sessionDir, const QRect& region,
                      const QString& presetId, double durationSec, double scale, QSize masterSize);
    void ArmRevealGate(std::function<void()> reveal) { m_revealGate = std::move(reveal); }

    QWidget* VideoPlate() const { return m_plate; }
    double PlateRadius() const { return m_plateRadius; }
    QString MasterPath() const { return m_masterPath; }
    QString SessionDir() const { return m_sessionDir; }
    QWidget* UnavailablePanel() const { return m_unavailable; }
    QWidget* CloseButton() const { return m_close; }

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RevealNow();

    bool m_windowsEngine = false;
    std::shared_ptr<Services::IRecordOverlay> m_overlay;
    std::function<void()> m_revealGate;
    QString m_masterPath;
    QString m_sessionDir;
    double m_plateRadius = DefaultPlateRadius;
    bool m_closed = false;
    QWidget* m_plate = nullptr;
    QWidget* m_unavailable = nullptr;
    QWidget* m_close = nullptr;
};

} // namespace Ostrane::Windows
