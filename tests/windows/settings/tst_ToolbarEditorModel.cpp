#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ToolbarRegistry;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::ToolbarEditorModel;
using Cards = QList<QStringList>;

Q_DECLARE_METATYPE(ToolbarScene)

namespace {

QStringList Split(const QString& tokens)
{
    return tokens.isEmpty() ? QStringList() : tokens.split(u',');
}

// "a+b;c" is two cards; "-" alone is one empty card.
Cards CardsOf(const QString& text)
{
    Cards cards;
    if (text.isEmpty())
        return cards;
    for (const QString& card : text.split(u';'))
        cards.append(card == u"-" ? QStringList() : card.split(u'+'));
    return cards;
}

// A model on a scene of this settings copy whose bar and cards are set as given.
ToolbarEditorModel ModelWith(ToolbarScene scene, const QString& draft, const QString& cards)
{
    AppSettings settings;
    ToolbarEditorModel model;
    model.LoadScene(settings, scene);
    model.SetToolbarDraft(Split(draft));
    model.SetToolbarCards(CardsOf(cards));
    return model;
}

} // namespace

// The toolbar editor's state over a settings copy, without any widget.
class tst_ToolbarEditorModel : public QObject
{
    Q_OBJECT

private slots:
    void loadingBuildsCardsBarFirstThenLibrary_data();
    void loadingBuildsCardsBarFirstThenLibrary();
    void cardOwningToken_data();
    void cardOwningToken();
    void syncWritesCardsBackIntoTheBar_data();
    void syncWritesCardsBackIntoTheBar();
    void normalizeTakesBarToolsOutOfOffBarCards_data();
    void normalizeTakesBarToolsOutOfOffBarCards();
    void detachToolFromHome_data();
    void detachToolFromHome();
    void normalizeCardMembers_data();
    void normalizeCardMembers();
    void moveToolbarCell_data();
    void moveToolbarCell();
    void hideToolbarCell_data();
    void hideToolbarCell();
    void queries();
    void savingWritesOnlyTheEditedScene_data();
    void savingWritesOnlyTheEditedScene();
    void emptyCardLivesUntilTheSceneIsLeft();
    void resetGoesBackToTheDefault();
    void groupCardCountWords_data();
    void groupCardCountWords();
    void pageTexts();
    void groupColumns_data();
    void groupColumns();
};

void tst_ToolbarEditorModel::loadingBuildsCardsBarFirstThenLibrary_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("cards");
    QTest::newRow("bar groups in bar order, then the library")
        << ToolbarScene::Capture << u"aivision,[mosaic+spotlight],|,[brush+arrow],text,confirm"_qs
        << u"[ocr+translate],[eraser+undo]"_qs << u"mosaic+spotlight;brush+arrow;ocr+translate;eraser+undo"_qs;
    QTest::newRow("a library group sharing a bar group's tool makes no card")
        << ToolbarScene::Capture << u"[brush+arrow],text,confirm"_qs << u"[arrow+undo],[ocr+translate]"_qs
        << u"brush+arrow;ocr+translate"_qs;
    QTest::newRow("no groups") << ToolbarScene::Capture << QString() << QString() << QString();
    QTest::newRow("sticker library without the bar's tools")
        << ToolbarScene::StickerAnnotation << u"[brush+arrow],text"_qs << u"[text+counter],[rectangle+eraser]"_qs
        << u"brush+arrow;rectangle+eraser"_qs;
}

void tst_ToolbarEditorModel::loadingBuildsCardsBarFirstThenLibrary()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, layout);
    QFETCH(QString, library);
    QFETCH(QString, cards);
    AppSettings settings;
    ToolbarScenes::Write(settings, scene, layout);
    ToolbarScenes::WriteGroups(settings, scene, library, false);
    ToolbarEditorModel model;
    model.LoadScene(settings, scene);
    QCOMPARE(model.Scene(), scene);
    QCOMPARE(model.ToolbarDraft(), ToolbarScenes::Definition(scene).Parse(layout));
    QCOMPARE(model.ToolbarCards(), CardsOf(cards));
}

void tst_ToolbarEditorModel::cardOwningToken_data()
{
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("members");
    QTest::addColumn<int>("owner");
    QTest::newRow("tie goes to the earlier card") << u"brush+arrow;arrow+text"_qs << u"arrow"_qs << 0;
    QTest::newRow("most shared tools") << u"brush+arrow;arrow+text"_qs << u"arrow,text"_qs << 1;
    QTest::newRow("ignoring case") << u"brush+arrow"_qs << u"BRUSH"_qs << 0;
    QTest::newRow("dividers do not count") << u"|+brush;|+arrow"_qs << u"|"_qs << -1;
    QTest::newRow("no shared tool") << u"brush+arrow"_qs << u"ocr"_qs << -1;
    QTest::newRow("empty card owns nothing") << u"-"_qs << u"brush"_qs << -1;
}

