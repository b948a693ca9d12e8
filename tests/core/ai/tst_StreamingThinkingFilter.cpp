#include "core/ai/StreamingThinkingFilter.h"

#include <QTest>

using Ostrane::Core::StreamingThinkingFilter;

namespace {

// Every piece the sinks got, as "C:text" or "T:text", in order.
QStringList Filtered(const QStringList& pieces, bool flush = true)
{
    QStringList out;
    StreamingThinkingFilter filter([&](const QString& text) { out << u"C:"_qs + text; },
                                   [&](const QString& text) { out << u"T:"_qs + text; });
    for (const QString& piece : pieces)
        filter.Feed(piece);
    if (flush)
        filter.Flush();
    return out;
}

} // namespace

class tst_StreamingThinkingFilter : public QObject
{
    Q_OBJECT

private slots:
    void splitsAnswerFromReasoning_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("sinks");

        QTest::newRow("tags split across three pieces")
            << QStringList{u"Hi <thi"_qs, u"nk>plan</thi"_qs, u"nk> done"_qs}
            << QStringList{u"C:Hi "_qs, u"T:plan"_qs, u"C: done"_qs};
        QTest::newRow("upper-case tags") << QStringList{u"a<THINK>b</Think>c"_qs}
                                         << QStringList{u"C:a"_qs, u"T:b"_qs, u"C:c"_qs};
        QTest::newRow("closing tag outside thinking is content")
            << QStringList{u"x</think>y"_qs} << QStringList{u"C:x</think>y"_qs};
        QTest::newRow("opening tag inside thinking is reasoning")
            << QStringList{u"<think>a<think>b</think>"_qs} << QStringList{u"T:a<think>b"_qs};
        QTest::newRow("unclosed think") << QStringList{u"<think>still "_qs, u"going"_qs}
                                        << QStringList{u"T:still "_qs, u"T:going"_qs};
        QTest::newRow("held less-than comes out on flush")
            << QStringList{u"1 <"_qs} << QStringList{u"C:1 "_qs, u"C:<"_qs};
        QTest::newRow("a held start that is no tag")
            << QStringList{u"a <thi"_qs, u"s"_qs} << QStringList{u"C:a "_qs, u"C:<this"_qs};
        QTest::newRow("empty pieces are ignored")
            << QStringList{u""_qs, QString(), u"ok"_qs} << QStringList{u"C:ok"_qs};
    }

    void splitsAnswerFromReasoning()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, sinks);
        QCOMPARE(Filtered(pieces), sinks);
    }

    void partialTagWaitsUntilFlush()
    {
        // Nothing of a possible tag leaves before the next piece or the flush.
        QCOMPARE(Filtered({u"answer <th"_qs}, false), QStringList{u"C:answer "_qs});
        QCOMPARE(Filtered({u"<think>why</thin"_qs}, false), QStringList{u"T:why"_qs});
        QCOMPARE(Filtered({u"<think>why</thin"_qs}), (QStringList{u"T:why"_qs, u"T:</thin"_qs}));
    }

    void sinksMayBeAbsent()
    {
        QStringList content;
        StreamingThinkingFilter filter([&](const QString& text) { content << text; });
        filter.Feed(u"<think>hidden</think>shown"_qs);
        filter.Flush();
        QCOMPARE(content, QStringList{u"shown"_qs});
        StreamingThinkingFilter silent;
        silent.Feed(u"<think>x"_qs);
        silent.Flush();
    }
};

QTEST_GUILESS_MAIN(tst_StreamingThinkingFilter)
#include "tst_StreamingThinkingFilter.moc"
