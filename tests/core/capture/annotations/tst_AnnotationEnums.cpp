#include "core/capture/annotations/AnnotationEnums.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

class tst_AnnotationEnums : public QObject
{
    Q_OBJECT

private slots:
    void namesRoundTrip_data();
    void namesRoundTrip();
    void parse_data();
    void parse();
    void unknownValueNamesItsNumber();
};

// Every member in value order by its stored name, which settings and
// archives hold: written out here, not taken from the code's own table.
template<typename Enum> static void CheckNames(const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i) {
        const auto value = static_cast<Enum>(i);
        QCOMPARE(MemberName(value), names[i]);
        QCOMPARE(ParseMember<Enum>(names[i]), std::optional<Enum>(value));
        QCOMPARE(ParseMember<Enum>(names[i].toUpper()), std::optional<Enum>(value));
    }
    const int past = static_cast<int>(names.size());
    QCOMPARE(MemberName(static_cast<Enum>(past)), QString::number(past));
    QCOMPARE(ParseMember<Enum>(QString::number(past)), std::nullopt);
}

void tst_AnnotationEnums::namesRoundTrip_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("AnnotationShapeKind") << QStringList{u"Stroke"_qs,    u"Arrow"_qs,   u"Rectangle"_qs, u"Blur"_qs,
                                                        u"Spotlight"_qs, u"Counter"_qs, u"Erasure"_qs};
    QTest::newRow("AnnotationLineStyle") << QStringList{u"Solid"_qs, u"DashLarge"_qs};
    QTest::newRow("ArrowAnnotationStyle")
        << QStringList{u"Designed"_qs,     u"Sharp"_qs,   u"Notch"_qs,       u"Curve"_qs, u"Taper"_qs, u"Chevron"_qs,
                       u"OpenTriangle"_qs, u"Diamond"_qs, u"OpenDiamond"_qs, u"Dot"_qs,   u"Ring"_qs};
    QTest::newRow("ShapeAnnotationKind") << QStringList{u"Rectangle"_qs, u"Ellipse"_qs};
    QTest::newRow("BlurMode") << QStringList{u"Blur"_qs, u"Mosaic"_qs};
    QTest::newRow("SpotlightShapeKind") << QStringList{u"Rectangle"_qs, u"Ellipse"_qs};
    QTest::newRow("EraserGestureMode") << QStringList{u"Rectangle"_qs, u"Brush"_qs};
    QTest::newRow("CounterSerialKind") << QStringList{u"Number"_qs, u"Letter"_qs, u"Roman"_qs, u"Chinese"_qs};
    QTest::newRow("CounterGlyphShape") << QStringList{u"Circle"_qs, u"RoundedSquare"_qs, u"Capsule"_qs};
    QTest::newRow("CounterFillMode") << QStringList{u"Solid"_qs, u"Outline"_qs, u"None"_qs};
}

void tst_AnnotationEnums::namesRoundTrip()
{
    QFETCH(QStringList, names);
    const QByteArray enumeration = QTest::currentDataTag();
    if (enumeration == "AnnotationShapeKind")
        CheckNames<AnnotationShapeKind>(names);
    else if (enumeration == "AnnotationLineStyle")
        CheckNames<AnnotationLineStyle>(names);
    else if (enumeration == "ArrowAnnotationStyle")
        CheckNames<ArrowAnnotationStyle>(names);
    else if (enumeration == "ShapeAnnotationKind")
        CheckNames<ShapeAnnotationKind>(names);
    else if (enumeration == "BlurMode")
        CheckNames<BlurMode>(names);
    else if (enumeration == "SpotlightShapeKind")
        CheckNames<SpotlightShapeKind>(names);
    else if (enumeration == "EraserGestureMode")
        CheckNames<EraserGestureMode>(names);
    else if (enumeration == "CounterSerialKind")
        CheckNames<CounterSerialKind>(names);
    else if (enumeration == "CounterGlyphShape")
        CheckNames<CounterGlyphShape>(names);
    else if (enumeration == "CounterFillMode")
        CheckNames<CounterFillMode>(names);
    else
        QFAIL("no such enumeration");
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
