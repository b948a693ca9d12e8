// Reading one loopback event stream of 20,000 events, plain and gzip: the chat
// client's reader (HTTP client, line reader and data rule) beside a raw
// QTcpSocket line reader of the same bytes in the same run, in events per
// second. Ours should keep at least half the raw reader's rate.
#include "core/ai/AiEventStreamReader.h"
#include "core/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTextStream>

#include <zlib.h>

#include <algorithm>
#include <vector>

using Ostrane::Core::AiEventStreamReader;
using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpRequest;
using Ostrane::Core::Net::HttpStream;
using Tamrix::Test::LoopbackHttpServer;

namespace {

constexpr int kEvents = 20000;
constexpr int kEventsPerChunk = 50;
constexpr int kRounds = 5;

LoopbackHttpServer::Reply Stream(bool gzip)
{
    QList<QByteArray> chunks;
    QByteArray chunk;
    for (int i = 0; i < kEvents; ++i) {
        chunk +=
            "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"word " + QByteArray::number(i) + "\"}}]}\n\n";
        if ((i + 1) % kEventsPerChunk == 0)
            chunks.append(std::exchange(chunk, QByteArray()));
    }
    LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::EventStream(chunks);
    reply.Gzip = gzip;
    return reply;
}

QCoro::Task<int> CountOurs(HttpClient& client, const LoopbackHttpServer& server)
{
    HttpRequest request;
    request.Url = server.Url(QStringLiteral("/events"));
    request.Timeout = std::chrono::minutes(5);
    AiEventStreamReader reader(co_await client.OpenStreamAsync(request));
    int events = 0;
    while (co_await reader.NextDataAsync({}))
        ++events;
    co_return events;
}

int ReadOurs(HttpClient& client, const LoopbackHttpServer& server)
{
    return QCoro::waitFor(CountOurs(client, server));
}

// Counts the data lines of the body: canReadLine on plain bytes, an inflater
// in front of the same line split for gzip.
int ReadRaw(const LoopbackHttpServer& server, bool gzip)
{
    QTcpSocket socket;
    int events = 0;
    bool inBody = false;
    QByteArray pending;
    z_stream inflater{};
    inflateInit2(&inflater, 16 + MAX_WBITS);
    const auto countLines = [&](QByteArray& text) {
        qsizetype start = 0;
        for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
            if (text.mid(start, 6) == "data: ")
                ++events;
            start = end + 1;
        }
        text.remove(0, start);
    };
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        if (!gzip || !inBody) {
            while (socket.canReadLine()) {
                const QByteArray line = socket.readLine();
                if (!inBody) {
                    inBody = line == "\r\n";
                    if (inBody && gzip)
                        break;
                } else if (line.startsWith("data: ")) {
                    ++events;
                }
            }
        }
        if (gzip && inBody) {
            const QByteArray compressed = socket.readAll();
            inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
            inflater.avail_in = static_cast<uInt>(compressed.size());
            char buffer[65536];
            do {
                inflater.next_out = reinterpret_cast<Bytef*>(buffer);
                inflater.avail_out = sizeof buffer;
                if (inflate(&inflater, Z_NO_FLUSH) < 0)
                    break;
                pending.append(buffer, static_cast<qsizetype>(sizeof buffer - inflater.avail_out));
            } while (inflater.avail_out == 0);
            countLines(pending);
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.Port());
    socket.write("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip\r\n\r\n");
    loop.exec();
    inflateEnd(&inflater);
    return events;
}

template<typename Read> double BestRate(Read read)
{
    std::vector<double> rates;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer watch;
        watch.start();
        const int events = read();
        const double seconds = watch.nsecsElapsed() / 1e9;
        if (events != kEvents)
            return -events;
        rates.push_back(events / seconds);
    }
    return *std::max_element(rates.begin(), rates.end());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    HttpClient client;
    bool ok = true;
    for (const bool gzip : {false, true}) {
        LoopbackHttpServer server;
        server.Enqueue(Stream(gzip));
        const double ours = BestRate([&] { return ReadOurs(client, server); });
        const double raw = BestRate([&] { return ReadRaw(server, gzip); });
        const double ratio = raw > 0 ? ours / raw : 0;
        out << (gzip ? "gzip " : "plain") << ": ours " << qRound64(ours) << " events/s, raw QTcpSocket "
            << qRound64(raw) << " events/s, ratio " << QString::number(ratio, 'f', 2) << " (target >= 0.50)\n";
        ok = ok && ours > 0 && raw > 0 && ratio >= 0.5;
    }
    out.flush();
    return ok ? 0 : 1;
}
