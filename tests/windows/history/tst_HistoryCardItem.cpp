#include "windows/history/HistoryCardItem.h"

#include <QTest>

using Ostrane::Core::CaptureHistoryItem;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Windows::HistoryCardItem;

class tst_HistoryCardItem : public QObject
{
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void summary_data();
    void summary();
    void sizeAndSource();
};

void tst_HistoryCardItem::timeText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    const QDate today(2026, 3, 5);
    QTest::newRow("today") << QDateTime(today, QTime(0, 0, 1)) << u"今天 00:00:01"_qs;
    QTest::newRow("yesterday late") << QDateTime(today.addDays(-1), QTime(23, 59, 0)) << u"昨天 23:59:00"_qs;
    QTest::newRow("two days ago") << QDateTime(today.addDays(-2), QTime(8, 7, 6)) << u"03-03 08:07"_qs;
    QTest::newRow("new year's eve") << QDateTime(QDate(2025, 12, 31), QTime(14, 3)) << u"12-31 14:03"_qs;
}

void tst_HistoryCardItem::timeText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
    QCOMPARE(HistoryCardItem::FormatTimeText(time, now), expected);
}

void tst_HistoryCardItem::summary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QString() << u"尚未识别"_qs;
    QTest::newRow("blank") << u" \n\t "_qs << u"尚未识别"_qs;
    QTest::newRow("first line") << u"  first line \nsecond"_qs << u"first line"_qs;
    QTest::newRow("carriage return") << u"a\rb"_qs << u"a"_qs;
    QTest::newRow("markup stays text") << u"<img src=file:///x>"_qs << u"<img src=file:///x>"_qs;
}

void tst_HistoryCardItem::summary()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(HistoryCardItem::FormatSummary(text), expected);
}

void tst_HistoryCardItem::sizeAndSource()
{
    auto item = std::make_shared<const CaptureHistoryItem>(u"a"_qs, QDateTime::currentDateTime(), 1920, 1080,
                                                           CaptureHistorySource::LongScroll, QString(), 10, QString());
    HistoryCardItem card(item);
    QCOMPARE(card.SizeText(), u"1920×1080"_qs);
    QCOMPARE(card.SourceText(), u"长截图"_qs);
    QCOMPARE(card.SummaryText(), u"尚未识别"_qs);
    card.SetItem(std::make_shared<const CaptureHistoryItem>(item->WithText(u"hello\nworld"_qs)));
    QCOMPARE(card.SummaryText(), u"hello"_qs);
}

QTEST_GUILESS_MAIN(tst_HistoryCardItem)
#include "tst_HistoryCardItem.moc"
