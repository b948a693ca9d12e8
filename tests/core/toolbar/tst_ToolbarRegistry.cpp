#include "base/logging/AppLogger.h"
#include "controls/PathMarkup.h"
#include "core/toolbar/ToolbarRegistry.h"

#include <QRegularExpression>
#include <QTest>

using Ostrane::Controls::PathMarkup;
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
    void catalogue_data();
    void catalogue();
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

void tst_ToolbarRegistry::catalogue_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("color");
    // Empty for our own artwork, which only has to parse.
    QTest::addColumn<QString>("icon");
    const auto row = [](const char* id, const QString& label, bool filled, double scale, const QString& color,
                        const QString& icon) { QTest::newRow(id) << label << filled << scale << color << icon; };
    row("aivision", u"AI 识图"_qs, true, 1.0, {}, {});
    row("mosaic", u"马赛克"_qs, true, 0.906, {},
        u"F0 M 7 4 H 17 A 3 3 0 0 1 20 7 V 17 A 3 3 0 0 1 17 20 H 7 A 3 3 0 0 1 4 17 V 7 A 3 3 0 0 1 7 4 Z "
        "M 12 12 H 20 V 7 A 3 3 0 0 0 17 4 H 12 Z M 12 12 H 4 V 17 A 3 3 0 0 0 7 20 H 12 Z"_qs);
    row("spotlight", u"聚光灯"_qs, true, 1.0, {},
        u"M 7 4 H 17 A 3 3 0 0 1 20 7 V 17 A 3 3 0 0 1 17 20 H 7 A 3 3 0 0 1 4 17 V 7 A 3 3 0 0 1 7 4 Z "
        "M 12 8 A 4 4 0 1 0 12 16 A 4 4 0 1 0 12 8 Z"_qs);
    row("longscroll", u"长截图"_qs, false, 1.0, {},
        u"M 4 10 V 7 A 3 3 0 0 1 7 4 H 17 A 3 3 0 0 1 20 7 V 10 M 10 18 A 2 2 0 1 1 6 18 A 2 2 0 1 1 10 18 "
        "M 18 18 A 2 2 0 1 1 14 18 A 2 2 0 1 1 18 18 M 9.3 16.4 L 16.5 7.5 M 14.7 16.4 L 7.5 7.5"_qs);
    row("record", u"录屏"_qs, true, 1.1125, {},
        u"M 16,8 A 8,8 0 1 1 0,8 A 8,8 0 1 1 16,8 Z M 1.8,8 A 6.2,6.2 0 1 0 14.2,8 A 6.2,6.2 0 1 0 1.8,8 Z "
        "M 11.2,8 A 3.2,3.2 0 1 1 4.8,8 A 3.2,3.2 0 1 1 11.2,8 Z"_qs);
    row("ocr", u"文字识别"_qs, false, 1.0, {},
        u"M 8 4 H 7 A 3 3 0 0 0 4 7 V 8 M 16 4 H 17 A 3 3 0 0 1 20 7 V 8 M 20 16 V 17 A 3 3 0 0 1 17 20 H 16 "
        "M 8 20 H 7 A 3 3 0 0 1 4 17 V 16 M 12 7 L 8.5 17 M 12 7 L 15.5 17 M 10 13 H 14"_qs);
    row("translate", u"翻译"_qs, false, 1.0, {},
        u"M 16 4 H 17 A 3 3 0 0 1 20 7 V 8 M 8 20 H 7 A 3 3 0 0 1 4 17 V 16 M 4 7 H 12 V 11 H 4 Z M 8 4 V 15 "
        "M 16 10 L 12 20 M 16 10 L 20 20 M 14 15 H 18"_qs);
    row("matting", u"智能抠图"_qs, true, 1.1125, {}, {});
    row("brush", u"画笔"_qs, false, 1.0, {},
        u"M 4 20 L 4 16 L 16 4 A 2.8 2.8 0 0 1 20 8 L 8 20 Z M 14.5 5.5 L 18.5 9.5 M 4 16 L 8 20 M 4 20 L 6 18"_qs);
    row("arrow", u"箭头"_qs, false, 1.0, {}, u"M 4 20 L 20 4 M 10 4 H 20 V 14"_qs);
    row("text", u"文本"_qs, false, 1.0, {}, u"M 4 20 L 10 6 A 2 2 0 0 1 14 6 L 20 20 M 8 14 H 16"_qs);
    row("rectangle", u"形状"_qs, false, 1.0, {},
        u"M 7 4 H 11 A 3 3 0 0 1 14 7 V 11 A 3 3 0 0 1 11 14 H 7 A 3 3 0 0 1 4 11 V 7 A 3 3 0 0 1 7 4 Z "
        "M 20 15 A 5 5 0 1 1 10 15 A 5 5 0 1 1 20 15 Z"_qs);
    row("counter", u"序号"_qs, false, 1.0, {},
        u"M 20 12 A 8 8 0 1 1 4 12 A 8 8 0 1 1 20 12 Z M 10 9 L 12 8 V 16 M 10 16 H 14"_qs);
    row("watermark", u"水印"_qs, false, 1.0, {}, u"M 4 12 L 12 4 M 4 20 L 20 4 M 12 20 L 20 12"_qs);
    row("eraser", u"橡皮擦"_qs, true, 1.0, {}, {});
    row("undo", u"撤销"_qs, false, 1.0, {},
        u"M 9 10 L 4 15 L 9 20 M 4 15 H 14.5 A 5.5 5.5 0 0 0 20 9.5 A 5.5 5.5 0 0 0 14.5 4 H 10"_qs);
    row("sticker", u"贴图"_qs, true, 1.0, {}, {});
    row("quicksave", u"快速保存"_qs, false, 1.0, {},
        u"M 12 4 V 14 M 7 9 L 12 14 L 17 9 M 4 15 V 17 A 3 3 0 0 0 7 20 H 17 A 3 3 0 0 0 20 17 V 15"_qs);
    row("saveas", u"另存为"_qs, true, 1.0, {}, {});
    row("cancel", u"取消"_qs, false, 1.0, u"#FF5555"_qs, u"M 5 5 L 19 19 M 19 5 L 5 19"_qs);
    row("confirm", u"完成"_qs, false, 1.0, u"#07C160"_qs, u"M 4 13 L 10 19 L 20 4"_qs);
}

