#include "core/translation/BackgroundProfile.h"

namespace Ostrane::Core {

QString BackgroundKindName(BackgroundKind kind)
{
    switch (kind) {
    case BackgroundKind::Solid:
        return QStringLiteral("Solid");
    case BackgroundKind::Gradient:
        return QStringLiteral("Gradient");
    case BackgroundKind::Texture:
        return QStringLiteral("Texture");
    case BackgroundKind::Complex:
        break;
    }
    return QStringLiteral("Complex");
}

QString BackgroundProfile::Describe() const
{
    return QStringLiteral("类别=") + BackgroundKindName(Kind) + QStringLiteral(" 平坦=") + QString::number(Flatness) +
           QStringLiteral(" 平坦P95=") + QString::number(FlatnessP95) + QStringLiteral(" 斜面残差=") +
           QString::number(PlaneResidual) + u'/' + QString::number(PlaneResidualP95) + QStringLiteral(" 斜率=") +
           QString::number(PlaneSlope) + QStringLiteral(" 周期=") + QString::number(Period) + u'(' +
           QString::number(PeriodStrength) + QStringLiteral("%×") + QString::number(PeriodAmplitude) +
           QStringLiteral(") 环外墨=") + QString::number(RingInkPercent) + QStringLiteral("% 墨占比=") +
           QString::number(InkRatio, 'f', 2) + QStringLiteral(" 可信=") +
           (Trusted ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace Ostrane::Core
