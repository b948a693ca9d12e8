#include "SettingsWindowFixture.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/SettingsToolbarPage.h"
#include "windows/settings/ToolbarEditorCell.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace SettingsWindowFixture;
using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledPath;
using Ostrane::Core::ToolbarButtonInfo;
using Ostrane::Core::ToolbarRegistry;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Ostrane::Windows::ToolbarDragSource;
using Ostrane::Windows::ToolbarEditorCell;

namespace {

const QString StoredLayout = u"aivision,|,[brush+arrow],record,ocr,confirm"_qs;
const QString StoredLibrary = u"[arrow+text],[translate+undo]"_qs;

SettingsWindow::Environment Quiet()
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

void SeedToolbar(const QString& layout, const QString& library)
{
    SeedSettings([&](AppSettings& settings) {
        settings.CheckUpdateOnStartup = false;
        ToolbarScenes::Write(settings, ToolbarScene::Capture, layout);
        ToolbarScenes::WriteGroups(settings, ToolbarScene::Capture, library, false);
    });
}

QStringList Split(const QString& tokens)
{
    return tokens.split(u',');
}

QList<ToolbarEditorCell*> BarCells(const SettingsWindow& window)
{
    return window.Control(u"ToolbarLayoutPreview"_qs)->findChildren<ToolbarEditorCell*>(Qt::FindDirectChildrenOnly);
}

QStringList MenuTexts(QMenu* menu, bool enabledOnly)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!enabledOnly || action->isEnabled())
            texts << action->text();
    }
    return texts;
}

QAction* MenuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The strokes of the bar's tool icons, in order.
QList<QRgb> BarStrokes(const SettingsWindow& window)
{
    QList<QRgb> strokes;
    for (const StyledPath* path : window.Control(u"ToolbarLayoutPreview"_qs)->findChildren<StyledPath*>())
        strokes << path->Stroke().color().rgba();
    return strokes;
}

QString StatusText(const SettingsWindow& window)
{
    return window.Ui().TxtStatusBar->text();
}

} // namespace

// The toolbar page of the real settings window, offscreen: the controls
// each render builds, their texts and classes, the cell menus and the
// commands, saved to settings.ini.
class tst_SettingsToolbarPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_window.reset(); }
    void barCellsOfTheCaptureScene();
    void captureIcons();
    void cellMenu_data();
    void cellMenu();
    void hideRefusedWithItsReason_data();
    void hideRefusedWithItsReason();
    void shiftF10OpensTheMenu();
    void cardsAndTheirColumns();
    void noCardShowsTheEmptyState();
    void poolDimsUsedTools();
    void otherScenesUsageLine();
    void resetAsksOnlyWithCards();
    void editsAreSavedAndReadBack();
    void reloadFromDiskRebuildsBarAndCards();
    void switchWhileHiddenDrawsToolsOnShow();

private:
    void Open(const QString& layout = StoredLayout, const QString& library = StoredLibrary);

    std::unique_ptr<SettingsWindow> m_window;
};

