#include "themes/MenuGestureConverter.h"

#include <QKeySequence>
#include <QTest>

using Ostrane::Themes::MenuGestureConverter;

class tst_MenuGestureConverter : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
};

void tst_MenuGestureConverter::convert_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const auto keys = [](const char* sequence) {
        return QVariant::fromValue(QKeySequence(QString::fromLatin1(sequence)));
    };
    QTest::newRow("ctrl shift letter") << keys("Ctrl+Shift+S") << u"Ctrl+Shift+S"_qs;
    QTest::newRow("modifiers in the store's order") << keys("Shift+Alt+Ctrl+A") << u"Ctrl+Alt+Shift+A"_qs;
    QTest::newRow("meta is the windows key") << keys("Meta+E") << u"Win+E"_qs;
    QTest::newRow("plain delete") << keys("Del") << u"Del"_qs;
    QTest::newRow("escape") << keys("Esc") << u"Esc"_qs;
    QTest::newRow("digit") << keys("Ctrl+1") << u"Ctrl+1"_qs;
    QTest::newRow("function key") << keys("F5") << u"F5"_qs;
    QTest::newRow("only the first chord") << keys("Ctrl+K, Ctrl+C") << u"Ctrl+K"_qs;
    QTest::newRow("empty sequence") << QVariant::fromValue(QKeySequence()) << QString();
    QTest::newRow("a text is no gesture") << QVariant(u"Ctrl+S"_qs) << QString();
    QTest::newRow("a number is no gesture") << QVariant(42) << QString();
    QTest::newRow("no value") << QVariant() << QString();
}

void tst_MenuGestureConverter::convert()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(MenuGestureConverter::Convert(value), text);
}

QTEST_GUILESS_MAIN(tst_MenuGestureConverter)
#include "tst_MenuGestureConverter.moc"
