#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Core::CloudSync {

// Configuration or cloud data that breaks its format; the message is the
// user's.
class CloudInvalidDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowInvalidData(const QString& message)
{
    throw CloudInvalidDataError(message.toStdString());
}

// A JSON member that is missing or of the wrong type.
class CloudJsonFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The files on disk are not as the caller saw them; the message is the user's.
class CloudIoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Bytes from a cloud service that are not valid UTF-8.
class CloudDecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Ostrane::Core::CloudSync
