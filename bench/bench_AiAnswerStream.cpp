// The AI answer view while an answer streams in. First, one 1 KB chunk
// appended to a 60 KB Markdown answer (set, laid out, painted) beside
// rendering the whole 60 KB answer on a fresh control the same way in the
// same run: an append should cost at most 5% of the whole, so the view never
// renders the whole answer per chunk. Then a 60 KB answer streamed into
// the chat window over a loopback provider at 200 events/s, with the longest
// gap of the UI thread's event loop while it streams.
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/settings/AppSettings.h"
#include "support/LoopbackHttpServer.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

using Ostrane::Controls::SelectableMarkdownTextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Windows::AiVisionResultWindow;
using Tamrix::Test::LoopbackHttpServer;

namespace {

constexpr int kAnswerBytes = 60 * 1024;
constexpr int kChunkBytes = 1024;
constexpr int kRounds = 5;
constexpr int kEventDelayMs = 5;
constexpr int kEventBytes = 120;
constexpr int kViewWidth = 420;

// A Markdown answer as models write it: headings, paragraphs, lists, code,
// tables and quotes.
QString Answer(int bytes)
{
    QString text;
    for (int i = 0; text.size() < bytes; ++i) {
        switch (i % 6) {
        case 0:
            text += QStringLiteral("## Section %1\n\n").arg(i);
            break;
        case 1:
            text +=
                QStringLiteral("This paragraph explains **point %1** with `inline code` and a [link](https://e.org/%1) "
                               "so that the layout has real inline runs to shape.\n\n")
                    .arg(i);
            break;
        case 2:
            text += QStringLiteral("- first item %1\n- second item\n  - nested item\n\n").arg(i);
            break;
        case 3:
            text += QStringLiteral("```cpp\nint value%1 = compute(%1);\nreturn value%1;\n```\n\n").arg(i);
            break;
        case 4:
            text += QStringLiteral("| name | value |\n|:--|--:|\n| a%1 | 1 |\n| b | 2 |\n\n").arg(i);
            break;
        default:
            text += QStringLiteral("> A quoted remark %1 with *emphasis*.\n\n").arg(i);
            break;
        }
    }
    return text.left(bytes);
}

double MedianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Sets the text, lays the control out at its height for the width and paints
// the tail a chat shows (the bottom of the answer) into an image.
void RenderShown(SelectableMarkdownTextBlock& view, const QString& markdown, QImage& image)
{
    view.SetMarkdown(markdown);
    view.resize(kViewWidth, view.heightForWidth(kViewWidth));
    image.fill(Qt::white);
    const QRect tail(0, std::max(0, view.height() - image.height()), kViewWidth, image.height());
    view.render(&image, QPoint(), QRegion(tail));
}

void BenchAppend(QTextStream& out)
{
    const QString answer = Answer(kAnswerBytes + kChunkBytes * kRounds);
    QImage image(kViewWidth, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> whole;
    std::vector<double> appends;
    std::vector<double> documents;
    for (int round = 0; round < kRounds; ++round) {
        SelectableMarkdownTextBlock fresh;
        fresh.resize(kViewWidth, 100);
        QElapsedTimer timer;
        timer.start();
        RenderShown(fresh, answer.left(kAnswerBytes), image);
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);

        QTextDocument document;
        timer.restart();
        document.setMarkdown(answer.left(kAnswerBytes));
        document.setTextWidth(kViewWidth);
        (void)document.size();
        documents.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    SelectableMarkdownTextBlock view;
    view.resize(kViewWidth, 100);
    RenderShown(view, answer.left(kAnswerBytes), image);
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        RenderShown(view, answer.left(kAnswerBytes + round * kChunkBytes), image);
        appends.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double wholeMs = MedianMs(whole);
    const double appendMs = MedianMs(appends);
    const double ratio = wholeMs > 0 ? appendMs / wholeMs : 0;
    out << "render whole 60 KB answer on a fresh control: " << wholeMs << " ms (median of " << kRounds << ")\n";
    out << "append one 1 KB chunk:                        " << appendMs << " ms (median of " << kRounds << ")\n";
    out << "append / whole:                               " << ratio << " (target <= 0.05) "
        << (ratio <= 0.05 ? "PASS" : "FAIL") << "\n";
    out << "QTextDocument::setMarkdown of the whole text: " << MedianMs(documents) << " ms (median of " << kRounds
        << ")\n";
}

QByteArray Event(const QString& piece)
{
    const QByteArray text = QJsonDocument(QJsonArray{piece}).toJson(QJsonDocument::Compact);
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + text.mid(1, text.size() - 2) + "}}]}\n\n";
}

void BenchStream(QTextStream& out)
{
    LoopbackHttpServer server;
    const QString answer = Answer(kAnswerBytes);
    LoopbackHttpServer::Reply reply;
    reply.ReplyHeaders = {{"Content-Type", "text/event-stream"}};
    for (qsizetype at = 0; at < answer.size(); at += kEventBytes)
        reply.Chunks.append({Event(answer.mid(at, kEventBytes)), kEventDelayMs, false});
    reply.Chunks.append({"data: [DONE]\n\n", 0, false});
    server.Enqueue(reply);

    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->AiConfigs.clear();
    settings->AiProtocol = QStringLiteral("OpenAI");
    settings->AiBaseUrl = server.Url(QStringLiteral("/v1")).toString();
    settings->AiApiKey = QStringLiteral("sk-bench");
    settings->AiModel = QStringLiteral("m1");

    auto* window = new AiVisionResultWindow;
    window->show();
    QImage picture(320, 200, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window->TxtStatus->text().endsWith(QStringLiteral("ms 完成")))
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    window->SetTargetImage(picture, QStringLiteral("bench"));
    last = clock.nsecsElapsed();
    beat.start();
    poll.start();
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    out << "stream 60 KB at 200 events/s: " << window->TxtStatus->text() << ", " << seconds << " s\n";
    out << "longest UI stall while streaming: " << double(longest) / 1e6 << " ms\n";
    window->close();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    BenchAppend(out);
    out.flush();
    BenchStream(out);
    return 0;
}
