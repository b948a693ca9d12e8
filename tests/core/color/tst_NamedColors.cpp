#include "core/color/NamedColors.h"

#include <QColor>
#include <QTest>

using Ostrane::Core::NamedColors;

class tst_NamedColors : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsTheCssValues();
    void lookUp_data();
    void lookUp();
};

// QColor knows the SVG colour table, a superset with the same values: every
// typed value must agree with it.
void tst_NamedColors::tableHoldsTheCssValues()
{
    QCOMPARE(NamedColors::All().size(), size_t(NamedColors::Count));
    for (const NamedColors::Entry& entry : NamedColors::All()) {
        if (entry.Name == QLatin1StringView("transparent"))
            continue;
        const QColor reference = QColor::fromString(entry.Name);
        QVERIFY2(reference.isValid(), entry.Name.data());
        QCOMPARE(QColor::fromRgba(entry.Argb), reference);
    }
}

void tst_NamedColors::lookUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint>("argb");
    QTest::newRow("lower") << u"red"_qs << true << 0xFFFF0000u;
    QTest::newRow("upper") << u"RED"_qs << true << 0xFFFF0000u;
    QTest::newRow("mixed case") << u"DarkSlateGray"_qs << true << 0xFF2F4F4Fu;
    QTest::newRow("first") << u"aliceblue"_qs << true << 0xFFF0F8FFu;
    QTest::newRow("last") << u"YellowGreen"_qs << true << 0xFF9ACD32u;
    QTest::newRow("longest") << u"lightgoldenrodyellow"_qs << true << 0xFFFAFAD2u;
    QTest::newRow("transparent is white at alpha 0") << u"Transparent"_qs << true << 0x00FFFFFFu;
    QTest::newRow("grey spelling") << u"grey"_qs << false << 0u;
    QTest::newRow("dark grey spelling") << u"darkslategrey"_qs << false << 0u;
    QTest::newRow("newer keyword") << u"rebeccapurple"_qs << false << 0u;
    QTest::newRow("two words") << u"light blue"_qs << false << 0u;
    QTest::newRow("padded") << u" red"_qs << false << 0u;
    QTest::newRow("full-width letters") << u"ｒｅｄ"_qs << false << 0u;
    QTest::newRow("too long") << u"lightgoldenrodyellowx"_qs << false << 0u;
    QTest::newRow("empty") << QString() << false << 0u;
}

void tst_NamedColors::lookUp()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(uint, argb);
    const NamedColors::Entry* entry = NamedColors::Find(name);
    QCOMPARE(entry != nullptr, found);
    QCOMPARE(NamedColors::Contains(name), found);
    if (entry) {
        QCOMPARE(entry->Argb, argb);
        QCOMPARE(QString(entry->Name), name.toLower());
    }
}

QTEST_APPLESS_MAIN(tst_NamedColors)
#include "tst_NamedColors.moc"
