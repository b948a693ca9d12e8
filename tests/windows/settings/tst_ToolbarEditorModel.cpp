#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QRegularExpression>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ToolbarRegistry;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::ToolbarDragSource;
using Ostrane::Windows::ToolbarDropResult;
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

// What a press recorded: "bar:2" a bar cell (a group cell with its card),
// "grip:1" a card's grip, "member:0:1" a card member, "pool:brush" a pool item.
ToolbarDragSource DragOf(const ToolbarEditorModel& model, const QString& text)
{
    const QStringList parts = text.split(u':');
    ToolbarDragSource drag;
    if (parts[0] == u"bar") {
        drag.BarIndex = parts[1].toInt();
        const QString token = model.ToolbarDraft().value(drag.BarIndex);
        if (ToolbarRegistry::IsGroupToken(token))
            drag.CardIndex = model.CardOwningToken(model.ToolbarGroupMembers(token));
    } else if (parts[0] == u"grip") {
        drag.CardIndex = parts[1].toInt();
        drag.BarIndex = model.BarIndexOfCard(drag.CardIndex);
        drag.WholeCard = true;
    } else if (parts[0] == u"member") {
        drag.CardIndex = parts[1].toInt();
        drag.MemberIndex = parts[2].toInt();
    } else {
        drag.PoolTool = parts[1];
    }
    return drag;
}

// "card:1:0" on a card at a slot, "blank", "bar:3", "out", "pool", "click".
ToolbarDropResult Drop(ToolbarEditorModel& model, const ToolbarDragSource& drag, const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts[0] == u"card")
        return model.DropIntoCard(drag, parts[1].toInt(), parts[2].toInt());
    if (parts[0] == u"blank")
        return model.DropIntoGroupBlank(drag);
    if (parts[0] == u"bar")
        return model.DropIntoBar(drag, parts[1].toInt());
    if (parts[0] == u"click")
        return model.ClickPoolItem(drag.PoolTool);
    return model.DropOutOfBar(drag, parts[0] == u"pool");
}

