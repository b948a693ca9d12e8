#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarScenes.h"

#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;

Q_DECLARE_METATYPE(ToolbarScene)

class tst_ToolbarScenes : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void library_data();
    void library();
    void keysAndWrites();
    void canHide_data();
    void canHide();
    void captureHidesEverything();
};

void tst_ToolbarScenes::normalize_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("expected");
    const auto sticker = ToolbarScene::StickerAnnotation;
    QTest::newRow("sticker, empty") << sticker << u""_qs
                                    << u"mosaic,spotlight,|,brush,arrow,text,rectangle,counter,eraser,clearall,undo"_qs;
    QTest::newRow("sticker, no drawing tool") << sticker << u"undo,clearall"_qs << u"brush,undo,clearall"_qs;
    QTest::newRow("sticker, foreign id in group")
        << sticker << u"[Brush+ARROW+ocr],undo"_qs << u"[brush+arrow],undo"_qs;
    QTest::newRow("sticker, nothing known")
        << sticker << u"ocr,|"_qs << u"mosaic,spotlight,|,brush,arrow,text,rectangle,counter,eraser,clearall,undo"_qs;
    QTest::newRow("sticker, malformed")
        << sticker << u"[brush+arrow"_qs
        << u"mosaic,spotlight,|,brush,arrow,text,rectangle,counter,eraser,clearall,undo"_qs;
    QTest::newRow("preparation, required appended")
        << ToolbarScene::RecordPreparation << u"quality,|,audio"_qs << u"quality,|,audio,start"_qs;
    QTest::newRow("preparation, required never grouped")
        << ToolbarScene::RecordPreparation << u"[start+audio+quality]"_qs << u"[audio+quality],start"_qs;
    QTest::newRow("preparation, empty pieces")
        << ToolbarScene::RecordPreparation << u"audio,,|,,quality"_qs << u"audio,|,quality,start"_qs;
    QTest::newRow("control") << ToolbarScene::RecordControl << u"[pause+restart+finish],fx"_qs
                             << u"[pause+restart],finish,fx"_qs;
    QTest::newRow("preview, one-of put first")
        << ToolbarScene::VideoPreview << u"playback,|,export,close"_qs << u"copy,playback,|,export,close"_qs;
    QTest::newRow("preview, close only") << ToolbarScene::VideoPreview << u"close"_qs << u"copy,close"_qs;
    QTest::newRow("preview, doubled divider")
        << ToolbarScene::VideoPreview << u"export,|,|,close"_qs << u"copy,export,|,close"_qs;
    QTest::newRow("long scroll") << ToolbarScene::LongScroll << u"sticker"_qs << u"sticker,cancel,finish"_qs;
    QTest::newRow("long scroll, required out of group")
        << ToolbarScene::LongScroll << u"[cancel+finish+trim]"_qs << u"trim,cancel,finish"_qs;
}

void tst_ToolbarScenes::normalize()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, layout);
    QFETCH(QString, expected);
    QCOMPARE(ToolbarScenes::Definition(scene).Normalize(layout), expected);
}

void tst_ToolbarScenes::library_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sticker") << ToolbarScene::StickerAnnotation
                             << u"[brush+arrow],[arrow+text+counter],[mosaic+spotlight]"_qs
                             << u"mosaic,spotlight,|,brush,undo"_qs << u"[text+counter]"_qs;
    QTest::newRow("preview") << ToolbarScene::VideoPreview << u"[copy+close+quicksave],[export+saveas]"_qs
                             << u"copy,playback,close"_qs << u"[export+saveas]"_qs;
}

void tst_ToolbarScenes::library()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, library);
    QFETCH(QString, bar);
    QFETCH(QString, expected);
    const auto& definition = ToolbarScenes::Definition(scene);
    const QStringList tokens = definition.Parse(bar);
    QCOMPARE(definition.ParseLibrary(library, &tokens).join(u','), expected);
}

