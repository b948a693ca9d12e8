#pragma once

#include "windows/recording/RecordControlBarPlacement.h"

#include <QHash>
#include <QList>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

namespace Ostrane::Controls {
class AnnotationToolButton;
class AnnotationToolbar;
class ContinuousBorder;
class StyledButton;
class StyledCheckBox;
class StyledPath;
class TextBlock;
class ToolbarLayoutView;
class ToolPopup;
class TopLevelPressHook;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class RecordDot;

// The small floating toolbar of a running recording: elapsed time with a
// blinking dot, the key/mouse effect switches, the annotation tools with
// undo and clear, pause or resume, restart and finish. A window of its own
// so that it stays out of the recorded region (RecordControlBarPlacement);
// it never takes the keyboard focus. It decides nothing: its clicks become
// signals, and its owner drives its state. UI thread only.
class RecordControlBarWindow final : public QWidget
{
    Q_OBJECT

public:
    static const QString WaitingTip;
    static const QString OverRegionTip;

    explicit RecordControlBarWindow(RecordControlBarPlacement placement = RecordControlBarPlacement());
    ~RecordControlBarWindow() override;

    // "mm:ss" below an hour, else "h:mm:ss" with the hours unpadded.
    static QString FormatElapsed(std::chrono::milliseconds elapsed);

    void SetPaused(bool paused);
    void SetElapsed(std::chrono::milliseconds elapsed);
    void SetWaiting(bool waiting);
    void SetFinishing();
    void SetFxInitial(bool keycapOn, bool rippleOn);
    void SetAnnotationTool(const std::optional<QString>& key);
    void SetCanUndo(bool canUndo);

    // The recorded region and the virtual screen in physical pixels, and
    // the pixels per device-independent pixel.
    void SetRegion(const QRect& selection, const QRect& virtualScreen, double scale);
    void Repin();
    // Placed, then shown without activation once its first frame is drawn,
    // and placed again.
    void Present();

    bool IsPaused() const { return m_isPaused; }
    bool IsWaiting() const { return m_isWaiting; }
    bool IsFinishing() const { return m_isFinishing; }
    bool IsOverRegion() const { return m_overRegion; }
    std::optional<QString> CurrentTool() const { return m_currentTool; }
    const RecordControlBarPlacement& Placement() const { return m_placement; }
    Controls::ToolbarLayoutView* LayoutView() const { return m_layoutView; }
    Controls::AnnotationToolbar* AnnotationOptions() const { return m_annoOptions; }
    // Built when first opened or asked for: the bar opens without it.
    Controls::ToolPopup* FxPopup();
    QList<Controls::AnnotationToolButton*> ToolButtons() const { return m_toolButtons; }
    // The options panel's left offset and the arrow's offset within it.
    int OptionsLeft() const { return m_optionsLeft; }
    int ArrowOffset() const { return m_arrowOffset; }
    QTimer* BlinkTimer() const { return m_blinkTimer; }
    QTimer* DockPollTimer() const { return m_dockPollTimer; }
    QTimer* RevealTimer() const { return m_revealTimer; }

signals:
    void PauseToggleRequested();
    void CompleteRequested();
    void RestartRequested();
    void FxChanged(bool keycapOn, bool rippleOn);
    void AnnotationToolRequested(const QString& key);
    void AnnotationUndoRequested();
    void AnnotationClearRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildTree();
    QWidget* BuildNormalRow();
    QWidget* BuildOptionsHost();
    void BuildFxPopup();
    void CloseFxPopup();
    bool IsFxPopupOpen() const;
    Controls::StyledButton* RunButton(const QString& name, const QStringList& classes, QWidget* content);
    Controls::AnnotationToolButton* ToolButton(const QString& key, const QString& toolTip);
    void ApplyShortcutHints();
    void UpdatePauseButtons();
    void UpdateStitchArrow();
    void UpdateUndoEnabled();
    void OnFxToggled();
    void OnOptionsToolRequested(const QString& key);
    void OnCustomColorRequested();
    void ApplyPlacementState(bool overRegion);
    void ApplyDecision(const RecordControlBarPlacement::Decision& decision);
    void MoveToPhysical(const QPoint& physical);
    void StopDockTimers();
    void PollDock();
    void OnRevealTick();
    RecordControlBarPlacement::Measure MeasureBar();
    void UpdateShapeMask();
    QList<Controls::StyledButton*> RunButtons() const;

    RecordControlBarPlacement m_placement;

    RecordDot* m_barDot = nullptr;
    Controls::TextBlock* m_txtBarTime = nullptr;
    Controls::ContinuousBorder* m_barPlate = nullptr;
    QWidget* m_normalRow = nullptr;
    QWidget* m_fxCell = nullptr;
    Controls::StyledButton* m_btnFx = nullptr;
    Controls::ContinuousBorder* m_fxPanel = nullptr;
    std::unique_ptr<Controls::ToolPopup> m_fxPopup;
    Controls::StyledCheckBox* m_chkKeycap = nullptr;
    Controls::StyledCheckBox* m_chkRipple = nullptr;
    // The boxes' choices; the popup's boxes start with them when it is built.
    bool m_fxKeycap = false;
    bool m_fxRipple = false;
    Controls::AnnotationToolButton* m_btnAnnoUndo = nullptr;
    Controls::StyledButton* m_btnPause = nullptr;
    Controls::StyledButton* m_btnResume = nullptr;
    Controls::StyledButton* m_btnRestart = nullptr;
    Controls::StyledButton* m_btnComplete = nullptr;
    QWidget* m_optionsHost = nullptr;
    Controls::AnnotationToolbar* m_annoOptions = nullptr;
    Controls::StyledPath* m_optionsArrow = nullptr;
    Controls::ToolbarLayoutView* m_layoutView = nullptr;
    Controls::TopLevelPressHook* m_dismissHook = nullptr;
    QTimer* m_blinkTimer = nullptr;
    QTimer* m_dockPollTimer = nullptr;
    QTimer* m_revealTimer = nullptr;

    bool m_isPaused = false;
    bool m_isWaiting = false;
    bool m_isFinishing = false;
    bool m_canUndo = false;
    bool m_suppressFxEvents = false;
    bool m_overRegion = false;
    bool m_nativeStyled = false;
    // Whether the last measure of the bar held the options.
    bool m_measuredWithOptions = false;
    std::optional<QString> m_currentTool;
    QHash<Controls::StyledButton*, QString> m_savedTips;
    QList<Controls::AnnotationToolButton*> m_toolButtons;
    QStringList m_toolTips;
    qsizetype m_lastElapsedLength = 5;
    int m_optionsLeft = 0;
    int m_arrowOffset = 0;
    // The bounding shape last given to the native window.
    WId m_shapedWindow = 0;
    QRegion m_appliedShape;
};

} // namespace Ostrane::Windows
