#pragma once

#include "controls/SystemMoveGesture.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QKeyEvent;
class QLayout;
class QMouseEvent;
class QScrollArea;
class QTimer;

namespace Ostrane::Controls {
class ContinuousBorder;
class PlainTextPane;
class StyledButton;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class AiModelDropDownList;
class AiModelDropDownScroller;
class AiPresetMentionPopup;

// The prompt card that asks for the question before the AI chat opens: a
// borderless card near the pointer with a wrapping prompt box ("@" offers
// the presets), the model menu and a send button. Enter sends, Escape or a
// click elsewhere cancels; the caller reads IsConfirmed and PromptText after
// Closed, and finds the chosen model in the settings. Used once; deletes
// itself when closed. UI thread only.
class AiPromptInputWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 528;
    static constexpr QMargins CardMargin{24, 18, 24, 34};
    static constexpr int PromptMinHeight = 54;
    static constexpr int PromptMaxHeight = 150;
    static constexpr int ShimmerMilliseconds = 750;
    static constexpr int TimerIntervalMilliseconds = 16;
    static constexpr double ShimmerStartX = -530;

    // Milliseconds of a monotonic clock, for the shimmer.
    using Clock = std::function<qint64()>;
    static Clock SystemUptime();

    explicit AiPromptInputWindow(const QString& initialPrompt = {}, Clock clock = SystemUptime());
    ~AiPromptInputWindow() override;

    bool IsConfirmed() const { return m_isConfirmed; }
    // Null unless confirmed.
    const QString& PromptText() const { return m_promptText; }
    bool IsClosing() const { return m_isClosing; }
    bool DeactivatedWhileMenuOpen() const { return m_deactivatedWhileMenuOpen; }
    const QString& SelectedModel() const { return m_selectedModel; }
    const QString& SelectedProvider() const { return m_selectedProvider; }

    void ConfirmAndClose();
    void CancelAndClose();

    void setVisible(bool visible) override;

    // Internal steps, reachable for tests.
    void PositionWindow();
    void InitModelList();
    void StartShimmerAnimation();
    void InsertNewlineInPromptInput();
    static bool IsInteractiveControl(const QWidget* source);

    AiPresetMentionPopup* MentionPopup() const { return m_mentionPopup; }
    AiModelDropDownList* ModelList() const { return m_modelList; }
    AiModelDropDownScroller* ModelScroller() const { return m_modelScroller; }
    // Null before the first shimmer and after closing.
    QTimer* ShimmerTimer() const { return m_shimmerTimer; }
    double ShimmerX() const { return m_shimmerX; }
    double ShimmerOpacity() const { return m_shimmerOpacity; }
    // The prompt box's scroller, 54 to 150 high.
    QScrollArea* PromptScroller() const { return m_promptScroller; }
    QWidget* DragArea() const { return m_dragArea; }

    // The named controls; absent when the layout holds none of that name.
    Controls::ContinuousBorder* RootCardBorder = nullptr;
    QWidget* ShimmerSweepOverlay = nullptr;
    Controls::PlainTextPane* TxtPromptInput = nullptr;
    QComboBox* CmbModelSelect = nullptr;
    Controls::StyledButton* BtnSendPrompt = nullptr;

signals:
    // Once, after the card's own clean-up; the results are final.
    void Closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void InitializeComponent();
    QLayout* BuildPromptBox();
    QWidget* BuildBottomBar();
    void FollowPromptHeight();
    // PositionWindow with the pointer's place as readCursor gives it.
    void PositionWindow(const std::function<bool(QPoint&)>& readCursor);
    // Without a compositor the transparent room around the card would show
    // black: the window is cut to the card.
    void UpdateWindowShape();
    void PostWindowIcon();

    void OnWindowOpened();
    void OnWindowClosed();
    void OnWindowActivated();
    void OnWindowDeactivated();
    void OnModelSelectDropDownOpened();
    void OnModelSelectDropDownClosed();
    bool OnGlobalKeyDown(QKeyEvent* event);
    bool OnPromptInputKeyDown(QKeyEvent* event);
    bool OnCardPointerPressed(QMouseEvent* event);
    void OnModelSelectionChanged();
    void OnSendPromptClick();
    void OnShimmerTick();
    void ScheduleScrollToSelectedModel();
    void ScrollToSelectedModel();
    void StopDropDownScrollTimer();

    Clock m_clock;
    bool m_isConfirmed = false;
    QString m_promptText;
    bool m_isClosing = false;
    bool m_deactivatedWhileMenuOpen = false;
    bool m_opened = false;
    // PositionWindow ran for the coming show, before the native window.
    bool m_placedBeforeShow = false;
    bool m_closed = false;
    // The window was cut through the platform (at a scale, where the
    // toolkit's mask would cut in steps), to be uncut the same way.
    bool m_platformCut = false;
    bool m_activationAttached = false;
    // The window icon is set once the opening sweep is over.
    bool m_iconPosted = false;
    // A press outside the card while its drop-down was open.
    bool m_pressedOutsideMenu = false;
    // The window manager moves the card and holds the keyboard meanwhile.
    bool m_movingBySystem = false;
    Controls::SystemMoveGesture m_move;
    QString m_selectedModel;
    QString m_selectedProvider;
    AiPresetMentionPopup* m_mentionPopup = nullptr;
    AiModelDropDownList* m_modelList = nullptr;
    AiModelDropDownScroller* m_modelScroller = nullptr;
    QScrollArea* m_promptScroller = nullptr;
    QWidget* m_dragArea = nullptr;
    QWidget* m_dropDownPopup = nullptr;
    QTimer* m_shimmerTimer = nullptr;
    qint64 m_shimmerStart = 0;
    double m_shimmerX = ShimmerStartX;
    double m_shimmerOpacity = 0;
};

} // namespace Ostrane::Windows
