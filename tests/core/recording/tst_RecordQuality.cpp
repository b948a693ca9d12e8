#include "core/recording/RecordQuality.h"

#include <QTest>

using namespace Ostrane::Core;

class tst_RecordQuality : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void tst_RecordQuality::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed"); // the member name, empty when none
    QTest::newRow("member name") << u"HighFps"_qs << u"HighFps"_qs;
    QTest::newRow("lower case") << u"highfps"_qs << QString();
    QTest::newRow("number") << u"3"_qs << u"Native"_qs;
    QTest::newRow("undefined number") << u"4"_qs << QString();
    QTest::newRow("user preset id") << u"u20250101120000123"_qs << QString();
    QTest::newRow("absent") << QString() << QString();
}

void tst_RecordQuality::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    const std::optional<RecordQuality> quality = RecordQualities::Parse(text);
    QCOMPARE(quality ? RecordQualities::Name(*quality) : QString(), parsed);
}

QTEST_GUILESS_MAIN(tst_RecordQuality)
#include "tst_RecordQuality.moc"
