#include "SettingsWindowFixture.h"

#include "controls/ListReorderBehavior.h"
#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "controls/StyledRectangle.h"
#include "controls/TextBlock.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/SettingsToolbarPage.h"
#include "windows/settings/ToolbarEditorCell.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace SettingsWindowFixture;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledPath;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsToolbarPage;
using Ostrane::Windows::SettingsWindow;
using Ostrane::Windows::ToolbarEditorCell;

namespace {

// A render queued after a release, late on a loaded machine.
constexpr int RenderWaitMs = 20000;

const QString StoredLayout = u"aivision,|,[brush+arrow],record,ocr,confirm"_qs;
// One card on the bar, one off it with two tools, one empty.
const QString StoredLibrary = u"[text+undo]"_qs;

SettingsWindow::Environment Quiet()
{
    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    return environment;
}

QString StatusText(const SettingsWindow& window)
{
    return window.Ui().TxtStatusBar->text();
}

QString SettingsFile()
{
    return AppSettings::SettingsDirectory() + u"/settings.ini"_qs;
}

} // namespace

// Dragging on the toolbar page of the real settings window, offscreen,
// with the pointer sent through the window: what a drag shows while it
// moves and what its release stores.
class tst_SettingsToolbarDrag : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_window.reset(); }
    void thresholdAndButtons();
    void toolOverCardsAndThePool();
    void dividerPlaceholderInCards();
    void poolDragShowsTheBarPlaceholderNotTheMask();
    void blankAreaHint();
    void cardGripOnThePoolDissolvesIt();
    void clicks();
    void escapeRestoresWithoutSaving();
    void lostPointerEndsTheDrag();

private:
    void Open();
    // Until the last render's controls show.
    void Settle();
    SettingsToolbarPage& Page() const { return m_window->ToolbarPage(); }
    QPoint At(const QWidget* widget, QPoint inside = {-1, -1}) const;
    QWidget* BarCell(int index) const;
    QWidget* PoolItem(const QString& name) const;
    QWidget* Row(int card) const { return Page().CardRows().value(card); }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void Move(QPoint at);
    void Release(QPoint at);
    // Press on a control and move past the threshold.
    void StartDrag(const QWidget* source);
    QString Text(const QString& name) const { return m_window->Control<QLabel>(name)->text(); }

    std::unique_ptr<SettingsWindow> m_window;
};

void tst_SettingsToolbarDrag::Open()
{
    SeedSettings([](AppSettings& settings) {
        settings.CheckUpdateOnStartup = false;
        ToolbarScenes::Write(settings, ToolbarScene::Capture, StoredLayout);
        ToolbarScenes::WriteGroups(settings, ToolbarScene::Capture, StoredLibrary, false);
    });
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, Quiet());
    m_window->resize(1080, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->NavigateToPage(SettingsPage::Toolbar);
    m_window->ToolbarPage().OnToolbarNewGroupClick();
    QCOMPARE(m_window->ToolbarModel().ToolbarCards().size(), 3);
    Settle();
    // The bar near the top of the view, so the cards and the pool below it show too.
    QScrollBar* scroll = m_window->MainScrollViewer()->verticalScrollBar();
    const QWidget* viewport = m_window->MainScrollViewer()->viewport();
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->value() + BarCell(0)->mapTo(viewport, QPoint()).y() - 40);
    QWidget* pool = m_window->Control(u"ToolbarPoolCard"_qs);
    QVERIFY(viewport->rect().contains(QRect(pool->mapTo(viewport, QPoint()), pool->size())));
}

void tst_SettingsToolbarDrag::Settle()
{
    // A layout shows the controls it was given once the event loop runs.
    QTRY_VERIFY(BarCell(0) && BarCell(0)->isVisible() && Row(0) && Row(0)->isVisible() &&
                PoolItem(u"ToolbarPoolDivider"_qs)->isVisible());
}

