#include "core/cloudsync/CloudRequestTimeoutException.h"

namespace Ostrane::Core::CloudSync {

CloudRequestTimeoutException::CloudRequestTimeoutException(const QString& operation, std::chrono::milliseconds limit)
    : Platform::TimeoutError(MessageFor(operation, limit))
{}

QString CloudRequestTimeoutException::MessageFor(const QString& operation, std::chrono::milliseconds limit)
{
    // QString::number writes the C locale's digits, without group separators.
    QString seconds = QString::number(double(limit.count()) / 1000.0, 'f', 3);
    while (seconds.endsWith(u'0'))
        seconds.chop(1);
    if (seconds.endsWith(u'.'))
        seconds.chop(1);
    return operation + QStringLiteral("请求超时（") + seconds + QStringLiteral(" 秒）。");
}

} // namespace Ostrane::Core::CloudSync
