#include "core/ai/AiModelDropDownItem.h"

namespace Ostrane::Core {

AiModelDropDownItem AiModelDropDownItem::CreateHeader(const QString& text, const QString& configId)
{
    AiModelDropDownItem header;
    header.ConfigId = configId;
    header.ConfigName = text;
    header.DisplayText = text;
    header.Kind = AiModelDropDownItemKind::Header;
    return header;
}

QString AiModelDropDownItem::ToString() const
{
    switch (Kind) {
    case AiModelDropDownItemKind::Header:
        return QStringLiteral("-- ") + DisplayText + QStringLiteral(" --");
    case AiModelDropDownItemKind::Separator:
        return QStringLiteral("---");
    case AiModelDropDownItemKind::Model:
        break;
    }
    return DisplayText;
}

} // namespace Ostrane::Core