QPoint tst_SettingsToolbarDrag::At(const QWidget* widget, QPoint inside) const
{
    if (inside == QPoint(-1, -1))
        inside = widget->rect().center();
    return widget->mapTo(m_window.get(), inside);
}

QWidget* tst_SettingsToolbarDrag::BarCell(int index) const
{
    return m_window->Control(u"ToolbarLayoutPreview"_qs)
        ->findChildren<ToolbarEditorCell*>(Qt::FindDirectChildrenOnly)
        .value(index);
}

QWidget* tst_SettingsToolbarDrag::PoolItem(const QString& name) const
{
    return m_window->Control(u"ToolbarButtonPool"_qs)->findChild<QWidget*>(name);
}

void tst_SettingsToolbarDrag::Press(QPoint at, Qt::MouseButton button)
{
    QTest::mousePress(m_window->windowHandle(), button, {}, at);
}

void tst_SettingsToolbarDrag::Move(QPoint at)
{
    QTest::mouseMove(m_window->windowHandle(), at);
}

void tst_SettingsToolbarDrag::Release(QPoint at)
{
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, at);
}

void tst_SettingsToolbarDrag::StartDrag(const QWidget* source)
{
    const QPoint from = At(source);
    Press(from);
    Move(from + QPoint(3, 3));
    QVERIFY(Page().DragStarted());
}

void tst_SettingsToolbarDrag::thresholdAndButtons()
{
    Open();
    auto* ocr = static_cast<ToolbarEditorCell*>(BarCell(4));
    const QPoint from = At(ocr);
    Press(from, Qt::RightButton);
    QVERIFY(!Page().ReorderBehavior().IsActive());
    QCOMPARE(Page().Drag().BarIndex, -1);
    QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, from);
    // The right button opened the cell's menu.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();

    Press(from);
    QCOMPARE(Page().Drag().BarIndex, 4);
    QVERIFY(Page().ReorderBehavior().IsActive());
    Move(from + QPoint(2, 3));
    QVERIFY(!Page().DragStarted());
    Move(from + QPoint(3, 3));
    QVERIFY(Page().DragStarted());
    QVERIFY(StyleClasses::Has(ocr->Content(), u"dragging"_qs));
    // Back where it started: over the bar, dropped in its own place.
    Release(from);
    QVERIFY(!Page().ReorderBehavior().IsActive());
    QCOMPARE(Page().Drag().BarIndex, -1);
    QTRY_VERIFY_WITH_TIMEOUT(!BarCell(4) || BarCell(4) != ocr, RenderWaitMs);
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft(),
             ToolbarScenes::Definition(ToolbarScene::Capture).Parse(StoredLayout));
}

