#include "core/capture/annotations/AnnotationEnums.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

class tst_AnnotationEnums : public QObject
{
    Q_OBJECT

private slots:
    void namesRoundTrip();
    void parse_data();
    void parse();
    void unknownValueNamesItsNumber();
};

template<typename Enum> static void CheckRoundTrip(int count)
{
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<Enum>(i);
        const QString name = MemberName(value);
        QVERIFY2(!name.isEmpty() && !name.front().isDigit(), qPrintable(name));
        QCOMPARE(ParseMember<Enum>(name), std::optional<Enum>(value));
        QCOMPARE(ParseMember<Enum>(name.toUpper()), std::optional<Enum>(value));
    }
    QCOMPARE(ParseMember<Enum>(QString::number(count)), std::nullopt);
}

void tst_AnnotationEnums::namesRoundTrip()
{
    CheckRoundTrip<AnnotationShapeKind>(7);
    CheckRoundTrip<AnnotationLineStyle>(2);
    CheckRoundTrip<ArrowAnnotationStyle>(11);
    CheckRoundTrip<ShapeAnnotationKind>(2);
    CheckRoundTrip<BlurMode>(2);
    CheckRoundTrip<SpotlightShapeKind>(2);
    CheckRoundTrip<CounterSerialKind>(4);
    CheckRoundTrip<CounterGlyphShape>(3);
    CheckRoundTrip<CounterFillMode>(3);
}

void tst_AnnotationEnums::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("exact name") << u"OpenDiamond"_qs << 8;
    QTest::newRow("any case") << u"opentriangle"_qs << 6;
    QTest::newRow("surrounding blanks") << u"  Ring "_qs << 10;
    QTest::newRow("number") << u"3"_qs << 3;
    QTest::newRow("last number") << u"10"_qs << 10;
    QTest::newRow("number past the last member") << u"11"_qs << -1;
    QTest::newRow("negative number") << u"-1"_qs << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("blank") << u"  "_qs << -1;
    QTest::newRow("unknown name") << u"Pointy"_qs << -1;
    QTest::newRow("name with a suffix") << u"Designed2"_qs << -1;
}

void tst_AnnotationEnums::parse()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const auto parsed = ParseMember<ArrowAnnotationStyle>(text);
    if (expected < 0)
        QCOMPARE(parsed, std::nullopt);
    else
        QCOMPARE(parsed, std::optional(static_cast<ArrowAnnotationStyle>(expected)));
}

void tst_AnnotationEnums::unknownValueNamesItsNumber()
{
    QCOMPARE(MemberName(static_cast<CounterFillMode>(7)), u"7"_qs);
    QCOMPARE(MemberName(CounterFillMode::None), u"None"_qs);
    QCOMPARE(MemberName(AnnotationLineStyle::DashLarge), u"DashLarge"_qs);
    QCOMPARE(MemberName(CounterSerialKind::Chinese), u"Chinese"_qs);
}

QTEST_GUILESS_MAIN(tst_AnnotationEnums)
#include "tst_AnnotationEnums.moc"
