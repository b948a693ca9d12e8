#pragma once

#include "controls/ContinuousBorder.h"
#include "controls/SystemMoveGesture.h"
#include "core/recording/RecordFormat.h"
#include "windows/recording/VideoStickerGeometry.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>

class QMenu;

namespace Ostrane::Core {
class ActionOnDispose;
class FfmpegPlayerSurface;
} // namespace Ostrane::Core

namespace Ostrane::Controls {
class ContinuousBorder;
class MenuEntry;
class StyledButton;
class StyledCheckBox;
class TextBlock;
class ToolbarLayoutView;
} // namespace Ostrane::Controls

namespace Ostrane::Services {
class IRecordOverlay;
}

namespace Ostrane::Windows {

class PreviewPlaybackControls;

// The finished recording laid over its region: a rounded plate that plays
// the master with its sound, and a toolbar with the play group, the export
// choices and the actions. Closing it without a save forgets the recording
// (its session folder goes at once). UI thread only.
class VideoStickerWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double TopMargin = VideoStickerGeometry::TopMargin;
    static constexpr double SideMargin = VideoStickerGeometry::SideMargin;
    static constexpr double DefaultPlateRadius = VideoStickerGeometry::DefaultRadius;

    VideoStickerWindow();
    ~VideoStickerWindow() override;

    void UseWindowsEngine(bool windowsEngine) { m_windowsEngine = windowsEngine; }
    bool UsesWindowsEngine() const { return m_windowsEngine; }
    // The overlay that masks the screen round this sticker; kept for as long
    // as the sticker lives.
    void SetRecordOverlay(std::shared_ptr<Services::IRecordOverlay> overlay) { m_overlay = std::move(overlay); }
    std::shared_ptr<Services::IRecordOverlay> RecordOverlay() const { return m_overlay; }

    // region in physical pixels; master size 0 when unknown. Until this is
    // called the window never makes a player.
    void SetupPreview(const QString& masterPath, const QString& sessionDir, const QRect& region,
                      const QString& presetId, double durationSec, double scale, QSize masterSize);
    void ArmRevealGate(std::function<void()> reveal) { m_revealGate = std::move(reveal); }

    // Shows or hides the recording overlay's dim mask round the plate.
    void SetPreviewMaskControl(std::function<void(bool)> setVisible) { m_setMaskVisible = std::move(setVisible); }
    // Topmost off while a dialog is up; disposing the result puts back what
    // was on, unless the window closed meanwhile.
    std::unique_ptr<Core::ActionOnDispose> SuspendTopmostForDialog();
    void RestoreFromTaskbar();
    bool IsMinimisedToTaskbar() const { return m_minimisedToTaskbar; }

    void ShowActionGroup(bool show);
    void RepinWidth();
    void ShowNoPlayback(const QString& reason);

    QWidget* VideoPlate() const { return m_plate; }
    double PlateRadius() const { return m_plateRadius; }
    QSizeF PlateSize() const { return {m_plateWidth, m_plateHeight}; }
    QString MasterPath() const { return m_masterPath; }
    QString SessionDir() const { return m_sessionDir; }
    QString PresetId() const { return m_presetId; }
    double FallbackDuration() const { return m_fallbackDuration; }
    QWidget* UnavailablePanel() const { return m_unavailable; }
    Controls::TextBlock* UnavailableText() const { return m_txtUnavailable; }
    QWidget* CloseButton() const;
    QWidget* FrameOverlay() const { return m_frameOverlay; }
    QWidget* ToolbarRow() const { return m_row; }
    PreviewPlaybackControls* Playback() const { return m_playback.get(); }
    Core::FfmpegPlayerSurface* Player() const { return m_player.get(); }
    Controls::ToolbarLayoutView* LayoutView() const { return m_layoutView; }
    bool IsNoPlayback() const { return m_noPlayback; }
    bool IsRevealed() const { return m_revealed; }
    bool IsClosed() const { return m_closed; }
    double RenderScale() const { return m_scale; }
    // Physical pixels: where the window stands.
    QPoint PhysicalPosition() const { return m_physicalPos; }

    // ---- saving, copying and exporting
    using Clock = std::function<QDateTime()>;
    using FileDropWriter = std::function<void(const QStringList&)>;

    Core::RecordFormat Format() const { return m_format; }
    bool IsEncoding() const { return m_encoding; }
    bool IsSaved() const { return m_saved; }
    QString LastTarget() const { return m_lastTarget; }
    // Built when first opened or asked for: most previews never open it.
    QMenu* FormatMenu();
    // The local time of the suggested names; the wall clock unless set.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Puts a copied file on the clipboard; the system clipboard unless set.
    void SetFileDropWriter(FileDropWriter writer) { m_writeFileDrop = std::move(writer); }

