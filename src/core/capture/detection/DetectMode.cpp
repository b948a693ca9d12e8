#include "core/capture/detection/DetectMode.h"

namespace Ostrane::Core::Capture {

DetectMode DetectModeExtensions::FromLegacyString(const QString& text)
{
    const QString value = text.trimmed();
    const auto is = [&](QStringView chinese, QStringView english) {
        return value == chinese || value.compare(english, Qt::CaseInsensitive) == 0;
    };
    if (is(u"不检测", u"None"))
        return DetectMode::None;
    if (is(u"检测元素", u"Element"))
        return DetectMode::Element;
    if (is(u"自动", u"Auto"))
        return DetectMode::Auto;
    return DetectMode::Window;
}

} // namespace Ostrane::Core::Capture
