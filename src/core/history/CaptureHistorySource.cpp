#include "core/history/CaptureHistorySource.h"

namespace Ostrane::Core {

QString CaptureHistorySourceName(CaptureHistorySource source)
{
    switch (source) {
    case CaptureHistorySource::Clipboard:
        return QStringLiteral("Clipboard");
    case CaptureHistorySource::Sticker:
        return QStringLiteral("Sticker");
    case CaptureHistorySource::LongScroll:
        return QStringLiteral("LongScroll");
    case CaptureHistorySource::Save:
        break;
    }
    return QStringLiteral("Save");
}

QString CaptureHistorySourceDisplayName(CaptureHistorySource source)
{
    switch (source) {
    case CaptureHistorySource::Clipboard:
        return QStringLiteral("截图");
    case CaptureHistorySource::Sticker:
        return QStringLiteral("贴图");
    case CaptureHistorySource::LongScroll:
        return QStringLiteral("长截图");
    case CaptureHistorySource::Save:
        break;
    }
    return QStringLiteral("保存");
}

CaptureHistorySource ParseCaptureHistorySource(QStringView text)
{
    // ASCII case only: Unicode folding would turn other words into these.
    const auto is = [text](QLatin1StringView name) {
        if (text.size() != name.size())
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            char16_t c = text.at(i).unicode();
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
            char n = name.at(i).toLatin1();
            if (n >= 'A' && n <= 'Z')
                n = static_cast<char>(n + 32);
            if (c != static_cast<char16_t>(n))
                return false;
        }
        return true;
    };
    if (is(QLatin1StringView("Clipboard")))
        return CaptureHistorySource::Clipboard;
    if (is(QLatin1StringView("Sticker")))
        return CaptureHistorySource::Sticker;
    if (is(QLatin1StringView("LongScroll")))
        return CaptureHistorySource::LongScroll;
    return CaptureHistorySource::Save;
}

} // namespace Ostrane::Core
