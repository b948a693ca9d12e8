#pragma once

#include "services/weather/WeatherErrors.h"

#include <chrono>

namespace Ostrane::Services {

// The weather service asked us to wait (HTTP 429): how long before the next
// request.
class WeatherRequestException : public WeatherError
{
public:
    WeatherRequestException(const QString& message, std::chrono::milliseconds retryAfter)
        : WeatherError(message)
        , m_retryAfter(retryAfter)
    {}

    QString ShortName() const override { return QStringLiteral("WeatherRequestException"); }
    std::chrono::milliseconds RetryAfter() const { return m_retryAfter; }

private:
    std::chrono::milliseconds m_retryAfter;
};

} // namespace Ostrane::Services
