#pragma once

#include "core/net/HttpLineReader.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Core::Net {
class HttpStream;
}

namespace Ostrane::Core {

// Reads the data lines of a server-sent event stream as they arrive. Event
// names, comments and data written without the space after the colon are
// passed over.
class AiEventStreamReader
{
public:
    explicit AiEventStreamReader(std::shared_ptr<Net::HttpStream> stream);

    // The next data payload, trimmed; none once the body has ended whole.
    // Throws OperationCanceledError when the token has fired or the exchange
    // was stopped (run the exchange on the same token to end a waiting read),
    // and Net::HttpRequestError when the body breaks off.
    QCoro::Task<std::optional<QString>> NextDataAsync(std::stop_token cancel);

private:
    Net::HttpLineReader m_lines;
};

} // namespace Ostrane::Core
