#pragma once

#include "core/recording/DegradeReason.h"
#include "core/recording/RecordEngines.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

namespace Ostrane::Core {

// One recording of a region by either engine. The signals may come from any
// thread; subscribers must not assume the UI thread.
class IRecordingSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool Start(QString& error) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void AutoPause() = 0;
    // Blocks until the master file is done; the result comes as Completed or Failed.
    virtual void Stop() = 0;
    // Ends at once without a file or an event and deletes the session folder.
    virtual void Abort() = 0;
    virtual void Dispose() = 0;

    virtual bool IsPaused() const = 0;
    virtual RecordEngine Engine() const = 0;
    virtual QString MasterMp4Path() const = 0;
    virtual QSize MasterSizePx() const = 0;

signals:
    void ProgressChanged(qint64 elapsedMs);
    void PauseStateChanged(bool paused);
    void Degraded(Ostrane::Core::DegradeReason reason, const QString& detail);
    void Completed(const QString& masterPath, double durationSec);
    void Failed(const QString& message);

protected:
    // Emits through emitter; a subscriber's exception is logged, never let
    // into the engine's thread.
    static void Raise(const std::function<void()>& emitter);
};

} // namespace Ostrane::Core