    // "录屏_yyyyMMdd_HHmmss" and the format's extension.
    static QString SuggestedName(Core::RecordFormat format, const QDateTime& localTime);
    QString SuggestedName(Core::RecordFormat format) const;
    // The recordings folder, made when missing.
    static QString DefaultSaveDir();
    // "clipboard" under the recording temp root, made when missing.
    static QString ClipboardDir();
    // The path itself while it names nothing, else "_1", "_2" ... before the
    // extension: two previews saving in the same second keep both files.
    static QString FreePath(const QString& path);
    static QString EncodingLabel(Core::RecordFormat format);
    // "转换失败：" and the message, cut at 120 characters.
    static QString FailureText(const QString& message);
    // p x 100 rounded, halves to even, and "%".
    static QString PercentText(double fraction);

    QCoro::Task<> QuickSaveAsync();
    QCoro::Task<> CopyAsync();
    QCoro::Task<> SaveAsAsync();
    QCoro::Task<> SaveCoreAsync(QString target, bool copyToClipboard);

signals:
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildToolbar();
    QWidget* BuildExportGroup();
    QWidget* BuildActionGroup();
    QWidget* BuildEncRow();
    void ApplyCustomToolbar();
    void ApplyPlateFrame();
    void MoveToPhysical(QPoint position);
    QSizeF MeasureToolbar() const;
    QCoro::Task<> OnOpenedAsync();
    void RevealAfterFrame();
    void RevealNow();
    void OnCloseClick();
    void ReleasePlayer();
    void TogglePlayback();
    void OnEncMinimizeClick();

    void BuildFormatMenu();
    void UpdateFormatMenu();
    void ReadExportChoices();
    void OnFormatItemClick(Controls::MenuEntry* item);
    void UpdateFormatUi();
    void PersistFormat(Core::RecordFormat format);
    void PersistBurn(bool on);
    bool BurnChecked() const;
    void EnterEncodingMode(const QString& label);
    void OnProgress(double fraction);
    void ShowEncodingFailure(const QString& message);
    void OnEncRetryClick();
    void OnEncMp4Click();
    void ExitEncodingModeSilently();
    void ExitEncodingMode();
    void OnSaved(const QString& path, bool copyToClipboard);
    QCoro::Task<bool> ConfirmReplaceAsync(QString path);
    QCoro::Task<QString> PickSavePathAsync();

    bool m_windowsEngine = false;
    Core::RecordFormat m_format = Core::RecordFormat::Mp4;
    double m_durationSec = 0;
    QString m_lastTarget;
    std::unique_ptr<std::stop_source> m_exportCancel;
    std::unique_ptr<QMenu> m_formatMenu;
    QList<Controls::MenuEntry*> m_formatItems;
    Controls::TextBlock* m_txtFormat = nullptr;
    Controls::TextBlock* m_txtFmtGifSub = nullptr;
    Controls::StyledCheckBox* m_chkBurn = nullptr;
    Controls::TextBlock* m_txtEncLabel = nullptr;
    Controls::TextBlock* m_txtEncPct = nullptr;
    Controls::TextBlock* m_txtEncErr = nullptr;
    QWidget* m_encTrack = nullptr;
    QWidget* m_encFill = nullptr;
    QWidget* m_encFailRow = nullptr;
    Clock m_clock;
    FileDropWriter m_writeFileDrop;
    std::shared_ptr<Services::IRecordOverlay> m_overlay;
    std::function<void()> m_revealGate;
    std::function<void(bool)> m_setMaskVisible;
    QString m_masterPath;
    QString m_sessionDir;
    QString m_presetId;
    double m_fallbackDuration = 0.1;
    double m_scale = 1.0;
    double m_plateRadius = DefaultPlateRadius;
    double m_plateWidth = 0;
    double m_plateHeight = 0;
    double m_contentWidth = 0;
    double m_windowWidth = 0;
    double m_windowHeight = 0;
    QRect m_workArea;
    QPoint m_physicalPos;
    QElapsedTimer m_shown;

    bool m_setUp = false;
    bool m_opened = false;
    bool m_noPlayback = false;
    bool m_closed = false;
    bool m_saved = false;
    bool m_encoding = false;
    bool m_minimisedToTaskbar = false;
    bool m_revealRequested = false;
    bool m_revealed = false;

    Controls::ContinuousBorder* m_plate = nullptr;
    Controls::ContinuousBorder* m_plateInner = nullptr;
    QWidget* m_videoArea = nullptr;
    QWidget* m_playerHost = nullptr;
    QWidget* m_frameOverlay = nullptr;
    QWidget* m_unavailable = nullptr;
    Controls::TextBlock* m_txtUnavailable = nullptr;
    Controls::ContinuousBorder* m_toolbarOuter = nullptr;
    QWidget* m_row = nullptr;
    QWidget* m_exportGroup = nullptr;
    QWidget* m_sepActions = nullptr;
    QWidget* m_actionGroup = nullptr;
    QWidget* m_encRow = nullptr;
    Controls::StyledButton* m_btnClose = nullptr;
    std::unique_ptr<PreviewPlaybackControls> m_playback;
    Controls::ToolbarLayoutView* m_layoutView = nullptr;
    QList<QWidget*> m_toolbarItems;
    QHash<QWidget*, QString> m_controlIds;
    std::unique_ptr<Core::FfmpegPlayerSurface> m_player;
    Controls::SystemMoveGesture m_move;
};

} // namespace Ostrane::Windows