void tst_ToolbarRegistry::catalogue()
{
    QFETCH(QString, label);
    QFETCH(bool, filled);
    QFETCH(double, scale);
    QFETCH(QString, color);
    QFETCH(QString, icon);
    const QString id = QString::fromLatin1(QTest::currentDataTag());
    // Catalogue order is the default layout's order.
    const QStringList order = ToolbarRegistry::DefaultLayout().split(u',').filter(QRegularExpression(u"^[a-z]+$"_qs));
    const qsizetype index = order.indexOf(id);
    QCOMPARE_GE(index, 0);
    QCOMPARE(ToolbarRegistry::Buttons().size(), order.size());
    const auto& button = ToolbarRegistry::Buttons()[index];
    QCOMPARE(button.Id, id);
    QCOMPARE(button.Label, label);
    QCOMPARE(button.FilledIcon, filled);
    QCOMPARE(button.IconScale, scale);
    QCOMPARE(button.Color, color.isEmpty() ? std::nullopt : std::optional<QString>(color));
    if (!icon.isEmpty())
        QCOMPARE(button.Icon, icon);
    const std::optional<QPainterPath> path = PathMarkup::Parse(button.Icon);
    QVERIFY(path.has_value());
    QVERIFY(!path->isEmpty());
}

QTEST_GUILESS_MAIN(tst_ToolbarRegistry)
#include "tst_ToolbarRegistry.moc"
