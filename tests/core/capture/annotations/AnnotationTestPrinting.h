#pragma once

#include "core/capture/annotations/FloatRect.h"

#include <QTest>

// Readable QCOMPARE failures for the float geometry types.
namespace Ostrane::Core::Capture::Annotations {

inline char* toString(const FloatPoint& p)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y));
}

inline char* toString(const FloatRect& r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3 x %4)").arg(r.X).arg(r.Y).arg(r.Width).arg(r.Height));
}

} // namespace Ostrane::Core::Capture::Annotations
