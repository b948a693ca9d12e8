#include "services/weather/WeatherRegions.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <thread>
#include <vector>

using Ostrane::Services::WeatherRegion;
using Ostrane::Services::WeatherRegions;
using Ostrane::Services::WeatherRegionTable;

namespace {

QByteArray FixtureText()
{
    QFile file(qEnvironmentVariable("TAMRIX_SOURCE_DIR") + u"/tests/fixtures/weather/regions.tsv"_qs);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

const WeatherRegionTable& Fixture()
{
    static const WeatherRegionTable table = WeatherRegionTable::Parse(FixtureText());
    return table;
}

QStringList Ids(const QList<WeatherRegion>& regions)
{
    QStringList ids;
    for (const WeatherRegion& region : regions)
        ids.append(region.Id);
    return ids;
}

const QByteArray Dongcheng = "110101\t北京市\t北京市\t东城区\t39.9161\t116.4125\tbei jing bei jing dong cheng "
                             "beijingbeijingdongcheng";
const QByteArray Xicheng = "110102\t北京市\t北京市\t西城区\t39.9139\t116.3606\tbei jing bei jing xi cheng "
                           "beijingbeijingxicheng";

} // namespace

class tst_WeatherRegions : public QObject
{
    Q_OBJECT

private slots:
    void shippedTableLoadsOnceForConcurrentFirstUsers();
    void shippedTableHasItsShape();
    void shippedTableFindsTheSameRegionsAsTheFixture();
    void anyLineEndEndsALine_data();
    void anyLineEndEndsALine();
    void linesThatDoNotFitAreSkipped_data();
    void linesThatDoNotFitAreSkipped();
    void fieldsAreTakenAsWrittenInFileOrder();
    void findComparesIdsAsWritten();
    void search_data();
    void search();
    void searchGivesAtMostThirty();
};

void tst_WeatherRegions::shippedTableLoadsOnceForConcurrentFirstUsers()
{
    std::vector<const QList<WeatherRegion>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &WeatherRegions::All(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QList<WeatherRegion>* list : seen)
        QCOMPARE(list, &WeatherRegions::All());
    QVERIFY(!WeatherRegions::All().isEmpty());
}

void tst_WeatherRegions::shippedTableHasItsShape()
{
    QFile file(WeatherRegions::ResourcePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    const QList<WeatherRegion>& all = WeatherRegions::All();
    QCOMPARE(all.size(), lines.size() - 1);
    QVERIFY2(all.size() > 2800, qPrintable(QString::number(all.size())));

    static const QRegularExpression code(u"^(\\d{6}|\\d{6}000)$"_qs);
    static const QRegularExpression degrees(u"^\\d{1,3}\\.\\d{4}$"_qs);
    static const QRegularExpression syllables(u"^[a-z]+( [a-z]+)* [a-z]+$"_qs);
    QSet<QString> provinces;
    QString previous;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QStringList fields = lines.at(i).split(u'\t');
        const WeatherRegion& region = all.at(i);
        const QString where = lines.at(i);
        QVERIFY2(fields.size() == 7, qPrintable(where));
        QVERIFY2(code.match(region.Id).hasMatch(), qPrintable(where));
        QVERIFY2(previous < region.Id, qPrintable(where));
        previous = region.Id;
        if (region.Id.size() == 9)
            QVERIFY2(region.City == region.District, qPrintable(where));
        QVERIFY2(!region.Province.isEmpty() && !region.City.isEmpty() && !region.District.isEmpty(), qPrintable(where));
        provinces.insert(region.Province);
        QVERIFY2(degrees.match(fields.at(4)).hasMatch() && degrees.match(fields.at(5)).hasMatch(), qPrintable(where));
        QVERIFY2(region.Latitude >= 3.8 && region.Latitude <= 53.6, qPrintable(where));
        QVERIFY2(region.Longitude >= 73.4 && region.Longitude <= 135.1, qPrintable(where));
        QVERIFY2(syllables.match(region.Pinyin).hasMatch(), qPrintable(where));
        QStringList words = region.Pinyin.split(u' ');
        const QString joined = words.takeLast();
        QVERIFY2(words.join(QString()) == joined, qPrintable(where));
    }
    QCOMPARE(provinces.size(), 31);
}

void tst_WeatherRegions::shippedTableFindsTheSameRegionsAsTheFixture()
{
    // The fixture rows were taken from the shipped table.
    for (const WeatherRegion& region : Fixture().All()) {
        const WeatherRegion* shipped = WeatherRegions::Find(region.Id);
        QVERIFY2(shipped, qPrintable(region.Id));
        QCOMPARE(*shipped, region);
    }
    QCOMPARE(Ids(WeatherRegions::Search(u"朝阳"_qs)).size(), 9);
}

void tst_WeatherRegions::anyLineEndEndsALine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("LF") << Dongcheng + "\n" + Xicheng + "\n";
    QTest::newRow("CR LF") << Dongcheng + "\r\n" + Xicheng + "\r\n";
    QTest::newRow("CR") << Dongcheng + "\r" + Xicheng + "\r";
    QTest::newRow("mixed, no final end") << Dongcheng + "\r\n" + Xicheng;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + Dongcheng + "\n" + Xicheng + "\n";
    QTest::newRow("blank lines") << "\n" + Dongcheng + "\n\r\n" + Xicheng + "\n\n";
}

