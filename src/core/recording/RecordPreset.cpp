#include "core/recording/RecordPreset.h"

#include "base/util/Numeric.h"
#include "core/recording/RecordPresets.h"

#include <QLocale>

#include <cmath>

namespace Ostrane::Core {

QualityProfile RecordPreset::ToProfile() const
{
    const RecordPreset preset = RecordPresets::Normalize(*this);
    const int k = preset.BitrateKbps;
    QualityProfile profile;
    profile.RateArgs = QStringLiteral("-b:v ") + QString::number(k) + QStringLiteral("k -maxrate ") +
                       QString::number(k * 5 / 4) + QStringLiteral("k -bufsize ") + QString::number(k * 2) + u'k';
    profile.ApproxVideoBitsPerSec = qint64(k) * 1000;
    profile.Fps = preset.Fps;
    profile.MaxHeight = preset.MaxHeight;
    return profile;
}

QString RecordPreset::Summary() const
{
    const RecordPreset preset = RecordPresets::Normalize(*this);
    const QString height = preset.MaxHeight > 0 ? QStringLiteral("最高 ") + QString::number(preset.MaxHeight) + u'P'
                                                : QStringLiteral("原生分辨率");
    return QString::number(preset.Fps) + QStringLiteral(" FPS · ") + height + QStringLiteral(" · 码率 ") +
           FormatMbps(preset.BitrateKbps);
}

QString RecordPreset::FormatMbps(int kbps)
{
    const double mbps = kbps / 1000.0;
    const double whole = RoundHalfEven(mbps);
    QString text;
    if (std::abs(mbps - whole) < 0.001) {
        text = QLocale::c().toString(whole, 'f', 0);
    } else {
        text = QLocale::c().toString(mbps, 'f', 1);
        if (text.endsWith(QLatin1String(".0")))
            text.chop(2);
    }
    return text + QStringLiteral(" Mbps");
}

} // namespace Ostrane::Core
