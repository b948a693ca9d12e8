#include "core/recording/IRecordingSession.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core {

void IRecordingSession::Raise(const std::function<void()>& emitter)
{
    try {
        emitter();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("RecordingSession: 事件处理异常"), error);
    } catch (...) {
        AppLogger::Warn(QStringLiteral("RecordingSession: 事件处理异常"));
    }
}

} // namespace Ostrane::Core
