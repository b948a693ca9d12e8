#include "core/history/CaptureHistoryItem.h"
#include "core/history/HistoryQuery.h"

#include <QTest>

using Ostrane::Core::CaptureHistoryItem;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::HistoryQuery;
using Ostrane::Core::HistoryQueryMode;

Q_DECLARE_METATYPE(HistoryQueryMode)
Q_DECLARE_METATYPE(CaptureHistorySource)

namespace {

// Sunday 10 March 2024, 15:20:30.
const QDateTime Sunday(QDate(2024, 3, 10), QTime(15, 20, 30));
// Monday 15 January 2024.
const QDateTime January(QDate(2024, 1, 15), QTime(10, 0));

QDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

CaptureHistoryItem Record(const QDateTime& time, const QString& text = {},
                          CaptureHistorySource source = CaptureHistorySource::Save)
{
    return CaptureHistoryItem(u"id"_qs, time, 10, 10, source, {}, 100, text);
}

} // namespace

class tst_HistoryQuery : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void spans_data();
    void spans();
    void keywordForms_data();
    void keywordForms();
    void clockPrefixes_data();
    void clockPrefixes();
    void matches_data();
    void matches();
};

void tst_HistoryQuery::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("blank") << u" \t\u3000 "_qs << QString();
    QTest::newRow("full-width digits and slashes") << u"２０２４／３／５"_qs << u"2024/3/5"_qs;
    QTest::newRow("full-width letters keep case") << u"ＡｂＣ"_qs << u"AbC"_qs;
    QTest::newRow("colon") << u"类型：贴图"_qs << u"类型:贴图"_qs;
    QTest::newRow("spaces collapse") << u"  a \t\n b\u3000\u00a0c  "_qs << u"a b c"_qs;
    QTest::newRow("punctuation") << u"“引”「号」‘单’『双』（括）【方】〔龟〕，、。．；！？～－—"_qs
                                 << u"\"引\"\"号\"'单''双'(括)(方)(龟),,..;!?~--"_qs;
}

void tst_HistoryQuery::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(HistoryQuery::NormalizeForSearch(text), normalized);
    QCOMPARE(HistoryQuery::NormalizeForSearch(normalized), normalized);
}

