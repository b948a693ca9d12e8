#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;
class QWindow;

namespace Ostrane::Windows {

// Gives a top-level window's backing store back while nothing paints it: a
// large window's store is a whole frame of pixels that only an expose reads
// again. After the idle span the store shrinks to nothing; the next paint or
// expose draws the whole window into a fresh one. A window in the middle of
// a change says no, and is asked again after the next idle span. UI thread
// only.
class IdleBackingStoreRelease final : public QObject
{
public:
    static constexpr std::chrono::milliseconds DefaultIdleSpan{3000};

    // Parented to window; mayRelease: the window is settled now.
    IdleBackingStoreRelease(QWidget& window, std::function<bool()> mayRelease,
                            std::chrono::milliseconds idleSpan = DefaultIdleSpan);

    bool IsReleased() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();
    void WatchNativeWindow();

    QWidget& m_window;
    std::function<bool()> m_mayRelease;
    QPointer<QWindow> m_native;
    QTimer m_idle;
};

} // namespace Ostrane::Windows
