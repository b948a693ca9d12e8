#include "core/capture/selection/CaptureRectHistoryStore.h"

#include "core/settings/AppSettings.h"

#include <stdexcept>

namespace Ostrane::Core::Capture {

CaptureRectHistoryStore CaptureRectHistoryStore::OfCurrentSettings()
{
    return {[] { return AppSettings::Current()->CaptureRectHistory; },
            [](const QString& text) {
                const std::shared_ptr<AppSettings> settings = AppSettings::Current();
                settings->CaptureRectHistory = text;
                if (!settings->Save())
                    throw std::runtime_error("设置文件保存失败");
            }};
}

} // namespace Ostrane::Core::Capture