void tst_SettingsToolbarDrag::toolOverCardsAndThePool()
{
    Open();
    const QString ocrName = m_window->ToolbarModel().ToolName(u"ocr"_qs);
    StartDrag(BarCell(4));
    QWidget* mask = m_window->Control(u"ToolbarPoolDropMask"_qs);
    QVERIFY(mask->isVisible());
    QCOMPARE(Text(u"ToolbarPoolDropMaskTitle"_qs), u"拖拽到此处退还工具"_qs);
    QCOMPARE(Text(u"ToolbarPoolDropMaskDesc"_qs), u"释放即可将「"_qs + ocrName + u"」归还至工具池"_qs);
    QVERIFY(!m_window->Control<StyledPath>(u"ToolbarPoolDropMaskIcon"_qs)->Data().isEmpty());

    // Over the off-bar card's row, 10 left of it: its frame and row light up
    // and the placeholder stands before its first member.
    QWidget* row = Row(1);
    Move(At(row, QPoint(-10, row->height() / 2)));
    QCOMPARE(Page().GroupPlaceholderCard(), 1);
    QWidget* placeholder = Page().GroupPlaceholder();
    QVERIFY(placeholder && StyleClasses::Has(placeholder, u"reorderPlaceholder"_qs));
    QCOMPARE(placeholder->size(), QSize(26, 26));
    QCOMPARE(placeholder->parentWidget()->layout()->indexOf(placeholder), 0);
    QVERIFY(StyleClasses::Has(row, u"over"_qs));
    QVERIFY(StyleClasses::Has(Page().CardBorders().value(1), u"dropOver"_qs));
    // 12 above the row still counts; the same rectangle moves to the end.
    Move(At(row, QPoint(row->width() - 2, -12)));
    QCOMPARE(Page().GroupPlaceholder(), placeholder);
    QCOMPARE(placeholder->parentWidget()->layout()->indexOf(placeholder), 2);
    // Into the empty card: its hint hides; the placeholder is the same one.
    QWidget* empty = Row(2);
    Move(At(empty));
    QCOMPARE(Page().GroupPlaceholderCard(), 2);
    QVERIFY(!StyleClasses::Has(row, u"over"_qs));
    QCOMPARE(Page().GroupPlaceholder(), placeholder);
    QVERIFY(!empty->findChild<QLabel*>()->isVisible());

    // Over the pool: the mask reads its other texts and thickens.
    QWidget* pool = m_window->Control(u"ToolbarPoolCard"_qs);
    Move(At(pool));
    QVERIFY(!Page().GroupPlaceholder());
    QVERIFY(empty->findChild<QLabel*>()->isVisibleTo(empty));
    QCOMPARE(Text(u"ToolbarPoolDropMaskTitle"_qs), u"松手立即退还「"_qs + ocrName + u"」"_qs);
    QCOMPARE(Text(u"ToolbarPoolDropMaskDesc"_qs), u"该工具将全数归还工具池并重新点亮"_qs);
    Release(At(pool));
    QVERIFY(!mask->isVisible());
    QCOMPARE(StatusText(*m_window), u"「"_qs + ocrName + u"」已退回工具池。"_qs);
    QTRY_COMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,confirm"_qs);
}

void tst_SettingsToolbarDrag::dividerPlaceholderInCards()
{
    Open();
    StartDrag(BarCell(1));
    // No tool in the card: no placeholder.
    Move(At(Row(2)));
    QVERIFY(!Page().GroupPlaceholder());
    // Never before the head, however far left.
    Move(At(Row(1), QPoint(0, Row(1)->height() / 2)));
    QWidget* placeholder = Page().GroupPlaceholder();
    QVERIFY(placeholder);
    QCOMPARE(placeholder->size(), QSize(6, 18));
    QCOMPARE(placeholder->parentWidget()->layout()->indexOf(placeholder), 1);
    Release(At(Row(1), QPoint(0, Row(1)->height() / 2)));
    QCOMPARE(StatusText(*m_window),
             u"已将分隔线插入「"_qs + m_window->ToolbarModel().ToolName(u"text"_qs) + u"」组。"_qs);
    QTRY_COMPARE(AppSettings::Load()->ToolbarGroups, u"[text+|+undo]"_qs);
    QCOMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,[brush+arrow],record,ocr,confirm"_qs);
}

void tst_SettingsToolbarDrag::poolDragShowsTheBarPlaceholderNotTheMask()
{
    Open();
    StartDrag(PoolItem(u"ToolbarPoolItem_mosaic"_qs));
    QVERIFY(!m_window->Control(u"ToolbarPoolDropMask"_qs)->isVisible());
    QWidget* preview = m_window->Control(u"ToolbarLayoutPreview"_qs);
    // Over the left part of the third cell.
    Move(At(BarCell(2), QPoint(2, BarCell(2)->height() / 2)));
    QWidget* placeholder = Page().BarPlaceholder();
    QVERIFY(placeholder && StyleClasses::Has(placeholder, u"reorderPlaceholder"_qs));
    QCOMPARE(placeholder->size(), QSize(26, 26));
    QCOMPARE(preview->layout()->indexOf(placeholder), 2);
    // Gone 22 left of the preview; back within 20 of its left side and 24 of its top, before the first cell.
    Move(preview->mapTo(m_window.get(), QPoint(-22, 0)));
    QVERIFY(!Page().BarPlaceholder());
    const QPoint corner = preview->mapTo(m_window.get(), QPoint(-20, -24));
    Move(corner);
    QVERIFY(Page().BarPlaceholder());
    QCOMPARE(preview->layout()->indexOf(Page().BarPlaceholder()), 0);
    Release(corner);
    QCOMPARE(StatusText(*m_window),
             u"「"_qs + m_window->ToolbarModel().ToolName(u"mosaic"_qs) + u"」已在一级单独占一格。"_qs);
    QTRY_COMPARE(AppSettings::Load()->ToolbarLayout, u"mosaic,aivision,|,[brush+arrow],record,ocr,confirm"_qs);
}

