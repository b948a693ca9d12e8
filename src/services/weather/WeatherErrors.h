#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Services {

// The failures of the weather service and its cache. Each type has a short
// name of its own that log lines carry, so a log reads the same whatever
// the compiler calls the type.
class WeatherError : public std::runtime_error
{
public:
    explicit WeatherError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}

    virtual QString ShortName() const = 0;
    QString Message() const { return QString::fromUtf8(what()); }
};

// Data that is not the JSON the service or the cache is meant to hold.
class WeatherJsonError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherJsonError"); }
};

// A required member that is absent.
class WeatherKeyNotFoundError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherKeyNotFoundError"); }
};

// A number or time text in the wrong form.
class WeatherFormatError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherFormatError"); }
};

// A member of another JSON kind than the reader takes.
class WeatherKindError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherKindError"); }
};

// A JSON null where a time text is expected.
class WeatherNullError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherNullError"); }
};

// The file system failed.
class WeatherIoError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherIoError"); }
};

// The file system refused access.
class WeatherAccessDeniedError final : public WeatherError
{
public:
    using WeatherError::WeatherError;
    QString ShortName() const override { return QStringLiteral("WeatherAccessDeniedError"); }
};

} // namespace Ostrane::Services