void tst_ToolbarScenes::keysAndWrites()
{
    QCOMPARE(ToolbarScenes::GroupsKey(ToolbarScene::Capture), u"ToolbarGroups"_qs);
    QCOMPARE(ToolbarScenes::GroupsKey(ToolbarScene::VideoPreview), u"VideoPreviewToolbarGroups"_qs);
    QCOMPARE(ToolbarScenes::Definition(ToolbarScene::RecordControl).Find(u"finish"_qs)->Label, u"结束录制"_qs);
    QVERIFY(ToolbarScenes::Definition(ToolbarScene::LongScroll).Find(u"save"_qs) == nullptr);
    // Extra buttons are a name only; catalogue tools keep their icons.
    const auto& preview = ToolbarScenes::Definition(ToolbarScene::VideoPreview);
    for (const char* id : {"copy", "close", "playback", "export"}) {
        const auto* extra = preview.Find(QString::fromLatin1(id));
        QVERIFY(extra->Icon.isEmpty() && !extra->Color && extra->IconScale == 1.0 && !extra->FilledIcon);
    }
    QVERIFY(preview.Find(u"saveas"_qs)->FilledIcon);
    QVERIFY(!preview.Find(u"saveas"_qs)->Icon.isEmpty());
    QVERIFY(ToolbarScenes::Definition(ToolbarScene::RecordControl).Find(u"finish"_qs)->Icon.isEmpty());

    AppSettings settings;
    QCOMPARE(ToolbarScenes::Write(settings, ToolbarScene::VideoPreview, u"close"_qs), u"copy,close"_qs);
    QVERIFY(!settings.LongScrollStickerMigrated);
    ToolbarScenes::Write(settings, ToolbarScene::LongScroll, u"sticker"_qs);
    QVERIFY(settings.LongScrollStickerMigrated);
    QCOMPARE(settings.LongScrollToolbarLayout, u"sticker,cancel,finish"_qs);
    // With the bar excluded, a group may not repeat a tool on it.
    QCOMPARE(
        ToolbarScenes::WriteGroups(settings, ToolbarScene::LongScroll, u"[sticker+trim],[axis+autoscroll]"_qs, true),
        u"[axis+autoscroll]"_qs);
    QCOMPARE(ToolbarScenes::WriteGroups(settings, ToolbarScene::LongScroll, u"[sticker+trim]"_qs, false),
             u"[sticker+trim]"_qs);
    QCOMPARE(ToolbarScenes::ReadGroups(settings, ToolbarScene::LongScroll), u"[sticker+trim]"_qs);
}

void tst_ToolbarScenes::canHide_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("canHide");
    const QString preview = u"playback,|,export,|,copy,quicksave,saveas,close"_qs;
    QTest::newRow("required close") << ToolbarScene::VideoPreview << preview << u"close"_qs << false;
    QTest::newRow("copy with other savers") << ToolbarScene::VideoPreview << preview << u"copy"_qs << true;
    QTest::newRow("last saver") << ToolbarScene::VideoPreview << u"playback,copy,close"_qs << u"copy"_qs << false;
    QTest::newRow("group of the only savers")
        << ToolbarScene::VideoPreview << u"[copy+quicksave],close"_qs << u"[copy+quicksave]"_qs << false;
    QTest::newRow("last drawing tool") << ToolbarScene::StickerAnnotation << u"brush,undo"_qs << u"brush"_qs << false;
    QTest::newRow("no one-of id") << ToolbarScene::StickerAnnotation << u"brush,undo"_qs << u"undo"_qs << true;
    QTest::newRow("required in a group") << ToolbarScene::LongScroll << u"axis,[trim+cancel],finish"_qs
                                         << u"[trim+cancel]"_qs << false;
}

void tst_ToolbarScenes::canHide()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, bar);
    QFETCH(QString, token);
    QFETCH(bool, canHide);
    QCOMPARE(ToolbarScenes::Definition(scene).CanHide(token, bar.split(u',')), canHide);
}

void tst_ToolbarScenes::captureHidesEverything()
{
    const auto& capture = ToolbarScenes::Definition(ToolbarScene::Capture);
    const QStringList bar = capture.Parse(u"[brush+arrow],confirm"_qs);
    for (const QString& token : bar)
        QVERIFY2(capture.CanHide(token, bar), qPrintable(token));
    QVERIFY(capture.CanHide(u"cancel"_qs, {u"cancel"_qs}));
}

QTEST_GUILESS_MAIN(tst_ToolbarScenes)
#include "tst_ToolbarScenes.moc"
