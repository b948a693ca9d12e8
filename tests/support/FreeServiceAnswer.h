#pragma once

#include "support/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace Tamrix::Test {

// The free translation service's whole chat answer with this content.
inline LoopbackHttpServer::Reply FreeServiceAnswer(const QString& content)
{
    const QByteArray text = QJsonDocument(QJsonArray{content}).toJson(QJsonDocument::Compact);
    return LoopbackHttpServer::Reply::Body(
        200, "{\"id\":\"c1\",\"choices\":[{\"index\":0,\"finish_reason\":\"stop\",\"message\":{\"role\":\"assistant\","
             "\"content\":" +
                 text.mid(1, text.size() - 2) + "}}]}");
}

// One chat-completions delta event carrying this piece of the content.
inline QByteArray FreeServiceDelta(const QString& content)
{
    const QByteArray text = QJsonDocument(QJsonArray{content}).toJson(QJsonDocument::Compact);
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + text.mid(1, text.size() - 2) +
           "},\"finish_reason\":null}]}\n\n";
}

// The stop event and the end marker of a streamed answer.
inline QByteArray FreeServiceStreamEnd()
{
    return QByteArrayLiteral("data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n"
                             "data: [DONE]\n\n");
}

// The free service's streamed answer, one write per event; a gated event
// waits for the server's next OpenGate.
inline LoopbackHttpServer::Reply FreeServiceStream(const QList<QByteArray>& events, bool gated)
{
    LoopbackHttpServer::Reply reply;
    reply.ReplyHeaders = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream; charset=utf-8")}};
    for (const QByteArray& event : events) {
        LoopbackHttpServer::Chunk chunk{event, 0};
        chunk.WaitForGate = gated;
        reply.Chunks.append(chunk);
    }
    return reply;
}

} // namespace Tamrix::Test
