#pragma once

#include "windows/saved/SavedNotificationContent.h"
#include "windows/saved/SavedNotificationCountdown.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;

namespace Ostrane::Controls {
class ContinuousBorder;
class WrappingTextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The small card telling that a file was saved and where. It shows near the
// bottom of the primary screen, closes itself after 3 s (the countdown
// pauses while the pointer is over it), and a left click shows the file in
// the file manager. Each caller makes a new one and shows it without an
// owner; it deletes itself when closed. UI thread only.
class SavedNotificationWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 620;

    explicit SavedNotificationWindow(const QString& savedPath, const std::optional<QString>& title = std::nullopt,
                                     SavedNotificationCountdown::Clock clock = {});

    const SavedNotificationContent& Content() const { return m_content; }
    const SavedNotificationCountdown& Countdown() const { return m_countdown; }
    const QTimer& AutoCloseTimer() const { return m_timer; }
    QWidget* Card() const;

    void OnOpened();
    void PositionAtBottomCenter();
    void StartAutoClose(std::chrono::milliseconds duration);
    void PauseAutoClose();
    void ResumeAutoClose();
    void OnAutoCloseTimerTick();
    void OpenSavedLocation();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void ApplyTextColors();
    void SyncTimer();

    SavedNotificationContent m_content;
    SavedNotificationCountdown m_countdown;
    QTimer m_timer;
    bool m_opened = false;
    bool m_closed = false;
    Controls::ContinuousBorder* m_card = nullptr;
    QLabel* m_title = nullptr;
    Controls::WrappingTextBlock* m_path = nullptr;
    QLabel* m_hint = nullptr;
};

} // namespace Ostrane::Windows