void tst_WeatherRegions::anyLineEndEndsALine()
{
    QFETCH(QByteArray, text);
    const WeatherRegionTable table = WeatherRegionTable::Parse(text);
    QCOMPARE(Ids(table.All()), QStringList({u"110101"_qs, u"110102"_qs}));
    QCOMPARE(table.All().constLast().Pinyin, u"bei jing bei jing xi cheng beijingbeijingxicheng"_qs);
}

void tst_WeatherRegions::linesThatDoNotFitAreSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("six fields") << QByteArray("120101\t天津市\t天津市\t和平区\t39.1172\t117.2088");
    QTest::newRow("eight fields") << QByteArray("120101\t天津市\t天津市\t和平区\t39.1172\t117.2088\tp\tq");
    QTest::newRow("decimal comma") << QByteArray("120101\t天津市\t天津市\t和平区\t39,1172\t117.2088\tp");
    QTest::newRow("thousands separator") << QByteArray("120101\t天津市\t天津市\t和平区\t39.1172\t1,117.2088\tp");
    QTest::newRow("not a number") << QByteArray("120101\t天津市\t天津市\t和平区\t北纬\t117.2088\tp");
    QTest::newRow("empty longitude") << QByteArray("120101\t天津市\t天津市\t和平区\t39.1172\t\tp");
}

void tst_WeatherRegions::linesThatDoNotFitAreSkipped()
{
    QFETCH(QByteArray, line);
    const WeatherRegionTable table = WeatherRegionTable::Parse(Dongcheng + "\n" + line + "\n" + Xicheng + "\n");
    QCOMPARE(Ids(table.All()), QStringList({u"110101"_qs, u"110102"_qs}));
}

void tst_WeatherRegions::fieldsAreTakenAsWrittenInFileOrder()
{
    const WeatherRegionTable table =
        WeatherRegionTable::Parse(Xicheng + "\n" + " 9\t\t 市 \t\t +3.95e1 \t-1E-2\t\n" + Xicheng + "\n" + Dongcheng);
    QCOMPARE(Ids(table.All()), QStringList({u"110102"_qs, u" 9"_qs, u"110102"_qs, u"110101"_qs}));
    const WeatherRegion& odd = table.All().at(1);
    QCOMPARE(odd.Province, QString());
    QCOMPARE(odd.City, u" 市 "_qs);
    QCOMPARE(odd.Latitude, 39.5);
    QCOMPARE(odd.Longitude, -0.01);
    QCOMPARE(odd.Pinyin, QString());
    QCOMPARE(table.All().at(0).Latitude, 39.9139);
    QCOMPARE(table.All().at(0).Longitude, 116.3606);
}