void tst_ToolbarEditorModel::cardOwningToken()
{
    QFETCH(QString, cards);
    QFETCH(QString, members);
    QFETCH(int, owner);
    const ToolbarEditorModel model = ModelWith(ToolbarScene::Capture, {}, cards);
    QCOMPARE(model.CardOwningToken(Split(members)), owner);
}

void tst_ToolbarEditorModel::syncWritesCardsBackIntoTheBar_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("synced");
    QTest::addColumn<QString>("cardsAfter");
    QTest::newRow("a card down to one tool becomes that tool in place")
        << u"aivision,[brush+arrow],text"_qs << u"brush;ocr+translate"_qs << u"aivision,brush,text"_qs
        << u"ocr+translate"_qs;
    QTest::newRow("grown card") << u"aivision,[brush+arrow],text"_qs << u"brush+arrow+|+undo"_qs
                                << u"aivision,[brush+arrow+|+undo],text"_qs << u"brush+arrow+|+undo"_qs;
    QTest::newRow("token without owner stays")
        << u"[brush+arrow],text"_qs << u"ocr+translate"_qs << u"[brush+arrow],text"_qs << u"ocr+translate"_qs;
    QTest::newRow("head changed") << u"[brush+arrow],text"_qs << u"arrow+brush"_qs << u"[arrow+brush],text"_qs
                                  << u"arrow+brush"_qs;
}

void tst_ToolbarEditorModel::syncWritesCardsBackIntoTheBar()
{
    QFETCH(QString, draft);
    QFETCH(QString, cards);
    QFETCH(QString, synced);
    QFETCH(QString, cardsAfter);
    ToolbarEditorModel model = ModelWith(ToolbarScene::Capture, draft, cards);
    model.SyncCardsIntoDraft();
    QCOMPARE(model.ToolbarDraft(), Split(synced));
    QCOMPARE(model.ToolbarCards(), CardsOf(cardsAfter));
}

void tst_ToolbarEditorModel::normalizeTakesBarToolsOutOfOffBarCards_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("cardsAfter");
    QTest::newRow("sticker: the first drawing tool comes back")
        << ToolbarScene::StickerAnnotation << u"clearall,undo"_qs << u"brush+arrow+|;counter+text"_qs
        << u"brush,clearall,undo"_qs << u"arrow;counter+text"_qs;
    QTest::newRow("recording bar: the required finish comes back")
        << ToolbarScene::RecordControl << u"fx,pause"_qs << u"finish+restart"_qs << u"fx,pause,finish"_qs
        << u"restart"_qs;
    QTest::newRow("a card on the bar keeps its tools")
        << ToolbarScene::StickerAnnotation << u"[brush+arrow],undo"_qs << u"brush+arrow"_qs << u"[brush+arrow],undo"_qs
        << u"brush+arrow"_qs;
    QTest::newRow("capture: cards stay as they are") << ToolbarScene::Capture << u"aivision,ocr"_qs
                                                     << u"aivision+ocr"_qs << u"aivision,ocr"_qs << u"aivision+ocr"_qs;
}

void tst_ToolbarEditorModel::normalizeTakesBarToolsOutOfOffBarCards()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, draft);
    QFETCH(QString, cards);
    QFETCH(QString, normalized);
    QFETCH(QString, cardsAfter);
    ToolbarEditorModel model = ModelWith(scene, draft, cards);
    model.NormalizeToolbarDraft();
    QCOMPARE(model.ToolbarDraft(), Split(normalized));
    QCOMPARE(model.ToolbarCards(), CardsOf(cardsAfter));
}

void tst_ToolbarEditorModel::detachToolFromHome_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("cards");
    QTest::newRow("plain bar cell, ignoring case")
        << u"TEXT"_qs << u"aivision,[brush+arrow]"_qs << u"brush+arrow;ocr+translate"_qs;
    QTest::newRow("from its card") << u"ocr"_qs << u"aivision,[brush+arrow],text"_qs << u"brush+arrow;translate"_qs;
    QTest::newRow("a group member leaves its card")
        << u"brush"_qs << u"aivision,[brush+arrow],text"_qs << u"arrow;ocr+translate"_qs;
    QTest::newRow("card removal compares exactly")
        << u"OCR"_qs << u"aivision,[brush+arrow],text"_qs << u"brush+arrow;ocr+translate"_qs;
}

