#include "platform/process/OutputLines.h"

#include <QTest>

using Ostrane::Platform::OutputLines;

class tst_OutputLines : public QObject
{
    Q_OBJECT

private slots:
    void cutsAtEveryLineEnd_data();
    void cutsAtEveryLineEnd();
};

void tst_OutputLines::cutsAtEveryLineEnd_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF") << QList<QByteArray>{"a\nb\n"} << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("CR LF split between reads") << QList<QByteArray>{"a\r", "\nb\r\n"} << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("bare CR of progress lines") << QList<QByteArray>{"f=1\rf=2\r"} << QStringList{u"f=1"_qs, u"f=2"_qs};
    QTest::newRow("empty line kept") << QList<QByteArray>{"a\n\nb"} << QStringList{u"a"_qs, u""_qs, u"b"_qs};
    QTest::newRow("UTF-8 cut inside a character")
        << QList<QByteArray>{"\xe5\xbd", "\x95\n"} << QStringList{QStringLiteral("录")};
}

void tst_OutputLines::cutsAtEveryLineEnd()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    OutputLines reader;
    QStringList seen;
    QByteArray all;
    for (const QByteArray& chunk : chunks) {
        seen += reader.Feed(chunk);
        all += chunk;
    }
    seen += reader.Finish();
    QCOMPARE(seen, lines);
    QCOMPARE(OutputLines::Split(all), lines);
}

QTEST_GUILESS_MAIN(tst_OutputLines)
#include "tst_OutputLines.moc"
