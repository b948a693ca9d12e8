#include "windows/cloudsync/CloudVersionLine.h"

namespace Ostrane::Windows {

QString CloudVersionLine::BadgeText(Badge badge)
{
    switch (badge) {
    case Badge::Local:
        return QStringLiteral("本机");
    case Badge::Head:
        return QStringLiteral("当前云端");
    case Badge::None:
        break;
    }
    return {};
}

bool CloudVersionLine::IsSame(const QString& cell)
{
    return cell == u"一致" || cell == u"基准";
}

QStringList CloudVersionLine::Texts() const
{
    QStringList texts{Time};
    if (Mark != Badge::None)
        texts.append(BadgeText(Mark));
    texts.append(Device);
    for (const QString& cell : Cells)
        texts.append(cell);
    return texts;
}

} // namespace Ostrane::Windows
