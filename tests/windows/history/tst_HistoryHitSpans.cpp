#include "windows/history/HistoryHitSpans.h"

#include <QTest>

using Ostrane::Windows::HistoryHitSpans;
using Ostrane::Windows::HitSpan;

using Spans = QList<HitSpan>;
Q_DECLARE_METATYPE(Spans)

class tst_HistoryHitSpans : public QObject
{
    Q_OBJECT

private slots:
    void collect_data();
    void collect();
};

void tst_HistoryHitSpans::collect_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Spans>("expected");
    QTest::newRow("empty term") << QString() << u"abc"_qs << Spans{};
    QTest::newRow("empty text") << u"a"_qs << QString() << Spans{};
    QTest::newRow("first occurrence only") << u"ab"_qs << u"xabyab"_qs << Spans{{1, 2}};
    QTest::newRow("ignores case") << u"HeLLo"_qs << u"say hello"_qs << Spans{{4, 5}};
    QTest::newRow("two words sorted") << u"world hello"_qs << u"hello big world"_qs << Spans{{0, 5}, {10, 5}};
    QTest::newRow("overlap merges") << u"abc bcd"_qs << u"xabcdx"_qs << Spans{{1, 4}};
    QTest::newRow("contained merges") << u"abcd bc"_qs << u"abcd"_qs << Spans{{0, 4}};
    QTest::newRow("touching stays apart") << u"ab cd"_qs << u"abcd"_qs << Spans{{0, 2}, {2, 2}};
    QTest::newRow("only U+0020 splits") << u"a\tb"_qs << u"a b"_qs << Spans{};
    QTest::newRow("missing word skipped") << u"zz ab"_qs << u"ab"_qs << Spans{{0, 2}};
    QTest::newRow("runs of spaces") << u"  ab   "_qs << u"ab"_qs << Spans{{0, 2}};
}

void tst_HistoryHitSpans::collect()
{
    QFETCH(QString, term);
    QFETCH(QString, text);
    QFETCH(Spans, expected);
    QCOMPARE(HistoryHitSpans::Collect(term, text), expected);
}

QTEST_GUILESS_MAIN(tst_HistoryHitSpans)
#include "tst_HistoryHitSpans.moc"