void tst_SettingsToolbarPage::init()
{
    QVERIFY(QDir(AppSettings::SettingsDirectory()).path().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

void tst_SettingsToolbarPage::Open(const QString& layout, const QString& library)
{
    SeedToolbar(layout, library);
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, Quiet());
    m_window->resize(1080, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->NavigateToPage(SettingsPage::Toolbar);
    QCOMPARE(m_window->ToolbarLoads(), 1);
}

void tst_SettingsToolbarPage::barCellsOfTheCaptureScene()
{
    Open();
    const QStringList draft = m_window->ToolbarModel().ToolbarDraft();
    QCOMPARE(draft, ToolbarRegistry::Parse(StoredLayout));
    const QList<ToolbarEditorCell*> cells = BarCells(*m_window);
    QCOMPARE(cells.size(), draft.size());
    for (int index = 0; index < cells.size(); ++index) {
        ToolbarEditorCell* cell = cells[index];
        QCOMPARE(cell->Source().BarIndex, index);
        QVERIFY(cell->Draggable());
        QVERIFY(cell->HasMenu());
        QCOMPARE(cell->focusPolicy(), Qt::StrongFocus);
    }
    // Divider: a hit zone around a line.
    QCOMPARE(cells[1]->accessibleName(), u"分隔线"_qs);
    QVERIFY(StyleClasses::Has(cells[1]->Content(), u"toolbarHit"_qs));
    auto* line = cells[1]->Content()->findChild<ContinuousBorder*>();
    QVERIFY(line && StyleClasses::Has(line, u"tbDividerV"_qs));
    QCOMPARE(line->size(), QSize(1, 20));
    // A plain tool: a tool button named by its label.
    auto* ocr = qobject_cast<StyledButton*>(cells[4]->Content());
    QVERIFY(ocr && StyleClasses::Has(ocr, u"toolIcon"_qs));
    QCOMPARE(ocr->toolTip(), u"文字识别"_qs);
    QCOMPARE(ocr->cursor().shape(), Qt::SizeAllCursor);
    QCOMPARE(cells[4]->accessibleName(), u"文字识别"_qs);
    QCOMPARE(cells[4]->Source().CardIndex, -1);
    // A group: its head's button and the chevron, owned by the first card.
    QWidget* group = cells[2]->Content();
    QVERIFY(StyleClasses::Has(group, u"toolbarPreviewGroup"_qs));
    const QList<StyledButton*> buttons = group->findChildren<StyledButton*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), 2);
    QVERIFY(StyleClasses::Has(buttons[0], u"tbGroupHead"_qs));
    QCOMPARE(buttons[0]->toolTip(), u"画笔 等 2 项（整组）：在栏里左右拖＝改位置；拖出栏＝撤下这一格（保留在卡里）；"
                                    u"拖到工具池＝解散整组"_qs);
    QVERIFY(StyleClasses::Has(buttons[1], u"tbGroupChevron"_qs) && StyleClasses::Has(buttons[1], u"toolIcon"_qs));
    auto* chevron = buttons[1]->findChild<StyledPath*>();
    QVERIFY(chevron && StyleClasses::Has(chevron, u"tbChevron"_qs));
    QCOMPARE(chevron->BoxSize(), QSizeF(6.4, 4));
    QCOMPARE(cells[2]->accessibleName(), u"画笔工具组"_qs);
    QCOMPARE(cells[2]->Source().CardIndex, 0);
    // The usage line and the title.
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarSceneTitle"_qs)->text(), u"截图工具栏"_qs);
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarLayoutUsage"_qs)->text(),
             u"一级 5 格 · 1 组 · 约 221 DIP（默认 21 格）"_qs);
}

void tst_SettingsToolbarPage::captureIcons()
{
    Open();
    Ostrane::Windows::SettingsToolbarPage& page = m_window->ToolbarPage();
    const auto icon = [&](const QString& id) {
        return std::unique_ptr<StyledPath>(
            qobject_cast<StyledPath*>(page.CreateCaptureToolbarIcon(*ToolbarRegistry::Find(id)).release()));
    };
    const auto record = icon(u"record"_qs);
    QVERIFY(StyleClasses::Has(record.get(), u"icon"_qs) && StyleClasses::Has(record.get(), u"iconFill"_qs));
    QCOMPARE(icon(u"aivision"_qs)->RenderOffset(), QPointF(0, 1.8));
    QVERIFY(!StyleClasses::Has(icon(u"aivision"_qs).get(), u"icon"_qs));
    QCOMPARE(icon(u"ocr"_qs)->RenderOffset(), QPointF());
    QCOMPARE(icon(u"confirm"_qs)->Stroke().color(), QColor(u"#07C160"_qs));
    QVERIFY(icon(u"brush"_qs));

    const auto poolIcon = [&](const ToolbarButtonInfo& tool, int size) {
        return std::unique_ptr<StyledPath>(qobject_cast<StyledPath*>(page.CreateToolbarIcon(&tool, size).release()));
    };
    // No scale of its own: the plain size.
    ToolbarButtonInfo unscaled = *ToolbarRegistry::Find(u"ocr"_qs);
    unscaled.IconScale = 0;
    QCOMPARE(poolIcon(unscaled, 15)->size(), QSize(15, 15));
    ToolbarButtonInfo scaled = unscaled;
    scaled.IconScale = 2;
    QCOMPARE(poolIcon(scaled, 14)->BoxSize(), QSizeF(28, 28));
    // An outline in its own colour, a filled glyph by class.
    const auto cancel = poolIcon(*ToolbarRegistry::Find(u"cancel"_qs), 15);
    QVERIFY(StyleClasses::Has(cancel.get(), u"tbStroke"_qs));
    QCOMPARE(cancel->Stroke().color(), QColor(u"#FF5555"_qs));
    QVERIFY(StyleClasses::Has(poolIcon(*ToolbarRegistry::Find(u"sticker"_qs), 15).get(), u"tbFill"_qs));
    // A wide glyph is centred in its square.
    ToolbarButtonInfo wide = unscaled;
    wide.Icon = u"M 0 0 L 20 0 L 20 4 Z"_qs;
    const auto centred = poolIcon(wide, 15);
    const QRectF drawn = centred->DrawnPath().boundingRect();
    QVERIFY2(qAbs(drawn.center().x() - 7.5) < 0.05 && qAbs(drawn.center().y() - 7.5) < 0.05,
             qPrintable(QStringLiteral("%1,%2").arg(drawn.center().x()).arg(drawn.center().y())));
    QVERIFY(!page.CreateToolbarIcon(nullptr, 15));
}

