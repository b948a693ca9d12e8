#pragma once

#include <QFont>
#include <QStringList>

namespace Ostrane::Windows {

// The font family list and size the AI windows share.
inline QFont AiWindowFont(QFont base)
{
    base.setFamilies({QStringLiteral("-apple-system"), QStringLiteral("BlinkMacSystemFont"), QStringLiteral("Segoe UI"),
                      QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Roboto"), QStringLiteral("sans-serif")});
    base.setPixelSize(14);
    return base;
}

} // namespace Ostrane::Windows
