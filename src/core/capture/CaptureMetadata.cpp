#include "core/capture/CaptureMetadata.h"

#include <QLocale>

#include <cmath>

namespace Ostrane::Core::Capture {
namespace {

// At most six fraction digits, trailing zeros and a bare point dropped.
QString FormatScale(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QLocale::c().toString(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString FormatTime(const QDateTime& time)
{
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace

CaptureMetadata::CaptureMetadata(int x, int y, int width, int height, double dpiScale, QDateTime capturedAtUtc)
    : m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
    , m_dpiScale(dpiScale)
    , m_capturedAtUtc(std::move(capturedAtUtc))
{}

QString CaptureMetadata::ToTextValue() const
{
    const QLocale c = QLocale::c();
    return QStringLiteral("v=1;x=") + c.toString(m_x) + QStringLiteral(";y=") + c.toString(m_y) +
           QStringLiteral(";w=") + c.toString(m_width) + QStringLiteral(";h=") + c.toString(m_height) +
           QStringLiteral(";dpi=") + FormatScale(m_dpiScale) + QStringLiteral(";ts=") + FormatTime(m_capturedAtUtc);
}

QString CaptureMetadata::ToString() const
{
    const QLocale c = QLocale::c();
    return QStringLiteral("CaptureMetadata { X = ") + c.toString(m_x) + QStringLiteral(", Y = ") + c.toString(m_y) +
           QStringLiteral(", Width = ") + c.toString(m_width) + QStringLiteral(", Height = ") + c.toString(m_height) +
           QStringLiteral(", DpiScale = ") + c.toString(m_dpiScale, 'g', QLocale::FloatingPointShortest) +
           QStringLiteral(", CapturedAtUtc = ") + m_capturedAtUtc.toString(Qt::ISODateWithMs) + QStringLiteral(" }");
}

bool operator==(const CaptureMetadata& left, const CaptureMetadata& right)
{
    const bool sameScale =
        left.m_dpiScale == right.m_dpiScale || (std::isnan(left.m_dpiScale) && std::isnan(right.m_dpiScale));
    return left.m_x == right.m_x && left.m_y == right.m_y && left.m_width == right.m_width &&
           left.m_height == right.m_height && sameScale &&
           left.m_capturedAtUtc.date() == right.m_capturedAtUtc.date() &&
           left.m_capturedAtUtc.time() == right.m_capturedAtUtc.time();
}

} // namespace Ostrane::Core::Capture
