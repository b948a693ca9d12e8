#include "controls/GridLength.h"

#include <stdexcept>

namespace Ostrane::Controls {

QList<GridLength> GridLength::ParseList(const QString& text)
{
    QList<GridLength> lengths;
    if (text.trimmed().isEmpty())
        return lengths;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        if (part.compare(QStringLiteral("Auto"), Qt::CaseInsensitive) == 0) {
            lengths.append(Auto());
            continue;
        }
        bool ok = false;
        if (part.endsWith(QLatin1Char('*'))) {
            const QString shares = part.chopped(1);
            const double value = shares.isEmpty() ? 1.0 : shares.toDouble(&ok);
            if (!shares.isEmpty() && (!ok || value < 0))
                throw std::invalid_argument("bad star length");
            lengths.append(Star(value));
            continue;
        }
        const double value = part.toDouble(&ok);
        if (!ok || value < 0)
            throw std::invalid_argument("bad grid length");
        lengths.append(Pixels(value));
    }
    return lengths;
}

} // namespace Ostrane::Controls
