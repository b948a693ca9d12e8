#pragma once

#include <QString>
#include <QUuid>

namespace Ostrane::Services {

// How the editing classes write values into their diagnostic lines.
class AnnotationLogText
{
public:
    AnnotationLogText() = delete;

    // 32 hexadecimal digits, no separators.
    static QString Id(const QUuid& id) { return id.toString(QUuid::Id128); }
    // The shortest form ("80", "1.1").
    static QString Number(double value) { return QString::number(value); }
    // A fixed number of decimals ("1.10").
    static QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }
};

} // namespace Ostrane::Services
