#pragma once

#include "longscroll/LongScrollControlBar.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
class StyledPath;
class TextBlock;
class ToolbarLayoutView;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The bar beside a running long-scroll capture: status, metrics and hint
// lines, then the tools in the user's layout (axis, auto-scroll with its
// interval and direction, the trim handle, the five completion buttons).
// Every gesture becomes one of the run's events; the bar decides nothing.
class LongScrollControlWindow final : public QWidget, public LongScroll::LongScrollControlBar
{
    Q_OBJECT

public:
    // Room for the shadow around the bar, device-independent.
    static constexpr QMargins ShadowMargin{14, 14, 14, 20};
    static constexpr int TipShowDelayMs = 350;
    static constexpr int TipReshowWindowMs = 250;

    LongScrollControlWindow();
    ~LongScrollControlWindow() override;

    void SetEvents(Events events) override;
    void SetDarkTheme(bool dark) override;
    void ConfigureAxis(LongScroll::ScrollAxis axis) override;
    void ConfigureCompletionShortcuts(const QString& cancelKey, const QString& finishKey) override;
    void SetRegionInfo(const QRect& region) override;
    void SetStatus(const QString& text) override;
    QString Status() const override;
    void UpdateMetrics(int alongLength) override;
    void SetState(const QString& status, const QString& metrics, const std::optional<QString>& hint, bool highlight,
                  bool showHint) override;
    void SetMetrics(const QString& text) override;
    void SetAutoScrollEnabled(bool running) override;
    int AutoScrollDirection() const override { return m_autoScrollDirection; }
    void SetAutoScrollDirection(int direction) override;
    void UpdateAutoScrollDirectionIcon() override;
    void SetAutoScrollIntervalMs(int intervalMs) override;
    void RequestCancel() override;
    void RequestFinish() override;
    void ShowBeside(const QRect& region) override;
    double DesktopScaling() const override;
    QSize LaidOutSize() const override;
    void PlaceAt(const QRect& physical) override;
    bool IsPointerOver() const override;
    void SetParked(bool parked) override;
    void SetTopmostEnforced(bool enforced) override;
    void BringToTop() override;
    bool IsVisible() const override;
    Platform::NativeHandle NativeWindowId() const override;
    void Close() override;
    QCoro::Task<std::optional<QString>> PickSaveAsPathAsync() override;

    void setVisible(bool visible) override;

    Controls::ToolbarLayoutView& LayoutView() const { return *m_layoutView; }
    // The tip that shows or waits, empty when none; and its source.
    QString CurrentTip() const;
    QWidget* TipSource() const { return m_tipSource; }
    bool IsTipOpen() const;
    bool IsTipAbove() const { return m_tipAbove; }
    // Milliseconds of a monotonic clock for the tips; tests replace it.
    static void SetTipClock(std::function<qint64()> clock);
    // The pointer left the trim handle's grab without a release.
    void EndManualOffsetWithoutPointer();

    // The dialog's values, and the dialog itself: tests replace it.
    static const QString SaveAsTitle;
    static QString SuggestedSaveAsName();
    static QString SaveAsFilters();
    using SaveFileDialog =
        std::function<QString(QWidget* owner, const QString& title, const QString& suggested, const QString& filters)>;
    static void SetSaveFileDialog(SaveFileDialog dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    Controls::StyledButton* ToolButton(const char* name, const QString& styleClass, QWidget* content);
    void BuildTools(QWidget* row);
    void Raise(const std::function<void()>& handler);
    void SetTip(QWidget* source, const QString& tip);
    void BuildTipPopup();

    void OnTipSourceEntered(QWidget* source);
    void ShowTip();
    void HideTip();

    bool OnManualOffsetEvent(QEvent* event);
    void EndManualOffset(bool withPointer);
    int AlongOf(const QPoint& point) const;
    // Lays out the bar and sizes the window to it.
    void LayOut();
    void UpdateShapeMask();
    void ResyncPosition();

    Events m_events;
    Controls::ContinuousBorder* m_surface = nullptr;
    Controls::TextBlock* m_status = nullptr;
    Controls::TextBlock* m_metrics = nullptr;
    Controls::TextBlock* m_hint = nullptr;
    Controls::StyledButton* m_toggleAxis = nullptr;
    Controls::StyledPath* m_toggleAxisIcon = nullptr;
    Controls::StyledButton* m_autoScroll = nullptr;
    Controls::TextBlock* m_autoScrollText = nullptr;
    Controls::StyledPath* m_directionIcon = nullptr;
    QWidget* m_freqBox = nullptr;
    Controls::TextBlock* m_freqText = nullptr;
    QWidget* m_directionBox = nullptr;
    Controls::StyledPath* m_directionChipIcon = nullptr;
    Controls::ContinuousBorder* m_manualOffset = nullptr;
    Controls::StyledPath* m_manualOffsetIcon = nullptr;
    Controls::StyledButton* m_sticker = nullptr;
    Controls::StyledButton* m_quickSave = nullptr;
    Controls::StyledButton* m_saveAs = nullptr;
    Controls::StyledButton* m_stop = nullptr;
    Controls::StyledButton* m_finish = nullptr;
    QList<QWidget*> m_tipSources;
    Controls::ToolbarLayoutView* m_layoutView = nullptr;

    LongScroll::ScrollAxis m_axis = LongScroll::ScrollAxis::Vertical;
    int m_regionWidth = 0;
    int m_regionHeight = 0;
    int m_regionTop = 0;
    int m_regionBottom = 0;
    int m_autoScrollDirection = 1;

    bool m_dragging = false;
    int m_pressAlong = 0;
    double m_dragScaling = 1.0;
    int m_pressAlongPhysical = 0;
    bool m_cursorAtPress = false;
    int m_lastOffset = 0;

    QPointer<QWidget> m_tipSource;
    qint64 m_lastTipHideMs = 0;
    QTimer* m_tipTimer = nullptr;
    QWidget* m_tipPopup = nullptr;
    Controls::TextBlock* m_tipHost = nullptr;
    bool m_tipAbove = false;

    bool m_dark = false;
    bool m_topmostEnforced = true;
    bool m_parked = false;
    bool m_closed = false;
    // The cut last given to the window, physical pixels; none since a hide.
    std::optional<QRect> m_shapedRect;
    double m_maskScaling = 0;
    // Where PlaceAt put the window, and how often a stale report was mended.
    std::optional<QPoint> m_placedAt;
    QPoint m_placedAtPhysical;
    int m_positionResyncs = 0;
};

// Makes the bar for the runs that CaptureSessionHost and the shell start.
class LongScrollControlWindowFactory final : public LongScroll::LongScrollControlWindowFactory
{
public:
    std::unique_ptr<LongScroll::LongScrollControlBar> CreateControlWindow() override;
};

} // namespace Ostrane::Windows