// "{brush}" stands for the tool's name in the scene.
QString Expand(const ToolbarEditorModel& model, QString text)
{
    static const QRegularExpression name(QStringLiteral("\\{(\\w+)\\}"));
    QRegularExpressionMatch match;
    while ((match = name.match(text)).hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(), model.ToolName(match.captured(1)));
    return text;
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
    void drops_data();
    void drops();
    void draggedToken();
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

void tst_ToolbarEditorModel::drops_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("drag");
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("draftAfter");
    QTest::addColumn<QString>("cardsAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("error");
    const auto row = [](const char* name, const QString& draft, const QString& cards, const QString& drag,
                        const QString& drop, const QString& draftAfter, const QString& cardsAfter,
                        const QString& message, bool error = false, ToolbarScene scene = ToolbarScene::Capture) {
        QTest::newRow(name) << scene << draft << cards << drag << drop << draftAfter << cardsAfter << message << error;
    };
    const QString bar = u"aivision,text,confirm"_qs;
    const QString grouped = u"aivision,[brush+arrow],confirm"_qs;

    // Into cards.
    row("member to slot 0 of another card becomes its head", bar, u"brush+arrow;mosaic+spotlight"_qs, u"member:0:1"_qs,
        u"card:1:0"_qs, bar, u"brush;arrow+mosaic+spotlight"_qs, u"已把「{arrow}」放进「{arrow}」组（3 枚）。"_qs);
    row("divider dropped at slot 0 lands at 1", bar, u"brush+arrow"_qs, u"pool:|"_qs, u"card:0:0"_qs, bar,
        u"brush+|+arrow"_qs, u"已将分隔线插入「{brush}」组。"_qs);
    row("member moved later in its own card lands at the placeholder", bar, u"brush+arrow+mosaic"_qs, u"member:0:0"_qs,
        u"card:0:2"_qs, bar, u"arrow+brush+mosaic"_qs, u"已在「{arrow}」组里改了顺序。"_qs);
    row("divider moved inside its card", bar, u"brush+|+arrow+mosaic"_qs, u"member:0:1"_qs, u"card:0:3"_qs, bar,
        u"brush+arrow+|+mosaic"_qs, u"已在组里调整了分隔线位置。"_qs);
    row("bar divider into a card leaves the bar", u"aivision,|,text"_qs, u"brush+arrow"_qs, u"bar:1"_qs, u"card:0:1"_qs,
        u"aivision,text"_qs, u"brush+|+arrow"_qs, u"已将分隔线插入「{brush}」组。"_qs);
    row("pool tool into a card", bar, u"brush+arrow"_qs, u"pool:mosaic"_qs, u"card:0:2"_qs, bar,
        u"brush+arrow+mosaic"_qs, u"已把「{mosaic}」放进「{brush}」组（3 枚）。"_qs);
    row("bar tool into an empty card", bar, u"-"_qs, u"bar:1"_qs, u"card:0:0"_qs, u"aivision,confirm"_qs, u"text"_qs,
        u"已把「{text}」放进「{text}」组（1 枚）。"_qs);
    row("grip on another card merges and drops the source's bar cell", grouped, u"brush+arrow;mosaic+spotlight"_qs,
        u"grip:0"_qs, u"card:1:0"_qs, u"aivision,confirm"_qs, u"mosaic+spotlight+brush+arrow"_qs,
        u"已把「{brush}」并进「{mosaic}」（4 枚）。"_qs);
    row("bar group cell on its own card", grouped, u"brush+arrow"_qs, u"bar:1"_qs, u"card:0:0"_qs, grouped,
        u"brush+arrow"_qs, u"不能把组合并进自己"_qs, true);
    row("bar group that no card owns", grouped, u"mosaic+spotlight"_qs, u"bar:1"_qs, u"card:0:0"_qs, grouped,
        u"mosaic+spotlight"_qs, u"不能把整组放进组里"_qs, true);
    row("exit key never enters a card", bar, u"brush+arrow"_qs, u"bar:2"_qs, u"card:0:0"_qs, bar, u"brush+arrow"_qs,
        u"「{confirm}」是出口键，不参与分组"_qs, true);
    row("divider into a card without tools", bar, u"-"_qs, u"pool:|"_qs, u"card:0:0"_qs, bar, u"-"_qs,
        u"空组无法直接放入分隔线，请先拖入工具作为组头。"_qs, true);
    row("stale member index does nothing", bar, u"brush+arrow"_qs, u"member:4:0"_qs, u"card:0:0"_qs, bar,
        u"brush+arrow"_qs, QString());

    // On the blank card area.
    row("bar tool on the blank area starts a card", bar, u"brush+arrow"_qs, u"bar:1"_qs, u"blank"_qs,
        u"aivision,confirm"_qs, u"brush+arrow;text"_qs, u"已在组区域空白处自动创建新组，并放入「{text}」工具。"_qs);
    row("member on the blank area leaves its card", bar, u"brush+arrow+mosaic"_qs, u"member:0:2"_qs, u"blank"_qs, bar,
        u"brush+arrow;mosaic"_qs, u"已在组区域空白处自动创建新组，并放入「{mosaic}」工具。"_qs);
    row("divider on the blank area", bar, u"brush+|+arrow"_qs, u"member:0:1"_qs, u"blank"_qs, bar, u"brush+|+arrow"_qs,
        u"分隔线不能作为组头，请先拖入工具创建组。"_qs, true);
    row("exit key on the blank area", bar, QString(), u"bar:2"_qs, u"blank"_qs, bar, QString(),
        u"「{confirm}」是出口键，不参与分组"_qs, true);
    row("group on the blank area does nothing", grouped, u"brush+arrow"_qs, u"grip:0"_qs, u"blank"_qs, grouped,
        u"brush+arrow"_qs, QString());

    // On the bar.
    row("bar cell moved later", bar, QString(), u"bar:0"_qs, u"bar:2"_qs, u"text,aivision,confirm"_qs, QString(),
        QString());
    row("exit key moves along the bar", bar, QString(), u"bar:2"_qs, u"bar:0"_qs, u"confirm,aivision,text"_qs,
        QString(), QString());
    row("card put on the bar", bar, u"brush+arrow"_qs, u"grip:0"_qs, u"bar:1"_qs,
        u"aivision,[brush+arrow],text,confirm"_qs, u"brush+arrow"_qs, u"「{brush}」已上栏，在一级里占一格。"_qs);
    row("fourth card on the bar", u"[brush+arrow],[mosaic+spotlight],[ocr+translate],confirm"_qs,
        u"brush+arrow;mosaic+spotlight;ocr+translate;eraser+undo"_qs, u"grip:3"_qs, u"bar:0"_qs,
        u"[brush+arrow],[mosaic+spotlight],[ocr+translate],confirm"_qs,
        u"brush+arrow;mosaic+spotlight;ocr+translate;eraser+undo"_qs, u"一条工具栏最多 3 组"_qs, true);
    row("one-tool card on the bar", bar, u"brush"_qs, u"grip:0"_qs, u"bar:0"_qs, bar, u"brush"_qs,
        u"组至少 2 枚才能上栏"_qs, true);
    row("pool tool on the bar", bar, QString(), u"pool:brush"_qs, u"bar:1"_qs, u"aivision,brush,text,confirm"_qs,
        QString(), u"「{brush}」已在一级单独占一格。"_qs);
    row("pool divider on the bar", bar, QString(), u"pool:|"_qs, u"bar:1"_qs, u"aivision,|,text,confirm"_qs, QString(),
        u"分隔线已插到一级栏该位置。"_qs);
    row("member tool on the bar", bar, u"brush+arrow+mosaic"_qs, u"member:0:1"_qs, u"bar:0"_qs,
        u"arrow,aivision,text,confirm"_qs, u"brush+mosaic"_qs, u"「{arrow}」已移出本组，在一级单独占一格。"_qs);
    row("member divider on the bar", bar, u"brush+|+arrow"_qs, u"member:0:1"_qs, u"bar:1"_qs,
        u"aivision,|,text,confirm"_qs, u"brush+arrow"_qs, u"分隔线已移出本组，在一级工具栏占位。"_qs);

    // Anywhere else, and over the pool.
    row("group cell off the bar keeps its card", grouped, u"brush+arrow"_qs, u"bar:1"_qs, u"out"_qs,
        u"aivision,confirm"_qs, u"brush+arrow"_qs, u"「{brush}」那一格已从工具栏撤下，组保留在下方备用。"_qs);
    row("group cell on the pool dissolves its card", grouped, u"brush+arrow"_qs, u"bar:1"_qs, u"pool"_qs,
        u"aivision,confirm"_qs, QString(), u"已解散「{brush}」组，共 2 枚工具已退回工具池。"_qs);
    row("whole card released nowhere", grouped, u"brush+arrow"_qs, u"grip:0"_qs, u"out"_qs, grouped, u"brush+arrow"_qs,
        u"未拖入工具池，已取消操作；拖到下方工具池可解散并删除此组。"_qs);
    row("empty card on the pool", bar, u"-"_qs, u"grip:0"_qs, u"pool"_qs, bar, QString(), u"已删除新建的空组卡。"_qs);
    row("empty card released nowhere", bar, u"-"_qs, u"grip:0"_qs, u"out"_qs, bar, u"-"_qs,
        u"未拖入工具池，空组卡已保留（拖入下方工具池即可删除）。"_qs);
    row("bar tool on the pool", bar, QString(), u"bar:1"_qs, u"pool"_qs, u"aivision,confirm"_qs, QString(),
        u"「{text}」已退回工具池。"_qs);
    row("bar tool released nowhere", bar, QString(), u"bar:1"_qs, u"out"_qs, bar, QString(),
        u"未拖入工具池，已保留在工具栏；拖入下方工具池可退还「{text}」。"_qs);
    row("bar divider on the pool", u"aivision,|,text"_qs, QString(), u"bar:1"_qs, u"pool"_qs, u"aivision,text"_qs,
        QString(), u"分隔线已从工具栏移除。"_qs);
    row("bar divider released nowhere", u"aivision,|,text"_qs, QString(), u"bar:1"_qs, u"out"_qs, u"aivision,|,text"_qs,
        QString(), u"未拖入工具池，分隔线已保留；拖入下方工具池即可删除。"_qs);
    row("member tool on the pool", bar, u"brush+arrow+mosaic"_qs, u"member:0:1"_qs, u"pool"_qs, bar, u"brush+mosaic"_qs,
        u"「{arrow}」已退回工具池。"_qs);
    row("member tool released nowhere", bar, u"brush+arrow"_qs, u"member:0:1"_qs, u"out"_qs, bar, u"brush+arrow"_qs,
        u"未拖入工具池，组内「{arrow}」已保留；拖入下方工具池可退还。"_qs);
    row("member divider on the pool", bar, u"brush+|+arrow"_qs, u"member:0:1"_qs, u"pool"_qs, bar, u"brush+arrow"_qs,
        u"分隔线已从组内移除。"_qs);
    row("member divider released nowhere", bar, u"brush+|+arrow"_qs, u"member:0:1"_qs, u"out"_qs, bar,
        u"brush+|+arrow"_qs, u"未拖入工具池，分隔线已在组内保留。"_qs);
    row("pool tool released nowhere says nothing", bar, QString(), u"pool:brush"_qs, u"out"_qs, bar, QString(),
        QString());
    row("sticker bar's last drawing tool refused by the pool", u"brush,clearall,undo"_qs, QString(), u"bar:0"_qs,
        u"pool"_qs, u"brush,clearall,undo"_qs, QString(), u"此项为必要入口，不能隐藏。"_qs, true,
        ToolbarScene::StickerAnnotation);
    row("sticker group holding the last drawing tools", u"[brush+arrow],clearall,undo"_qs, u"brush+arrow"_qs,
        u"grip:0"_qs, u"pool"_qs, u"[brush+arrow],clearall,undo"_qs, u"brush+arrow"_qs,
        u"组内包含最后一个必要操作，请先将它移到一级栏。"_qs, true, ToolbarScene::StickerAnnotation);
    row("stale bar index does nothing", bar, QString(), u"bar:7"_qs, u"pool"_qs, bar, QString(), QString());

    // Pool clicks.
    row("click on a free tool appends it", bar, QString(), u"pool:brush"_qs, u"click"_qs,
        u"aivision,text,confirm,brush"_qs, QString(), u"「{brush}」已加到工具栏末尾。"_qs);
    row("click on the divider item", bar, QString(), u"pool:|"_qs, u"click"_qs, u"aivision,text,|,confirm"_qs,
        QString(), u"分隔线已插到最后一个工具之前，拖到你想让它隔开的位置。"_qs);
    row("divider item with one cell", u"confirm"_qs, QString(), u"pool:|"_qs, u"click"_qs, u"confirm"_qs, QString(),
        u"至少要有两个工具，分隔线才有地方夹。"_qs, true);
}

void tst_ToolbarEditorModel::drops()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, draft);
    QFETCH(QString, cards);
    QFETCH(QString, drag);
    QFETCH(QString, drop);
    QFETCH(QString, draftAfter);
    QFETCH(QString, cardsAfter);
    QFETCH(QString, message);
    QFETCH(bool, error);
    ToolbarEditorModel model = ModelWith(scene, draft, cards);
    const ToolbarDropResult result = Drop(model, DragOf(model, drag), drop);
    QCOMPARE(result.Message, Expand(model, message));
    QCOMPARE(result.Error, error);
    QCOMPARE(model.ToolbarDraft(), Split(draftAfter));
    QCOMPARE(model.ToolbarCards(), CardsOf(cardsAfter));
}

