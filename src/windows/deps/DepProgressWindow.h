#pragma once

#include "controls/SystemMoveGesture.h"
#include "core/deps/DepSnapshot.h"

#include <QWidget>

#include <chrono>
#include <functional>

namespace Ostrane::Controls {
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class DepProgressBar;

// The small progress card of one component while it is queued, downloading or
// unpacked: speed, time left, cancel, retry and a way to the settings.
class DepProgressWindow : public QWidget
{
    Q_OBJECT

public:
    // Calls the action once after the delay; the card uses it for its close
    // after success.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;
    using SettingsOpener = std::function<void()>;

    static constexpr std::chrono::milliseconds CloseAfterReady{1200};
    static constexpr int CardWidth = 340;

    // No scheduler: a one-shot UI timer.
    DepProgressWindow(QString componentId, SettingsOpener openSettings, Scheduler scheduler = {});

    const QString& ComponentId() const { return m_componentId; }
    // Closed, so deleted on the next pass of the loop.
    bool IsClosed() const { return m_closed; }

    // Shows the snapshot by its state; UI thread.
    void Render(const Core::DepSnapshot& snapshot);
    // The failed panel with this error.
    void ShowFailed(const QString& error);

    // "OCR 识别引擎", "智能抠图模型", "FFmpeg 录屏引擎", else "运行组件".
    static QString TitleOf(const QString& componentId);
    // "剩 59 秒", "剩 2 分".
    static QString EtaText(qint64 seconds);
    // The failure's few words for the title: without the "下载失败：" prefix,
    // up to a later "：", at most 20 characters then "…".
    static QString ShortReason(const QString& error);

    Controls::TextBlock* TxtTitle = nullptr;
    DepProgressBar* Pb = nullptr;
    Controls::TextBlock* TxtDetail = nullptr;
    Controls::TextBlock* TxtEta = nullptr;
    Controls::TextBlock* TxtFailTitle = nullptr;
    Controls::TextBlock* TxtFailWhy = nullptr;
    QWidget* PanelRunning = nullptr;
    QWidget* PanelFailed = nullptr;
    Controls::StyledButton* BtnClose = nullptr;
    Controls::StyledButton* BtnCancel = nullptr;
    Controls::StyledButton* BtnRetry = nullptr;
    Controls::StyledButton* BtnSettings = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildTitleBar();
    void ShowRunning(const Core::DepSnapshot& snapshot);
    void FitToContent();
    void ScheduleClose();
    void OnDepSignal(const QString& id);
    void RenderCurrent();
    void OnRetryClick();
    void OnSettingsClick();

    QString m_componentId;
    SettingsOpener m_openSettings;
    Scheduler m_scheduler;
    QWidget* m_titleBar = nullptr;
    QWidget* m_detailRow = nullptr;
    QWidget* m_body = nullptr;
    Controls::SystemMoveGesture m_move;
    bool m_wasActive = false;
    bool m_closeScheduled = false;
    bool m_closed = false;
};

} // namespace Ostrane::Windows