void tst_HistoryQuery::spans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("clock");

    QTest::newRow("今天") << u"今天"_qs << Sunday << At(2024, 3, 10) << At(2024, 3, 11) << QString();
    QTest::newRow("昨天") << u"昨天"_qs << Sunday << At(2024, 3, 9) << At(2024, 3, 10) << QString();
    QTest::newRow("前天") << u"前天"_qs << Sunday << At(2024, 3, 8) << At(2024, 3, 9) << QString();
    QTest::newRow("本周 on a Sunday") << u"本周"_qs << Sunday << At(2024, 3, 4) << At(2024, 3, 11) << QString();
    QTest::newRow("上周 on a Sunday") << u"上周"_qs << Sunday << At(2024, 2, 26) << At(2024, 3, 4) << QString();
    QTest::newRow("本周 on a Monday") << u"本周"_qs << January << At(2024, 1, 15) << At(2024, 1, 22) << QString();
    QTest::newRow("本月") << u"本月"_qs << Sunday << At(2024, 3, 1) << At(2024, 4, 1) << QString();
    QTest::newRow("上个月 in January") << u"上个月"_qs << January << At(2023, 12, 1) << At(2024, 1, 1) << QString();
    QTest::newRow("30分钟前") << u"30分钟前"_qs << Sunday << Sunday.addSecs(-1800) << Sunday << QString();
    QTest::newRow("30分前") << u"30分前"_qs << Sunday << Sunday.addSecs(-1800) << Sunday << QString();
    QTest::newRow("30分钟内") << u"30分钟内"_qs << Sunday << Sunday.addSecs(-1800) << Sunday << QString();
    QTest::newRow("2小时内") << u"2小时内"_qs << Sunday << Sunday.addSecs(-7200) << Sunday << QString();
    QTest::newRow("3天前 is the last three days") << u"3天前"_qs << Sunday << Sunday.addDays(-3) << Sunday << QString();
    QTest::newRow("2周内") << u"2周内"_qs << Sunday << Sunday.addDays(-14) << Sunday << QString();
    QTest::newRow("3月前 is three months") << u"3月前"_qs << Sunday << Sunday.addMonths(-3) << Sunday << QString();
    QTest::newRow("1个月内 clamps the day")
        << u"1个月内"_qs << At(2024, 3, 31, 8) << At(2024, 2, 29, 8) << At(2024, 3, 31, 8) << QString();
    QTest::newRow("2024年前 is a duration")
        << u"2024年前"_qs << Sunday << Sunday.addYears(-2024) << Sunday << QString();
    QTest::newRow("2024年3月5日") << u"2024年3月5日"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("2024-3-5") << u"2024-3-5"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("full-width 2024/3/5") << u"２０２４／３／５"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6)
                                         << QString();
    QTest::newRow("2024.3.5") << u"2024.3.5"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("24-3-5") << u"24-3-5"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("20240305") << u"20240305"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("3月5日 this year") << u"3月5日"_qs << January << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("3/5") << u"3/5"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << QString();
    QTest::newRow("1.2 is 2 January") << u"1.2"_qs << Sunday << At(2024, 1, 2) << At(2024, 1, 3) << QString();
    QTest::newRow("3月") << u"3月"_qs << Sunday << At(2024, 3, 1) << At(2024, 4, 1) << QString();
    QTest::newRow("2024年3月") << u"2024年3月"_qs << Sunday << At(2024, 3, 1) << At(2024, 4, 1) << QString();
    QTest::newRow("2024-03") << u"2024-03"_qs << Sunday << At(2024, 3, 1) << At(2024, 4, 1) << QString();
    QTest::newRow("202403") << u"202403"_qs << Sunday << At(2024, 3, 1) << At(2024, 4, 1) << QString();
    QTest::newRow("2024年") << u"2024年"_qs << Sunday << At(2024, 1, 1) << At(2025, 1, 1) << QString();
    QTest::newRow("leap day") << u"2024-2-29"_qs << Sunday << At(2024, 2, 29) << At(2024, 3, 1) << QString();
    QTest::newRow("3月5日 9") << u"3月5日 9"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6) << u"09"_qs;
    QTest::newRow("2024/3/5 14:30") << u"2024/3/5 14:30"_qs << Sunday << At(2024, 3, 5) << At(2024, 3, 6)
                                    << u"14:30"_qs;
    QTest::newRow("last day of 9999") << u"9999-12-31"_qs << Sunday << At(9999, 12, 31) << At(10000, 1, 1) << QString();
}

void tst_HistoryQuery::spans()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, clock);
    const HistoryQuery query = HistoryQuery::Parse(text, now);
    QCOMPARE(query.Mode(), HistoryQueryMode::Time);
    QCOMPARE(query.Start().value_or(QDateTime()), start);
    QCOMPARE(query.End().value_or(QDateTime()), end);
    QCOMPARE(query.ClockPrefix().value_or(QString()), clock);
    QCOMPARE(query.HighlightTerm().value_or(QString()), HistoryQuery::NormalizeForSearch(text));
}

void tst_HistoryQuery::keywordForms_data()
{
    QTest::addColumn<QString>("text");
    for (const char16_t* text :
         {u"13月", u"2月30日", u"0天前", u"12345天前", u"14", u"24:00", u"10日", u"3月5日 abc", u"类型: 贴图",
          u"类型:图片", u"2024", u"9:", u"1899-1-1", u"3天以前", u"hello world", u"12:345678"})
        QTest::newRow(QString::fromUtf16(text).toUtf8().constData()) << QString::fromUtf16(text);
}