void tst_ToolbarEditorModel::detachToolFromHome()
{
    QFETCH(QString, id);
    QFETCH(QString, draft);
    QFETCH(QString, cards);
    ToolbarEditorModel model =
        ModelWith(ToolbarScene::Capture, u"aivision,[brush+arrow],text"_qs, u"brush+arrow;ocr+translate"_qs);
    model.DetachToolFromHome(id);
    QCOMPARE(model.ToolbarDraft(), Split(draft));
    QCOMPARE(model.ToolbarCards(), CardsOf(cards));
}

void tst_ToolbarEditorModel::normalizeCardMembers_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("front and doubles") << u"|+|+brush+|+|+arrow+|"_qs << u"brush+|+arrow+|"_qs;
    QTest::newRow("only dividers") << u"|+|"_qs << u"-"_qs;
    QTest::newRow("clean") << u"brush+arrow"_qs << u"brush+arrow"_qs;
}

void tst_ToolbarEditorModel::normalizeCardMembers()
{
    QFETCH(QString, card);
    QFETCH(QString, normalized);
    ToolbarEditorModel model = ModelWith(ToolbarScene::Capture, {}, card);
    model.NormalizeCardMembers(0);
    model.NormalizeCardMembers(5);
    QCOMPARE(model.ToolbarCards(), CardsOf(normalized));
}

void tst_ToolbarEditorModel::moveToolbarCell_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("draft");
    QTest::newRow("forward") << 1 << 0 << true << u"b,a,c,d"_qs;
    QTest::newRow("back") << 1 << 2 << true << u"a,c,b,d"_qs;
    QTest::newRow("to the end") << 0 << 3 << true << u"b,c,d,a"_qs;
    QTest::newRow("past the end is clamped") << 0 << 99 << true << u"b,c,d,a"_qs;
    QTest::newRow("before the start is clamped") << 3 << -4 << true << u"d,a,b,c"_qs;
    QTest::newRow("from outside") << 4 << 0 << false << u"a,b,c,d"_qs;
    QTest::newRow("from negative") << -1 << 0 << false << u"a,b,c,d"_qs;
}

void tst_ToolbarEditorModel::moveToolbarCell()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(QString, draft);
    ToolbarEditorModel model = ModelWith(ToolbarScene::Capture, u"a,b,c,d"_qs, {});
    QCOMPARE(model.MoveToolbarCell(from, to), moved);
    QCOMPARE(model.ToolbarDraft(), Split(draft));
}

void tst_ToolbarEditorModel::hideToolbarCell_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("a plain capture tool") << ToolbarScene::Capture << u"aivision,ocr"_qs << 1 << true;
    QTest::newRow("the sticker bar's last drawing tool")
        << ToolbarScene::StickerAnnotation << u"brush,clearall,undo"_qs << 0 << false;
    QTest::newRow("a sticker drawing tool with another left")
        << ToolbarScene::StickerAnnotation << u"brush,arrow,undo"_qs << 0 << true;
    QTest::newRow("the recording bar's finish") << ToolbarScene::RecordControl << u"fx,pause,finish"_qs << 2 << false;
    QTest::newRow("outside the bar") << ToolbarScene::Capture << u"aivision,ocr"_qs << 2 << false;
}

void tst_ToolbarEditorModel::hideToolbarCell()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, draft);
    QFETCH(int, index);
    QFETCH(bool, hidden);
    ToolbarEditorModel model = ModelWith(scene, draft, {});
    QCOMPARE(model.CanHideToolbarCell(index), hidden);
    QCOMPARE(model.HideToolbarCell(index), hidden);
    QStringList expected = Split(draft);
    if (hidden)
        expected.removeAt(index);
    QCOMPARE(model.ToolbarDraft(), expected);
}