void tst_WeatherRegions::findComparesIdsAsWritten()
{
    const WeatherRegionTable table =
        WeatherRegionTable::Parse("ab1\t甲\t乙\t丙\t1\t2\tfirst\nab1\t甲\t乙\t丙\t1\t2\tsecond\n" + Dongcheng + "\n");
    QVERIFY(table.Find(u"ab1"));
    QCOMPARE(table.Find(u"ab1")->Pinyin, u"first"_qs);
    QVERIFY(!table.Find(u"AB1"));
    QVERIFY(!table.Find(u" ab1"));
    QVERIFY(!table.Find(u"110101 "));
    QVERIFY(!table.Find(u""));
    QVERIFY(!table.Find(QStringView()));
    QCOMPARE(table.Find(u"110101")->District, u"东城区"_qs);
    QVERIFY(!WeatherRegions::Find(u""));
}

void tst_WeatherRegions::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");
    const QStringList beijing{u"110101"_qs, u"110102"_qs, u"110105"_qs, u"110106"_qs, u"110107"_qs, u"110108"_qs,
                              u"110109"_qs, u"110111"_qs, u"110112"_qs, u"110113"_qs, u"110114"_qs, u"110115"_qs,
                              u"110116"_qs, u"110117"_qs, u"110118"_qs, u"110119"_qs};
    // 荆门 of 湖北 is written hu bei jing men: its districts hold the words too.
    const QStringList beijingWords = beijing + QStringList{u"420802"_qs};
    QTest::newRow("district name first, then the city's other districts")
        << u"朝阳"_qs << QStringList{u"110105"_qs, u"211321"_qs, u"220104"_qs, u"211302"_qs, u"211303"_qs,
                                     u"211322"_qs, u"211324"_qs, u"211381"_qs, u"211382"_qs};
    QTest::newRow("pinyin finds the same places and 潮阳区, in table order")
        << u"chaoyang"_qs << QStringList{u"110105"_qs, u"211302"_qs, u"211303"_qs, u"211321"_qs, u"211322"_qs,
                                         u"211324"_qs, u"211381"_qs, u"211382"_qs, u"220104"_qs, u"440513"_qs};
    QTest::newRow("two words") << u"bei jing"_qs << beijingWords;
    QTest::newRow("one word, any case") << u"Beijing"_qs << beijingWords;
    QTest::newRow("upper case, extra blanks") << u"  BEI   JING "_qs << beijingWords;
    QTest::newRow("blank-free matches first")
        << u"xi cheng"_qs << QStringList{u"110102"_qs, u"230306"_qs, u"530481"_qs, u"140213"_qs, u"341821"_qs};
    QTest::newRow("every word must occur") << u"bei jing shan xi"_qs << QStringList();
    QTest::newRow("Chinese and pinyin mixed") << u"辽宁 ling"_qs << QStringList{u"211382"_qs};
    QTest::newRow("only blanks separate words") << u"xi\tcheng"_qs << QStringList();
}

void tst_WeatherRegions::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    QCOMPARE(Ids(Fixture().Search(query)), ids);
}

void tst_WeatherRegions::searchGivesAtMostThirty()
{
    QCOMPARE(Fixture().All().size(), 37);
    const QStringList first30 = Ids(Fixture().All().mid(0, 30));
    QCOMPARE(Ids(Fixture().Search(QString())), first30);
    QCOMPARE(Ids(Fixture().Search(u"   "_qs)), first30);
    // More than 30 regions match.
    QCOMPARE(Fixture().Search(u"n"_qs).size(), 30);
    QCOMPARE(WeatherRegions::Search(u"qu"_qs).size(), 30);
}

QTEST_GUILESS_MAIN(tst_WeatherRegions)
#include "tst_WeatherRegions.moc"