void tst_SettingsToolbarPage::cellMenu_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("enabled");
    const QString all = u"前移,后移,移到开头,移到末尾,隐藏"_qs;
    QTest::newRow("first") << 0 << QStringList{u"后移"_qs, u"移到末尾"_qs, u"隐藏"_qs};
    QTest::newRow("middle") << 2 << all.split(u',');
    QTest::newRow("last") << 5 << QStringList{u"前移"_qs, u"移到开头"_qs, u"隐藏"_qs};
}

void tst_SettingsToolbarPage::cellMenu()
{
    QFETCH(int, index);
    QFETCH(QStringList, enabled);
    Open();
    const QString token = m_window->ToolbarModel().ToolbarDraft().at(index);
    QMenu* menu = m_window->ToolbarPage().CreateToolbarCellMenu(token, index);
    QCOMPARE(MenuTexts(menu, false), u"前移,后移,移到开头,移到末尾,隐藏"_qs.split(u','));
    QCOMPARE(MenuTexts(menu, true), enabled);
}

void tst_SettingsToolbarPage::hideRefusedWithItsReason_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("token");
    QTest::newRow("the sticker bar's last drawing tool") << 1 << u"brush,clearall,undo"_qs << u"brush"_qs;
    QTest::newRow("the recording bar's finish") << 3 << u"fx,pause,finish"_qs << u"finish"_qs;
}

void tst_SettingsToolbarPage::hideRefusedWithItsReason()
{
    QFETCH(int, scene);
    QFETCH(QString, layout);
    QFETCH(QString, token);
    SeedSettings([&](AppSettings& settings) {
        settings.CheckUpdateOnStartup = false;
        ToolbarScenes::Write(settings, static_cast<ToolbarScene>(scene), layout);
    });
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, Quiet());
    m_window->NavigateToPage(SettingsPage::Toolbar);
    m_window->Control<QComboBox>(u"CmbToolbarScene"_qs)->setCurrentIndex(scene);
    const QStringList draft = m_window->ToolbarModel().ToolbarDraft();
    QCOMPARE(draft, Split(layout));
    const int index = static_cast<int>(draft.indexOf(token));
    QMenu* menu = m_window->ToolbarPage().CreateToolbarCellMenu(token, index);
    QAction* hide = MenuAction(menu, u"隐藏"_qs);
    QVERIFY(hide && !hide->isEnabled());
    QCOMPARE(hide->toolTip(), u"此项为必要入口，不能隐藏。"_qs);
    QVERIFY(menu->toolTipsVisible());
    // A cell beside it can go.
    const int other = index == 0 ? 1 : 0;
    QMenu* otherMenu = m_window->ToolbarPage().CreateToolbarCellMenu(draft[other], other);
    QVERIFY(MenuAction(otherMenu, u"隐藏"_qs)->isEnabled());
    // The scenes' cells are their real controls, named with a hint.
    const ToolbarEditorCell* cell = BarCells(*m_window).at(index);
    QCOMPARE(cell->toolTip(), m_window->ToolbarModel().ToolName(token) + u"：拖动排序或入组，右键调整或隐藏"_qs);
}