void tst_ToolbarEditorModel::queries()
{
    const ToolbarEditorModel model =
        ModelWith(ToolbarScene::Capture, u"aivision,[brush+arrow],|,text,[ocr+translate]"_qs,
                  u"brush+arrow;undo+eraser;ocr+translate"_qs);
    QCOMPARE(model.BarIndexOfCard(0), 1);
    QCOMPARE(model.BarIndexOfCard(1), -1);
    QCOMPARE(model.BarIndexOfCard(2), 4);
    QCOMPARE(model.BarIndexOfCard(3), -1);
    QCOMPARE(model.BarIndexOfCard(-1), -1);
    QVERIFY(model.CardOnBar(0));
    QVERIFY(!model.CardOnBar(1));
    QCOMPARE(model.OnBarCardCount(), 2);
    QCOMPARE(model.CardIndexOfTool(u"ERASER"_qs), 1);
    QCOMPARE(model.CardIndexOfTool(u"record"_qs), -1);
    // On the bar, inside a bar group, in an off-bar card, nowhere.
    QVERIFY(model.IsToolUsed(u"aivision"_qs));
    QVERIFY(model.IsToolUsed(u"Arrow"_qs));
    QVERIFY(model.IsToolUsed(u"undo"_qs));
    QVERIFY(!model.IsToolUsed(u"record"_qs));
    QVERIFY(!model.IsToolUsed(u"|"_qs));
    QCOMPARE(model.ToolName(u"brush"_qs), ToolbarRegistry::Find(u"brush"_qs)->Label);
    QCOMPARE(model.ToolName(u"[brush+arrow]"_qs), ToolbarRegistry::Find(u"brush"_qs)->Label + u"工具组"_qs);
    QCOMPARE(model.ToolName(u"[nothing+known]"_qs), u"工具组"_qs);
    QCOMPARE(model.ToolName(u"zzz"_qs), u"zzz"_qs);
    // Each scene resolves with its own tools.
    const ToolbarEditorModel sticker = ModelWith(ToolbarScene::StickerAnnotation, u"brush,clearall"_qs, {});
    QVERIFY(sticker.FindToolbarTool(u"clearall"_qs));
    QVERIFY(!sticker.FindToolbarTool(u"aivision"_qs));
    QVERIFY(model.FindToolbarTool(u"save"_qs));
    QCOMPARE(sticker.MakeToolbarGroupToken({u"brush"_qs, u"aivision"_qs, u"arrow"_qs}), u"[brush+arrow]"_qs);
    QCOMPARE(model.CleanToolbarGroup({u"|"_qs, u"brush"_qs, u"zzz"_qs, u"arrow"_qs, u"|"_qs}),
             (QStringList{u"brush"_qs, u"arrow"_qs}));
}

void tst_ToolbarEditorModel::savingWritesOnlyTheEditedScene_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("library");
    QTest::newRow("capture: off-bar cards of two or more tools")
        << ToolbarScene::Capture << u"aivision,[brush+arrow],text,confirm"_qs
        << u"brush+arrow;ocr+translate;undo;-;eraser+|"_qs << u"aivision,[brush+arrow],text,confirm"_qs
        << u"[ocr+translate]"_qs;
    QTest::newRow("capture: a group down to one tool is stored plain")
        << ToolbarScene::Capture << u"aivision,[brush+arrow],confirm"_qs << u"brush"_qs << u"aivision,brush,confirm"_qs
        << QString();
    QTest::newRow("long scroll: required tools back, no bar tool in the library")
        << ToolbarScene::LongScroll << u"axis,trim"_qs << u"trim+sticker+quicksave"_qs << u"axis,trim,cancel,finish"_qs
        << u"[sticker+quicksave]"_qs;
}

void tst_ToolbarEditorModel::savingWritesOnlyTheEditedScene()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, draft);
    QFETCH(QString, cards);
    QFETCH(QString, layout);
    QFETCH(QString, library);
    AppSettings settings;
    // Every other scene holds something of its own that must stay.
    for (const auto& definition : ToolbarScenes::Definitions()) {
        const QStringList bar = definition.Parse({});
        ToolbarScenes::Write(settings, definition.Scene(), bar.mid(0, bar.size() - 1).join(u','));
    }
    AppSettings before = settings;
    ToolbarEditorModel model;
    model.LoadScene(settings, scene);
    model.SetToolbarDraft(Split(draft));
    model.SetToolbarCards(CardsOf(cards));
    model.WriteTo(settings);
    QCOMPARE(ToolbarScenes::Read(settings, scene), layout);
    QCOMPARE(ToolbarScenes::ReadGroups(settings, scene), library);
    for (const auto& definition : ToolbarScenes::Definitions()) {
        if (definition.Scene() == scene)
            continue;
        QCOMPARE(ToolbarScenes::Read(settings, definition.Scene()), ToolbarScenes::Read(before, definition.Scene()));
        QCOMPARE(ToolbarScenes::ReadGroups(settings, definition.Scene()),
                 ToolbarScenes::ReadGroups(before, definition.Scene()));
    }
}

