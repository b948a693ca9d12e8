#pragma once

#include "controls/ContinuousBorder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace Ostrane::Core {
class FfmpegPlayerSurface;
}

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The strip that takes the pointer for seeking; its gestures go to the
// controls. A lost grab (the window lost the pointer or the focus) ends a
// drag without a seek.
class PreviewSeekTrack final : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewSeekTrack(QWidget* parent = nullptr);

    QWidget* Fill() const { return m_fill; }
    QWidget* Thumb() const { return m_thumb; }

signals:
    void Pressed(double x);
    void Moved(double x);
    void Released(double x);
    void CaptureLost();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Controls::ContinuousBorder* m_line = nullptr;
    Controls::ContinuousBorder* m_fill = nullptr;
    Controls::ContinuousBorder* m_thumb = nullptr;
    bool m_pressed = false;
};

// The preview's play group: play/pause, position, seek bar and duration,
// kept in step with the player by a 200 ms poll. A drag on the bar shows
// the time under the pointer and seeks only on release. UI thread.
class PreviewPlaybackControls final : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollMs = 200;

    struct Host
    {
        std::function<Core::FfmpegPlayerSurface*()> Player;
        std::function<bool()> Closed;
        std::function<bool()> Unavailable;
        std::function<bool()> Encoding;
    };

    PreviewPlaybackControls(Host host, QObject* parent = nullptr);
    ~PreviewPlaybackControls() override;

    // "PlayGroup" with its separator as the last child; owned by whoever
    // lays it out.
    QWidget* Group() const { return m_group; }
    QWidget* Separator() const { return m_separator; }
    Controls::StyledButton* PlayButton() const { return m_btnPlay; }
    QWidget* PlayIcon() const { return m_icoPlay; }
    QWidget* PauseIcon() const { return m_icoPause; }
    Controls::TextBlock* PositionText() const { return m_txtPos; }
    Controls::TextBlock* DurationText() const { return m_txtDur; }
    PreviewSeekTrack* SeekTrack() const { return m_track; }
    QTimer* PollTimer() const { return m_poll.get(); }
    bool IsSeekDragging() const { return m_dragging; }

    // The recorder's duration, used where the player knows none.
    void SetFallbackDuration(double seconds) { m_fallback = seconds; }
    void StartPolling();
    void StopPolling();

    void OnPlayPauseClick();
    void PollTick();
    static QString FormatClock(double seconds);

private:
    void OnSeekPressed(double x);
    void OnSeekMoved(double x);
    void OnSeekReleased(double x);
    void OnSeekCaptureLost();
    void UpdateSeekPreview(double x);
    void CommitSeek();
    void DrawSeek(double fraction);
    double DurationSec() const;
    bool Usable() const;

    Host m_host;
    QWidget* m_group = nullptr;
    QWidget* m_separator = nullptr;
    Controls::StyledButton* m_btnPlay = nullptr;
    QWidget* m_icoPlay = nullptr;
    QWidget* m_icoPause = nullptr;
    Controls::TextBlock* m_txtPos = nullptr;
    Controls::TextBlock* m_txtDur = nullptr;
    PreviewSeekTrack* m_track = nullptr;
    std::unique_ptr<QTimer> m_poll;
    double m_fallback = 0.1;
    double m_previewFraction = 0;
    bool m_dragging = false;
};

} // namespace Ostrane::Windows
