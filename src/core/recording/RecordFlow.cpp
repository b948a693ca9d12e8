#include "core/recording/RecordFlow.h"

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"

#include <exception>

namespace Ostrane::Core {

void RecordFlow::RequestComplete()
{
    // Only a running flow has a step to complete.
}

QCoro::Task<RecordFlowOutcome> RecordFlow::WaitFinishAsync()
{
    co_return RecordFlowOutcome::Failed;
}

void RecordFlow::RememberFxChoice(bool keycapOn, bool rippleOn)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    try {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        if (settings->RecLastVisKeycap == keycapOn && settings->RecLastVisRipple == rippleOn)
            return;
        settings->RecLastVisKeycap = keycapOn;
        settings->RecLastVisRipple = rippleOn;
        if (!settings->Save())
            return; // Save has logged why
        AppLogger::Info(QStringLiteral("RecordFlow: 键鼠特效记为上次使用 键帽=") + flag(keycapOn) +
                        QStringLiteral(" 涟漪=") + flag(rippleOn));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("RecordFlow: 键鼠特效未能保存为上次使用"), error);
    }
}

} // namespace Ostrane::Core
