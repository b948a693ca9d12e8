#include "windows/history/HistoryKeywordBoxes.h"

#include <QTest>

using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Windows::HistoryKeywordBoxes;

using Boxes = QList<QRectF>;

namespace {

OcrLineRegion Line(const QString& text, QRectF bounds)
{
    OcrLineRegion line;
    line.Text = text;
    line.Bounds = bounds;
    return line;
}

} // namespace

class tst_HistoryKeywordBoxes : public QObject
{
    Q_OBJECT

private slots:
    void match_data();
    void match();
};

void tst_HistoryKeywordBoxes::match_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<Boxes>("expected");
    const QRectF a(10, 10, 100, 20), b(10, 40, 100, 20), c(10, 70, 100, 20);
    QTest::newRow("two words, each line once") << u" hello world "_qs << Boxes{a, b, c};
    QTest::newRow("case and spaces ignored") << u"HELLOWORLD"_qs << Boxes{a};
    QTest::newRow("full-width letters fold") << u"ｗｏｒｌｄ"_qs << Boxes{a, c};
    // The word "dot" sits in a 4 x 5 box at (300, 200).
    QTest::newRow("tiny box grows to 12") << u"dot"_qs << Boxes{QRectF(300, 200, 12, 12)};
    QTest::newRow("no match") << u"absent"_qs << Boxes{};
    QTest::newRow("blank keyword") << u"   "_qs << Boxes{};
}

void tst_HistoryKeywordBoxes::match()
{
    QFETCH(QString, keyword);
    QFETCH(Boxes, expected);
    const QList<OcrLineRegion> lines{Line(u"Hello World"_qs, QRectF(10, 10, 100, 20)),
                                     Line(u"say hello hello"_qs, QRectF(10, 40, 100, 20)),
                                     Line(u"w o r l d"_qs, QRectF(10, 70, 100, 20)),
                                     Line(u"dot"_qs, QRectF(300, 200, 4, 5)), Line(QString(), QRectF(0, 0, 50, 50))};
    QCOMPARE(HistoryKeywordBoxes::Match(keyword, lines), expected);
}

QTEST_GUILESS_MAIN(tst_HistoryKeywordBoxes)
#include "tst_HistoryKeywordBoxes.moc"