void tst_ToolbarEditorModel::draggedToken()
{
    ToolbarEditorModel model =
        ModelWith(ToolbarScene::Capture, u"aivision,[brush+arrow],confirm"_qs, u"brush+arrow;-;mosaic+|+text"_qs);
    QCOMPARE(model.DraggedToken(DragOf(model, u"pool:|"_qs)), u"|"_qs);
    QCOMPARE(model.DraggedToken(DragOf(model, u"member:2:1"_qs)), u"|"_qs);
    QCOMPARE(model.DraggedToken(DragOf(model, u"member:2:9"_qs)), QString());
    QCOMPARE(model.DraggedToken(DragOf(model, u"bar:1"_qs)), u"[brush+arrow]"_qs);
    QCOMPARE(model.DraggedToken(DragOf(model, u"grip:2"_qs)),
             model.MakeToolbarGroupToken({u"mosaic"_qs, u"|"_qs, u"text"_qs}));
    // A group drag needs a card whose token is a group: an empty card's is not.
    QVERIFY(model.IsGroupDrag(DragOf(model, u"bar:1"_qs)));
    QVERIFY(model.IsGroupDrag(DragOf(model, u"grip:2"_qs)));
    QVERIFY(!model.IsGroupDrag(DragOf(model, u"grip:1"_qs)));
    QVERIFY(!model.IsGroupDrag(DragOf(model, u"member:0:0"_qs)));
}

QTEST_GUILESS_MAIN(tst_ToolbarEditorModel)
#include "tst_ToolbarEditorModel.moc"