void tst_SettingsToolbarPage::shiftF10OpensTheMenu()
{
    Open();
    ToolbarEditorCell* cell = BarCells(*m_window).at(4);
    QTest::keyClick(cell, Qt::Key_F10);
    QVERIFY(!QApplication::activePopupWidget());
    QTest::keyClick(cell, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(MenuTexts(menu, false).constFirst(), u"前移"_qs);
    // "前移" moves the cell and renders the page anew.
    const QString token = m_window->ToolbarModel().ToolbarDraft().at(4);
    MenuAction(menu, u"前移"_qs)->trigger();
    menu->close();
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft().at(3), token);
    QCOMPARE(BarCells(*m_window).at(3)->accessibleName(), u"文字识别"_qs);
}

void tst_SettingsToolbarPage::cardsAndTheirColumns()
{
    Open();
    QWidget* grid = m_window->Control(u"ToolbarGroupCards"_qs);
    QVERIFY(!grid->isHidden());
    QVERIFY(m_window->Control(u"ToolbarGroupEmpty"_qs)->isHidden());
    // The bar's group, then the library's one that shares no tool with it.
    QCOMPARE(m_window->ToolbarModel().ToolbarCards(),
             (QList<QStringList>{{u"brush"_qs, u"arrow"_qs}, {u"translate"_qs, u"undo"_qs}}));
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarGroupUsage"_qs)->text(), u"共 2 张 · 1 张已上栏（上限 3）"_qs);
    // The tile's button goes with the render its click starts.
    qobject_cast<QAbstractButton*>(m_window->ToolbarPage().NewGroupButton())->click();
    QTRY_COMPARE(StatusText(*m_window), u"已新建一张空组卡：从工具池往它里面拖，至少 2 枚才算一组。"_qs);
    const auto& borders = m_window->ToolbarPage().CardBorders();
    QCOMPARE(borders.size(), 3);
    QCOMPARE(m_window->ToolbarPage().CardRows().size(), 3);
    for (int card = 0; card < 3; ++card) {
        QVERIFY(StyleClasses::Has(borders[card], u"tbGroupCard"_qs));
        QCOMPARE(StyleClasses::Has(borders[card], u"off"_qs), card != 0);
    }
    const auto grip = [&](int card) {
        auto* cell = borders[card]->findChild<ToolbarEditorCell*>();
        return std::pair{cell, qobject_cast<StyledButton*>(cell->Content())};
    };
    QCOMPARE(grip(0).second->toolTip(), u"在工具栏里左右拖＝改位置；拖出工具栏＝撤下此格（组保留在卡里）；"
                                        u"拖到工具池＝解散整组并删除卡片"_qs);
    QCOMPARE(grip(1).second->toolTip(), u"按住拖进上方工具栏＝上栏；拖到别的组卡上＝并过去；"
                                        u"拖到工具池＝解散整组并删除卡片"_qs);
    QCOMPARE(grip(2).second->toolTip(), u"拖到下方工具池或卡外＝删除此空组；从工具池拖入工具即可添加成员"_qs);
    QVERIFY(StyleClasses::Has(grip(0).second, u"tbGrip"_qs));
    ToolbarDragSource whole;
    whole.BarIndex = 2;
    whole.CardIndex = 0;
    whole.WholeCard = true;
    QCOMPARE(grip(0).first->Source(), whole);
    // Members: buttons wrapped to drag; the empty card's hint.
    const QList<ToolbarEditorCell*> members = m_window->ToolbarPage().CardRows()[1]->findChildren<ToolbarEditorCell*>();
    QCOMPARE(members.size(), 2);
    QCOMPARE(members[1]->Source().MemberIndex, 1);
    QCOMPARE(members[1]->Source().CardIndex, 1);
    QVERIFY(StyleClasses::Has(members[1]->Content(), u"simIcon"_qs));
    QVERIFY(members[1]->Content()->toolTip().startsWith(u"撤销：在本行里拖"_qs));
    auto* hint = m_window->ToolbarPage().CardRows()[2]->findChild<Ostrane::Controls::TextBlock*>();
    QVERIFY(hint && StyleClasses::Has(hint, u"fieldHint"_qs));
    QCOMPARE(hint->text(), u"拖工具进来 · 满 2 枚才算一组"_qs);
    // The new-group tile comes after the last card.
    QWidget* tile = m_window->ToolbarPage().NewGroupTile();
    QVERIFY(tile && tile->parentWidget() == grid);
    QVERIFY(StyleClasses::Has(m_window->ToolbarPage().NewGroupButton(), u"tbGroupNew"_qs));
    QCOMPARE(m_window->ToolbarPage().NewGroupButton()->toolTip(), u"新建一张空组卡，从工具池往里面拖工具"_qs);
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarGroupUsage"_qs)->text(), u"共 3 张 · 1 张已上栏（上限 3）"_qs);
    // Columns follow the grid's width; no width keeps them.
    const auto columnsAt = [&](int width) {
        grid->resize(width, grid->height());
        m_window->UpdateGroupColumns();
        return m_window->GroupColumns();
    };
    QCOMPARE(columnsAt(630), 3);
    QCOMPARE(Ostrane::Controls::LayoutProperties::Column(tile), 0);
    QCOMPARE(Ostrane::Controls::LayoutProperties::Row(tile), 1);
    QCOMPARE(columnsAt(629), 3);
    QCOMPARE(columnsAt(619), 2);
    QCOMPARE(Ostrane::Controls::LayoutProperties::Column(tile), 1);
    QCOMPARE(columnsAt(0), 2);
    // Nothing was saved by the new card.
    QCOMPARE(AppSettings::Load()->ToolbarGroups, StoredLibrary);
}

