#include "core/FontSubstitutions.h"

#include <QFont>
#include <QString>

namespace Ostrane::Core {

void InstallFontSubstitutions()
{
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const QString mono = QStringLiteral("DejaVu Sans Mono");
    for (const char16_t* family : {u"Microsoft YaHei UI", u"Microsoft YaHei", u"Segoe UI", u"Inter"})
        QFont::insertSubstitution(QString::fromUtf16(family), sans);
    QFont::insertSubstitution(QStringLiteral("Consolas"), mono);
}

} // namespace Ostrane::Core