void tst_HistoryQuery::keywordForms()
{
    QFETCH(QString, text);
    const HistoryQuery query = HistoryQuery::Parse(text, Sunday);
    QCOMPARE(query.Mode(), HistoryQueryMode::Keyword);
    QCOMPARE(query.Text(), HistoryQuery::NormalizeForSearch(text));
}

void tst_HistoryQuery::clockPrefixes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("14:30 on any date") << u"14:30"_qs << u"14:30"_qs;
    QTest::newRow("9:3") << u"9:3"_qs << u"09:3"_qs;
    QTest::newRow("full-width colon") << u"９：０５：０７"_qs << u"09:05:07"_qs;
}

void tst_HistoryQuery::clockPrefixes()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    const HistoryQuery query = HistoryQuery::Parse(text, Sunday);
    QCOMPARE(query.Mode(), HistoryQueryMode::Time);
    QVERIFY(!query.Start() && !query.End());
    QCOMPARE(query.ClockPrefix().value_or(QString()), prefix);
}

void tst_HistoryQuery::matches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CaptureHistorySource>("source");
    QTest::addColumn<bool>("expected");
    const auto save = CaptureHistorySource::Save;
    const auto sticker = CaptureHistorySource::Sticker;
    QTest::newRow("empty matches all") << u"  "_qs << At(2000, 1, 1) << QString() << save << true;
    QTest::newRow("今天 inside") << u"今天"_qs << At(2024, 3, 10, 0, 0) << QString() << save << true;
    QTest::newRow("今天 end is exclusive") << u"今天"_qs << At(2024, 3, 11) << QString() << save << false;
    QTest::newRow("今天 as text of any time") << u"今天"_qs << At(2020, 1, 1) << u"今天开会"_qs << sticker << true;
    QTest::newRow("9:3 at 09:39:59") << u"9:3"_qs << At(2023, 5, 1, 9, 39, 59) << QString() << save << true;
    QTest::newRow("9:3 at 09:40") << u"9:3"_qs << At(2023, 5, 1, 9, 40) << QString() << save << false;
    QTest::newRow("3月5日 9 at 09:59") << u"3月5日 9"_qs << At(2024, 3, 5, 9, 59) << QString() << save << true;
    QTest::newRow("3月5日 9 at 10:00") << u"3月5日 9"_qs << At(2024, 3, 5, 10, 0) << QString() << save << false;
    QTest::newRow("类型:贴图") << u"类型：贴图"_qs << At(2020, 1, 1) << QString() << sticker << true;
    QTest::newRow("类型:截图 takes saves") << u"类型:截图"_qs << At(2020, 1, 1) << QString() << save << true;
    QTest::newRow("类型:截图 not stickers") << u"类型:截图"_qs << At(2020, 1, 1) << QString() << sticker << false;
    QTest::newRow("keywords ignore case") << u"hello world"_qs << At(2020, 1, 1) << u"HELLO WORLD"_qs << save << true;
    QTest::newRow("keywords through spaced letters")
        << u"hello world"_qs << At(2020, 1, 1) << u"h e l l o  w o r l d"_qs << save << true;
    QTest::newRow("one word missing") << u"hello moon"_qs << At(2020, 1, 1) << u"hello world"_qs << save << false;
    QTest::newRow("no text never matches") << u"hello"_qs << At(2020, 1, 1) << QString() << save << false;
    QTest::newRow("full-width text") << u"ABC"_qs << At(2020, 1, 1) << u"ａｂｃ"_qs << save << true;
}

void tst_HistoryQuery::matches()
{
    QFETCH(QString, query);
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QFETCH(CaptureHistorySource, source);
    QFETCH(bool, expected);
    const CaptureHistoryItem record = Record(time, text, source);
    QCOMPARE(HistoryQuery::Parse(query, Sunday).Matches(&record), expected);
    QVERIFY(!HistoryQuery::Parse(query, Sunday).Matches(nullptr));
}

QTEST_GUILESS_MAIN(tst_HistoryQuery)
#include "tst_HistoryQuery.moc"