void tst_SettingsToolbarDrag::blankAreaHint()
{
    Open();
    QWidget* area = m_window->Control(u"ToolbarGroupsArea"_qs);
    const QPoint blank = At(area, QPoint(area->width() / 2, 8));
    auto* tileText = qobject_cast<QLabel*>(Page().NewGroupButton()->findChild<QLabel*>());
    QVERIFY(tileText);
    // A group cell: no hint.
    StartDrag(BarCell(2));
    Move(blank);
    QVERIFY(!Page().BlankHintOn());
    Release(blank);
    QTRY_VERIFY_WITH_TIMEOUT(!Page().ReorderBehavior().IsActive(), RenderWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(Page().NewGroupButton() && Page().NewGroupButton()->findChild<QLabel*>() != tileText,
                             RenderWaitMs);
    Settle();
    tileText = Page().NewGroupButton()->findChild<QLabel*>();
    // An exit key: no hint.
    StartDrag(BarCell(5));
    Move(blank);
    QVERIFY(!Page().BlankHintOn());
    Release(blank);
    QCOMPARE(StatusText(*m_window),
             u"「"_qs + m_window->ToolbarModel().ToolName(u"confirm"_qs) + u"」是出口键，不参与分组"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(Page().NewGroupButton()->findChild<QLabel*>() != tileText, RenderWaitMs);
    Settle();
    tileText = Page().NewGroupButton()->findChild<QLabel*>();
    // A groupable tool: on, and off again over the bar.
    StartDrag(BarCell(4));
    Move(blank);
    QVERIFY(Page().BlankHintOn());
    QVERIFY(StyleClasses::Has(area, u"dropHint"_qs));
    QCOMPARE(tileText->text(), u"松手创建新组"_qs);
    Move(At(BarCell(0)));
    QVERIFY(!Page().BlankHintOn());
    QCOMPARE(tileText->text(), u"新建组"_qs);
    Move(blank);
    Release(blank);
    QCOMPARE(m_window->ToolbarModel().ToolbarCards().value(3), QStringList{u"ocr"_qs});
    // A card of one tool is not stored yet.
    QTRY_COMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,confirm"_qs);
    QCOMPARE(AppSettings::Load()->ToolbarGroups, u"[text+undo]"_qs);
}

void tst_SettingsToolbarDrag::cardGripOnThePoolDissolvesIt()
{
    Open();
    ToolbarEditorCell* grip = nullptr;
    for (ToolbarEditorCell* cell : Page().CardBorders().value(1)->findChildren<ToolbarEditorCell*>()) {
        if (cell->Source().WholeCard)
            grip = cell;
    }
    QVERIFY(grip);
    StartDrag(grip);
    const QString head = m_window->ToolbarModel().ToolName(u"text"_qs);
    QCOMPARE(Text(u"ToolbarPoolDropMaskTitle"_qs), u"拖拽到此处解散该组"_qs);
    QCOMPARE(Text(u"ToolbarPoolDropMaskDesc"_qs), u"组内所有工具将全数归还工具池"_qs);
    QWidget* pool = m_window->Control(u"ToolbarPoolCard"_qs);
    Move(At(pool));
    QCOMPARE(Text(u"ToolbarPoolDropMaskTitle"_qs), u"松手立即解散「"_qs + head + u"」组"_qs);
    QCOMPARE(Text(u"ToolbarPoolDropMaskDesc"_qs), u"组内共 2 枚工具将全数归还工具池"_qs);
    Release(At(pool));
    QCOMPARE(StatusText(*m_window), u"已解散「"_qs + head + u"」组，共 2 枚工具已退回工具池。"_qs);
    QCOMPARE(m_window->ToolbarModel().ToolbarCards().size(), 2);
    QTRY_COMPARE(AppSettings::Load()->ToolbarGroups, QString());
}

void tst_SettingsToolbarDrag::clicks()
{
    Open();
    // A click on a bar cell changes nothing but re-renders and saves.
    QFile::remove(SettingsFile());
    QPointer<QWidget> cell = BarCell(4);
    Press(At(cell));
    Release(At(cell));
    QTRY_VERIFY(!cell);
    QVERIFY(QFile::exists(SettingsFile()));
    Settle();
    QCOMPARE(AppSettings::Load()->ToolbarLayout, StoredLayout);
    // A free pool tool goes to the bar's end.
    const QPoint mosaic = At(PoolItem(u"ToolbarPoolItem_mosaic"_qs));
    Press(mosaic);
    Release(mosaic);
    QCOMPARE(StatusText(*m_window),
             u"「"_qs + m_window->ToolbarModel().ToolName(u"mosaic"_qs) + u"」已加到工具栏末尾。"_qs);
    QTRY_COMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,ocr,confirm,mosaic"_qs);
    // The divider item: before the last cell.
    Settle();
    const QPoint divider = At(PoolItem(u"ToolbarPoolDivider"_qs));
    Press(divider);
    Release(divider);
    QCOMPARE(StatusText(*m_window), u"分隔线已插到最后一个工具之前，拖到你想让它隔开的位置。"_qs);
    QTRY_COMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,ocr,confirm,|,mosaic"_qs);
}

void tst_SettingsToolbarDrag::escapeRestoresWithoutSaving()
{
    Open();
    QPointer<QWidget> cell = BarCell(4);
    StartDrag(cell);
    Move(At(Row(1)));
    QVERIFY(Page().GroupPlaceholder());
    QFile::remove(SettingsFile());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!Page().ReorderBehavior().IsActive());
    QVERIFY(!Page().GroupPlaceholder());
    QVERIFY(!m_window->Control(u"ToolbarPoolDropMask"_qs)->isVisible());
    QTRY_VERIFY(!cell);
    QVERIFY(!QFile::exists(SettingsFile()));
    // The release that follows drops nothing.
    Release(At(Row(1)));
    QCOMPARE(m_window->ToolbarModel().ToolbarCards().value(1), (QStringList{u"text"_qs, u"undo"_qs}));
}

void tst_SettingsToolbarDrag::lostPointerEndsTheDrag()
{
    Open();
    QPointer<QWidget> cell = BarCell(4);
    StartDrag(cell);
    Move(At(m_window->Control(u"ToolbarPoolCard"_qs)));
    QFile::remove(SettingsFile());
    // Hiding the dragged control takes the pointer from it.
    static_cast<ToolbarEditorCell*>(cell.data())->Content()->hide();
    QVERIFY(!Page().ReorderBehavior().IsActive());
    QVERIFY(!Page().DragStarted());
    QVERIFY(!m_window->Control(u"ToolbarPoolDropMask"_qs)->isVisible());
    QCoreApplication::processEvents();
    // No render and no save.
    QVERIFY(cell);
    QVERIFY(!QFile::exists(SettingsFile()));
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft().size(), 6);
}

QTEST_MAIN(tst_SettingsToolbarDrag)
#include "tst_SettingsToolbarDrag.moc"
