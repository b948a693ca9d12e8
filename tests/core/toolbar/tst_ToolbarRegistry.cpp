#include "base/logging/AppLogger.h"
#include "core/toolbar/ToolbarRegistry.h"

#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Core::ToolbarRegistry;

namespace {

int WarnCount()
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot()) {
        if (entry.Level == u"WARN"_qs && entry.Message.startsWith(u"ToolbarRegistry: "_qs))
            ++count;
    }
    return count;
}

} // namespace

class tst_ToolbarRegistry : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void library_data();
    void library();
    void insertAndMigrate_data();
    void insertAndMigrate();
    void hasIdAndSlots();
};

void tst_ToolbarRegistry::normalize_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");
    const QString def = ToolbarRegistry::DefaultLayout();
    QTest::newRow("empty") << u""_qs << def << false;
    QTest::newRow("blank") << u"   "_qs << def << false;
    QTest::newRow("trim, case, alias, doubles, unknown") << u"ocr, Translate ,|,|,save,SAVE,quicksave,bogus,confirm"_qs
                                                         << u"ocr,translate,|,quicksave,confirm"_qs << false;
    QTest::newRow("already normal") << u"[mosaic+spotlight],|,brush,[arrow+text+|+rectangle],confirm"_qs
                                    << u"[mosaic+spotlight],|,brush,[arrow+text+|+rectangle],confirm"_qs << false;
    QTest::newRow("no-group id moves out")
        << u"[ocr+saveas+translate],cancel"_qs << u"[ocr+translate],saveas,cancel"_qs << false;
    QTest::newRow("group of one") << u"[ocr],brush"_qs << u"ocr,brush"_qs << false;
    QTest::newRow("repeated member") << u"[ocr+ocr],brush"_qs << u"ocr,brush"_qs << false;
    QTest::newRow("unknown members") << u"[a+b],brush"_qs << u"brush"_qs << false;
    QTest::newRow("fourth group dissolves")
        << u"[brush+arrow],[text+rectangle],[counter+eraser],[mosaic+spotlight],undo"_qs
        << u"[brush+arrow],[text+rectangle],[counter+eraser],mosaic,spotlight,undo"_qs << false;
    QTest::newRow("divider of a dissolved group")
        << u"[arrow+|+brush+mosaic],[spotlight+|+ocr+translate],[text+rectangle],[counter+eraser+|+undo]"_qs
        << u"[arrow+|+brush+mosaic],[spotlight+|+ocr+translate],[text+rectangle],counter,eraser,|,undo"_qs << false;
    QTest::newRow("dividers inside groups") << u"[brush+|+|+arrow+|],undo"_qs << u"[brush+|+arrow],undo"_qs << false;
    QTest::newRow("leading divider in group") << u"[|+brush+arrow]"_qs << u"[brush+arrow]"_qs << false;
    QTest::newRow("moved out, group dissolves") << u"[brush+|+cancel],ocr"_qs << u"brush,cancel,ocr"_qs << false;
    QTest::newRow("first occurrence wins") << u"[brush+arrow],brush,arrow,text"_qs << u"[brush+arrow],text"_qs << false;
    QTest::newRow("first occurrence wins, group later")
        << u"brush,[brush+arrow+text]"_qs << u"brush,[arrow+text]"_qs << false;
    QTest::newRow("outer dividers") << u"|,brush,|"_qs << u"brush"_qs << false;
    QTest::newRow("only dividers") << u"|,|"_qs << def << false;
    QTest::newRow("nothing known") << u"bogus"_qs << def << false;
    QTest::newRow("empty group token") << u"brush,[],arrow"_qs << def << true;
    QTest::newRow("comma inside brackets") << u"[brush+arrow,text]"_qs << def << true;
}

void tst_ToolbarRegistry::normalize()
{
    QFETCH(QString, layout);
    QFETCH(QString, expected);
    QFETCH(bool, warns);
    const int before = WarnCount();
    QCOMPARE(ToolbarRegistry::Normalize(layout), expected);
    QCOMPARE(WarnCount() - before, warns ? 1 : 0);
}

void tst_ToolbarRegistry::library_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mixed") << u"[ocr+translate],[translate+matting+sticker],junk,[saveas+brush]"_qs
                           << u"[ocr+translate],[matting+sticker]"_qs;
    QTest::newRow("dropped group keeps its ids") << u"[ocr],[ocr+translate]"_qs << u""_qs;
    QTest::newRow("blank") << u"  "_qs << u""_qs;
}

void tst_ToolbarRegistry::library()
{
    QFETCH(QString, library);
    QFETCH(QString, expected);
    QCOMPARE(ToolbarRegistry::SerializeLibrary(ToolbarRegistry::ParseLibrary(library)), expected);
}

void tst_ToolbarRegistry::insertAndMigrate_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("inserted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("after translate") << u"aivision,|,ocr,translate,|,brush"_qs << true
                                     << u"aivision,|,ocr,translate,matting,|,brush"_qs;
    QTest::newRow("after a group holding the anchor")
        << u"aivision,|,[ocr+translate],|,brush"_qs << true << u"aivision,|,[ocr+translate],matting,|,brush"_qs;
    QTest::newRow("before the first divider") << u"aivision,|,brush"_qs << true << u"aivision,matting,|,brush"_qs;
    QTest::newRow("at the end") << u"aivision,brush"_qs << true << u"aivision,brush,matting"_qs;
    QTest::newRow("already there") << u"brush,matting"_qs << false << u"brush,matting"_qs;
    QTest::newRow("already in a group") << u"[brush+matting]"_qs << false << u"[brush+matting]"_qs;
}

void tst_ToolbarRegistry::insertAndMigrate()
{
    QFETCH(QString, layout);
    QFETCH(bool, inserted);
    QFETCH(QString, expected);
    QStringList tokens = ToolbarRegistry::Parse(layout);
    QCOMPARE(ToolbarRegistry::MigrateTokens(&tokens), inserted);
    QCOMPARE(tokens.join(u','), expected);
    QVERIFY(!ToolbarRegistry::InsertTokenAfter(nullptr, u"x"_qs, {}));
}

void tst_ToolbarRegistry::hasIdAndSlots()
{
    QCOMPARE(ToolbarRegistry::SlotCount(ToolbarRegistry::Parse(u"[brush+arrow],|,text"_qs)), 2);
    QVERIFY(ToolbarRegistry::HasId({u"save"_qs}, u"quicksave"_qs));
    QVERIFY(!ToolbarRegistry::HasId({u"quicksave"_qs}, u"save"_qs));
    QVERIFY(!ToolbarRegistry::HasId({u"|"_qs}, u"|"_qs));
    QCOMPARE(ToolbarRegistry::Find(u"SAVE"_qs)->Id, u"quicksave"_qs);
    QCOMPARE(ToolbarRegistry::Buttons().size(), 21);
}

QTEST_GUILESS_MAIN(tst_ToolbarRegistry)
#include "tst_ToolbarRegistry.moc"