void tst_ToolbarEditorModel::emptyCardLivesUntilTheSceneIsLeft()
{
    AppSettings settings;
    ToolbarScenes::Write(settings, ToolbarScene::Capture, u"aivision,[brush+arrow],confirm"_qs);
    ToolbarEditorModel model;
    model.LoadScene(settings, ToolbarScene::Capture);
    model.AddEmptyCard();
    // A render and a save keep it.
    model.SyncCardsIntoDraft();
    model.NormalizeToolbarDraft();
    model.WriteTo(settings);
    QCOMPARE(model.ToolbarCards(), CardsOf(u"brush+arrow;-"_qs));
    QCOMPARE(ToolbarScenes::ReadGroups(settings, ToolbarScene::Capture), QString());
    model.LoadScene(settings, ToolbarScene::StickerAnnotation);
    model.LoadScene(settings, ToolbarScene::Capture);
    QCOMPARE(model.ToolbarCards(), CardsOf(u"brush+arrow"_qs));
}

void tst_ToolbarEditorModel::resetGoesBackToTheDefault()
{
    ToolbarEditorModel model = ModelWith(ToolbarScene::LongScroll, u"axis,finish,cancel"_qs, u"sticker+trim"_qs);
    model.ResetToDefault();
    QCOMPARE(model.ToolbarDraft(), ToolbarScenes::Definition(ToolbarScene::LongScroll).Parse({}));
    QVERIFY(model.ToolbarCards().isEmpty());
    QCOMPARE(model.ResetDoneMessage(), u"已恢复长截图工具栏默认布局。"_qs);
    QCOMPARE(ModelWith(ToolbarScene::Capture, {}, {}).ResetDoneMessage(),
             u"已恢复默认工具栏布局，所有组已清空（工具本体一个没删）。"_qs);
}

void tst_ToolbarEditorModel::groupCardCountWords_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("offBar");
    QTest::addColumn<QString>("words");
    QTest::newRow("all on the bar") << 2 << 0 << u"2 个组"_qs;
    QTest::newRow("none on the bar") << 3 << 3 << u"3 个组（都还没上栏）"_qs;
    QTest::newRow("some") << 2 << 1 << u"2 个组（其中 1 个还没上栏）"_qs;
}

void tst_ToolbarEditorModel::groupCardCountWords()
{
    QFETCH(int, total);
    QFETCH(int, offBar);
    QFETCH(QString, words);
    QCOMPARE(ToolbarEditorModel::GroupCardCountWords(total, offBar), words);
}

void tst_ToolbarEditorModel::pageTexts()
{
    const ToolbarEditorModel two =
        ModelWith(ToolbarScene::Capture, u"aivision,[brush+arrow],confirm"_qs, u"brush+arrow;ocr+translate"_qs);
    QCOMPARE(two.ResetConfirmBody(),
             u"截图一级栏会回到默认的 21 格，并删掉 2 个组（其中 1 个还没上栏），无法撤销。"_qs);
    QCOMPARE(two.CardUsageText(), u"共 2 张 · 1 张已上栏（上限 3）"_qs);
    QCOMPARE(two.NewGroupMessage(), u"已新建一张空组卡：从工具池往它里面拖，至少 2 枚才算一组。"_qs);
    // 18 cells of which 2 are groups, and 3 dividers.
    const QString bar = u"aivision,|,mosaic,spotlight,longscroll,record,ocr,translate,|,[brush+arrow],text,"
                        "[rectangle+counter],watermark,eraser,undo,|,sticker,quicksave,saveas,cancel,confirm"_qs;
    const ToolbarEditorModel eighteen = ModelWith(ToolbarScene::Capture, bar, {});
    QCOMPARE(ToolbarRegistry::SlotCount(eighteen.ToolbarDraft()), 18);
    QCOMPARE(eighteen.CaptureUsageText(), u"一级 18 格 · 2 组 · 约 721 DIP（默认 21 格）"_qs);
    const ToolbarEditorModel sticker =
        ModelWith(ToolbarScene::StickerAnnotation, u"[brush+arrow],|,text,undo"_qs, u"brush+arrow"_qs);
    QCOMPARE(sticker.SceneUsageText(301.6), u"一级 3 格 · 1 组 · 302 DIP · 右键调整顺序／显示"_qs);
}

void tst_ToolbarEditorModel::groupColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("630") << 630 << 3;
    QTest::newRow("629") << 629 << 3;
    QTest::newRow("619") << 619 << 2;
    QTest::newRow("narrow") << 120 << 1;
    QTest::newRow("0 keeps the count") << 0 << 5;
    QTest::newRow("negative keeps the count") << -3 << 5;
}

void tst_ToolbarEditorModel::groupColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(ToolbarEditorModel::GroupColumnsFor(width, 5), columns);
}

QTEST_GUILESS_MAIN(tst_ToolbarEditorModel)
#include "tst_ToolbarEditorModel.moc"
