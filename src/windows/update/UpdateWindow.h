#pragma once

#include "controls/SystemMoveGesture.h"
#include "core/update/UpdateInfo.h"
#include "core/update/UpdateService.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>

class QProgressBar;

namespace Ostrane::Controls {
class SelectableMarkdownTextBlock;
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The small window that tells whether a newer release exists, shows its
// notes, downloads it and restarts into it. UI thread.
class UpdateWindow : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        Checking,
        Available,
        NoUpdate,
        Downloading,
        Error,
    };

    // What the window takes from the application; an empty member keeps the
    // default (Qt timers, a monotonic clock, this process's executable, the
    // private temp folder, a detached start, QCoreApplication::exit).
    struct Environment
    {
        std::function<void(int ms, QObject* context, std::function<void()> done)> Delay;
        // Milliseconds of a monotonic clock.
        std::function<qint64()> NowMs;
        std::function<QString()> ExecutablePath;
        std::function<QString()> TempFolder;
        // Sets the exiting flag and saves the open stickers.
        std::function<void()> PrepareExit;
        Core::UpdateService::Starter Start;
        std::function<void()> Exit;
    };

    static constexpr int WindowWidth = 480;
    static constexpr int RestartDelayMs = 300;
    static inline const QString TempPrefix = QStringLiteral("tamrix_update_website_");

    // The application's hooks, used where a window's own environment has none.
    static void SetApplicationHooks(Environment hooks);

    explicit UpdateWindow(bool silent = false, std::optional<Core::UpdateInfo> info = std::nullopt,
                          Environment environment = {});
    ~UpdateWindow() override;

    // Shows the window with the release, or checks first: a silent window
    // shows only when a newer release is found and closes unseen otherwise.
    void Start();

    State CurrentState() const { return m_state; }
    bool Silent() const { return m_silent; }
    const std::optional<Core::UpdateInfo>& Info() const { return m_info; }
    // The temporary download while one runs.
    QString TempPath() const { return m_tempPath; }
    bool Downloading() const { return m_cancel.has_value(); }

    QCoro::Task<void> CheckAsync();
    QCoro::Task<void> OnUpdateClick();
    void OnCancelClick();
    // Swaps in the downloaded executable, starts it and ends the program;
    // on failure the error state, and the program stays.
    void RestartAndApplyUpdate();
    void UpdateThemeIcons();
    // The progress text of one report.
    void ShowProgress(qint64 done, qint64 total, qint64 elapsedMs);

    Controls::TextBlock* TxtCurrentVersion = nullptr;
    QWidget* PanelChecking = nullptr;
    QWidget* PanelAvailable = nullptr;
    QWidget* PanelNoUpdate = nullptr;
    QWidget* PanelDownloading = nullptr;
    QWidget* PanelError = nullptr;
    Controls::TextBlock* TxtNewVersion = nullptr;
    Controls::TextBlock* TxtUpdateDate = nullptr;
    Controls::SelectableMarkdownTextBlock* TxtChangelog = nullptr;
    Controls::TextBlock* TxtNoUpdateHint = nullptr;
    Controls::TextBlock* TxtDownloadStatus = nullptr;
    QProgressBar* PbDownload = nullptr;
    Controls::TextBlock* TxtDownloadDetail = nullptr;
    Controls::TextBlock* TxtError = nullptr;
    Controls::StyledButton* BtnCancel = nullptr;
    Controls::StyledButton* BtnRetry = nullptr;
    Controls::StyledButton* BtnLater = nullptr;
    Controls::StyledButton* BtnUpdate = nullptr;
    Controls::StyledButton* BtnClose = nullptr;

signals:
    // A silent window that found nothing to show.
    void ClosedUnseen();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildTitleBar();
    void HideAllPanels();
    void ShowChecking();
    void ShowAvailable();
    void ShowNoUpdate();
    void ShowDownloading();
    void ShowError(const QString& message);
    void CloseUnseen();

    Environment m_environment;
    std::optional<Core::UpdateInfo> m_info;
    std::optional<std::stop_source> m_cancel;
    QString m_newExecutablePath;
    QString m_tempPath;
    bool m_silent = false;
    State m_state = State::Checking;
    QPointer<QWidget> m_titleBar;
    Controls::SystemMoveGesture m_titleMove;
};

} // namespace Ostrane::Windows