void tst_SettingsToolbarPage::noCardShowsTheEmptyState()
{
    Open(u"aivision,ocr,confirm"_qs, {});
    QWidget* empty = m_window->Control(u"ToolbarGroupEmpty"_qs);
    QVERIFY(m_window->Control(u"ToolbarGroupCards"_qs)->isHidden());
    QVERIFY(!empty->isHidden());
    QVERIFY(!m_window->ToolbarPage().NewGroupTile());
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarGroupUsage"_qs)->text(), u"共 0 张 · 0 张已上栏（上限 3）"_qs);
    empty->findChild<QAbstractButton*>()->click();
    QVERIFY(empty->isHidden());
    QVERIFY(!m_window->Control(u"ToolbarGroupCards"_qs)->isHidden());
    QVERIFY(m_window->ToolbarPage().NewGroupTile());
    QCOMPARE(m_window->ToolbarModel().ToolbarCards(), QList<QStringList>{QStringList()});
}

void tst_SettingsToolbarPage::poolDimsUsedTools()
{
    Open();
    QWidget* pool = m_window->Control(u"ToolbarButtonPool"_qs);
    const auto item = [&](const QString& id) {
        return pool->findChild<ContinuousBorder*>(u"ToolbarPoolItem_"_qs + id);
    };
    const QStringList used{u"aivision"_qs, u"brush"_qs, u"arrow"_qs, u"confirm"_qs, u"translate"_qs};
    for (const auto& tool : ToolbarScenes::Definition(ToolbarScene::Capture).Tools()) {
        ContinuousBorder* entry = item(tool.Id);
        QVERIFY2(entry, qPrintable(tool.Id));
        QVERIFY(StyleClasses::Has(entry, u"toolbarItem"_qs));
        const bool dim = m_window->ToolbarModel().IsToolUsed(tool.Id);
        QCOMPARE(StyleClasses::Has(entry, u"inactive"_qs), dim);
        QCOMPARE(entry->property("poolTool").isValid(), !dim);
        if (dim)
            QCOMPARE(entry->toolTip(), tool.Label + u"：已在工具栏或某个组里"_qs);
    }
    for (const QString& id : used)
        QVERIFY2(StyleClasses::Has(item(id), u"inactive"_qs), qPrintable(id));
    for (const QString& id : {u"saveas"_qs, u"cancel"_qs})
        QCOMPARE(item(id)->toolTip(),
                 ToolbarRegistry::Find(id)->Label + u"（出口键，不参与分组）· 单击或拖到工具栏"_qs);
    QCOMPARE(item(u"mosaic"_qs)->toolTip(), u"马赛克 · 单击加到工具栏，或拖进某个组"_qs);
    QVERIFY(item(u"mosaic"_qs)->findChild<StyledPath*>());
    auto* divider = pool->findChild<ContinuousBorder*>(u"ToolbarPoolDivider"_qs);
    QVERIFY(divider && !StyleClasses::Has(divider, u"inactive"_qs));
    QCOMPARE(divider->property("poolTool").toString(), u"|"_qs);
}

