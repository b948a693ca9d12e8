#include "core/FontSubstitutions.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class tst_FontSubstitutions : public QObject
{
    Q_OBJECT

private slots:
    void storedNamesResolveToInstalledFonts_data();
    void storedNamesResolveToInstalledFonts();
};

void tst_FontSubstitutions::storedNamesResolveToInstalledFonts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("chinese UI") << u"Microsoft YaHei UI"_qs << u"Noto Sans CJK SC"_qs;
    QTest::newRow("latin UI") << u"Segoe UI"_qs << u"Noto Sans CJK SC"_qs;
    QTest::newRow("toolkit") << u"Inter"_qs << u"Noto Sans CJK SC"_qs;
    QTest::newRow("code") << u"Consolas"_qs << u"DejaVu Sans Mono"_qs;
}

void tst_FontSubstitutions::storedNamesResolveToInstalledFonts()
{
    QFETCH(QString, stored);
    QFETCH(QString, drawn);
    Ostrane::Core::InstallFontSubstitutions();
    QCOMPARE(QFontInfo(QFont(stored)).family(), drawn);
}

QTEST_MAIN(tst_FontSubstitutions)
#include "tst_FontSubstitutions.moc"
