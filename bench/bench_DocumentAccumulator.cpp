// A streamed document answer fed to the accumulator in small pieces, as the
// service sends it: a long reasoning block before the answer, then 2,000
// sentence items. Prints the time of all Append calls, of the snapshots taken
// after pieces that aligned a new sentence, and how many of those there were.
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using Ostrane::Core::BilibiliIndexTranslationProvider;
using Ostrane::Core::TranslationSourceSpan;
using Accumulator = BilibiliIndexTranslationProvider::DocumentAccumulator;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int Sentences = 2000;
    constexpr qsizetype Piece = 4;

    QString source;
    QList<TranslationSourceSpan> spans;
    QString answer = u"<think>"_qs + QString(500000, u'想') + u"</think>\n{\"segments\":["_qs;
    for (int i = 0; i < Sentences; ++i) {
        const QString sentence = u"Sentence number "_qs + QString::number(i) + u'.';
        spans.append({static_cast<int>(source.size()), static_cast<int>(sentence.size())});
        source += sentence + u' ';
        answer += (i ? u","_qs : QString()) + u"{\"id\":"_qs + QString::number(i) + u",\"text\":\"第"_qs +
                  QString::number(i) + u"句 \\\"}\\\"\"}"_qs;
    }
    answer += u"]}"_qs;

    Accumulator accumulator(source, spans);
    QElapsedTimer appendTimer;
    qint64 appendNs = 0;
    qint64 snapshotNs = 0;
    int snapshots = 0;
    for (qsizetype at = 0; at < answer.size(); at += Piece) {
        appendTimer.start();
        const bool recorded = accumulator.Append(QStringView(answer).mid(at, Piece));
        appendNs += appendTimer.nsecsElapsed();
        if (recorded) {
            appendTimer.start();
            const auto snapshot = accumulator.Snapshot();
            snapshotNs += appendTimer.nsecsElapsed();
            ++snapshots;
            Q_UNUSED(snapshot);
        }
    }
    QElapsedTimer completeTimer;
    completeTimer.start();
    const bool complete = accumulator.Complete().Success;

    QTextStream out(stdout);
    out << "answer: " << answer.size() << " chars in " << (answer.size() + Piece - 1) / Piece << " pieces of " << Piece
        << "\n";
    out << "Append total: " << appendNs / 1000000.0 << " ms\n";
    out << "Snapshot total: " << snapshotNs / 1000000.0 << " ms over " << snapshots << " snapshots\n";
    out << "Complete: " << completeTimer.nsecsElapsed() / 1000000.0 << " ms, " << (complete ? "ok" : "FAILED") << "\n";
    return complete ? 0 : 1;
}