void tst_SettingsToolbarPage::otherScenesUsageLine()
{
    Open();
    m_window->Control<QComboBox>(u"CmbToolbarScene"_qs)->setCurrentIndex(5);
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarSceneTitle"_qs)->text(), u"长截图工具栏"_qs);
    static const QRegularExpression line(u"^一级 (\\d+) 格 · 0 组 · (\\d+) DIP · 右键调整顺序／显示$"_qs);
    const QRegularExpressionMatch match = line.match(m_window->Control<QLabel>(u"ToolbarLayoutUsage"_qs)->text());
    QVERIFY2(match.hasMatch(), qPrintable(m_window->Control<QLabel>(u"ToolbarLayoutUsage"_qs)->text()));
    QCOMPARE(match.captured(1).toInt(), 8);
    QVERIFY(match.captured(2).toInt() > 8 * 16);
}

void tst_SettingsToolbarPage::resetAsksOnlyWithCards()
{
    Open();
    const QStringList draft = m_window->ToolbarModel().ToolbarDraft();
    QAbstractButton* reset = m_window->Control<QAbstractButton>(u"BtnToolbarReset"_qs);
    reset->click();
    QVERIFY(m_window->ConfirmationShown());
    QCOMPARE(m_window->Ui().TxtConfirmTitle->text(), u"恢复默认工具栏布局？"_qs);
    QCOMPARE(m_window->Ui().TxtConfirmBody->text(),
             u"截图一级栏会回到默认的 21 格，并删掉 2 个组（其中 1 个还没上栏），无法撤销。"_qs);
    QCOMPARE(m_window->Ui().BtnConfirmOk->text(), u"恢复默认"_qs);
    QWidget* stats = m_window->Control(u"BtnStatsClear"_qs);
    m_window->Ui().BtnConfirmCancel->click();
    QVERIFY(!m_window->ConfirmationShown());
    QVERIFY(!stats || !stats->hasFocus());
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft(), draft);
    QCOMPARE(m_window->ToolbarModel().ToolbarCards().size(), 2);
    QCOMPARE(AppSettings::Load()->ToolbarLayout, ToolbarRegistry::Normalize(StoredLayout));

    reset->click();
    m_window->Ui().BtnConfirmOk->click();
    QVERIFY(!m_window->ConfirmationShown());
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft(), ToolbarRegistry::Parse({}));
    QVERIFY(m_window->ToolbarModel().ToolbarCards().isEmpty());
    QCOMPARE(StatusText(*m_window), u"已恢复默认工具栏布局，所有组已清空（工具本体一个没删）。"_qs);
    QCOMPARE(AppSettings::Load()->ToolbarLayout, ToolbarRegistry::DefaultLayout());
    QCOMPARE(AppSettings::Load()->ToolbarGroups, QString());

    // No card left: the next reset asks nothing.
    m_window->HideStatus();
    reset->click();
    QVERIFY(!m_window->ConfirmationShown());
    QCOMPARE(StatusText(*m_window), u"已恢复默认工具栏布局，所有组已清空（工具本体一个没删）。"_qs);
}

