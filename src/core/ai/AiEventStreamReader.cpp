#include "core/ai/AiEventStreamReader.h"

#include "base/util/OperationCanceledError.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"

namespace Ostrane::Core {

namespace {

constexpr QStringView kDataPrefix = u"data: ";

} // namespace

AiEventStreamReader::AiEventStreamReader(std::shared_ptr<Net::HttpStream> stream)
    : m_lines(std::move(stream))
{}

QCoro::Task<std::optional<QString>> AiEventStreamReader::NextDataAsync(std::stop_token cancel)
{
    while (true) {
        ThrowIfCanceled(cancel);
        const std::optional<QString> line = co_await m_lines.ReadLineAsync();
        if (!line) {
            ThrowIfCanceled(cancel);
            const Net::HttpStream& stream = m_lines.Stream();
            switch (stream.Outcome()) {
            case Net::HttpOutcome::Completed:
                co_return std::nullopt;
            case Net::HttpOutcome::Canceled:
            case Net::HttpOutcome::TimedOut:
                throw OperationCanceledError();
            default:
                throw Net::HttpRequestError(stream.ErrorText(), stream.Status());
            }
        }
        const QString trimmed = line->trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u':') || !trimmed.startsWith(kDataPrefix))
            continue;
        co_return trimmed.mid(kDataPrefix.size()).trimmed();
    }
}

} // namespace Ostrane::Core