void tst_SettingsToolbarPage::editsAreSavedAndReadBack()
{
    Open();
    auto* scenes = m_window->Control<QComboBox>(u"CmbToolbarScene"_qs);
    // Hide "ocr" from its menu: saved at once, and back in the pool undimmed.
    const int ocr = static_cast<int>(m_window->ToolbarModel().ToolbarDraft().indexOf(u"ocr"_qs));
    QMenu* menu = m_window->ToolbarPage().CreateToolbarCellMenu(u"ocr"_qs, ocr);
    MenuAction(menu, u"隐藏"_qs)->trigger();
    QCOMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,confirm"_qs);
    QVERIFY(!StyleClasses::Has(
        m_window->Control(u"ToolbarButtonPool"_qs)->findChild<QWidget*>(u"ToolbarPoolItem_ocr"_qs), u"inactive"_qs));
    // Moving the group to the end.
    QMenu* groupMenu = m_window->ToolbarPage().CreateToolbarCellMenu(u"[brush+arrow]"_qs, 2);
    MenuAction(groupMenu, u"移到末尾"_qs)->trigger();
    QCOMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,record,confirm,[brush+arrow]"_qs);
    QCOMPARE(AppSettings::Load()->ToolbarGroups, u"[translate+undo]"_qs);
    // An empty card, then a scene switch: the capture scene is stored, the
    // card is gone when it comes back.
    m_window->ToolbarPage().OnToolbarNewGroupClick();
    scenes->setCurrentIndex(1);
    QCOMPARE(m_window->ToolbarSceneChanges(), 1);
    QCOMPARE(m_window->ToolbarModel().Scene(), ToolbarScene::StickerAnnotation);
    const QStringList sticker = m_window->ToolbarModel().ToolbarDraft();
    QMenu* stickerMenu = m_window->ToolbarPage().CreateToolbarCellMenu(sticker.constFirst(), 0);
    MenuAction(stickerMenu, u"隐藏"_qs)->trigger();
    scenes->setCurrentIndex(0);
    QCOMPARE(m_window->ToolbarModel().ToolbarCards().size(), 2);

    const std::shared_ptr<AppSettings> stored = AppSettings::Load();
    QCOMPARE(stored->ToolbarLayout, u"aivision,|,record,confirm,[brush+arrow]"_qs);
    QCOMPARE(stored->StickerAnnotationToolbarLayout, sticker.mid(1).join(u','));
    // A window opened afresh shows what was stored.
    m_window.reset();
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, Quiet());
    m_window->NavigateToPage(SettingsPage::Toolbar);
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft(), ToolbarRegistry::Parse(stored->ToolbarLayout));
    QCOMPARE(BarCells(*m_window).size(), 5);
}

void tst_SettingsToolbarPage::reloadFromDiskRebuildsBarAndCards()
{
    Open();
    // Another writer (a cloud restore) replaces the file.
    const std::shared_ptr<AppSettings> outside = AppSettings::Load();
    ToolbarScenes::Write(*outside, ToolbarScene::Capture, u"[ocr+translate],record,confirm"_qs);
    ToolbarScenes::WriteGroups(*outside, ToolbarScene::Capture, u"[brush+arrow]"_qs, false);
    QVERIFY(outside->Save());
    m_window->ReloadAllFromDisk();
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft(), Split(u"[ocr+translate],record,confirm"_qs));
    QCOMPARE(m_window->ToolbarModel().ToolbarCards(),
             (QList<QStringList>{{u"ocr"_qs, u"translate"_qs}, {u"brush"_qs, u"arrow"_qs}}));
    QCOMPARE(BarCells(*m_window).size(), 3);
    QCOMPARE(m_window->ToolbarPage().CardBorders().size(), 2);
}

void tst_SettingsToolbarPage::switchWhileHiddenDrawsToolsOnShow()
{
    using Ostrane::Themes::ThemeResolver;
    using Ostrane::Themes::ThemeVariant;
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    const auto restore = qScopeGuard([] { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); });
    SeedToolbar(StoredLayout, StoredLibrary);
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, Quiet());
    m_window->EnsurePageLoaded(SettingsPage::Toolbar);
    const QList<QRgb> light = BarStrokes(*m_window);
    QVERIFY(!light.isEmpty());
    const QColor lightBackground = m_window->palette().color(QPalette::Window);
    QVERIFY(!m_window->ToolbarLookStale());

    // Hidden, the page waits for its next showing.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QVERIFY(m_window->ToolbarLookStale());
    SettingsWindow builtDark(false, std::nullopt, true, Quiet());
    builtDark.EnsurePageLoaded(SettingsPage::Toolbar);
    const QList<QRgb> dark = BarStrokes(builtDark);
    QVERIFY(dark != light);

    m_window->resize(1080, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->NavigateToPage(SettingsPage::Toolbar);
    QTRY_VERIFY(!m_window->ToolbarLookStale());
    QCOMPARE(BarStrokes(*m_window), dark);
    // The window's background follows as it shows.
    QVERIFY(builtDark.palette().color(QPalette::Window) != lightBackground);
    QCOMPARE(m_window->palette().color(QPalette::Window), builtDark.palette().color(QPalette::Window));

    // Shown on the page, the switch draws it at once.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QVERIFY(!m_window->ToolbarLookStale());
    QCOMPARE(BarStrokes(*m_window), light);
}

QTEST_MAIN(tst_SettingsToolbarPage)
#include "tst_SettingsToolbarPage.moc"
