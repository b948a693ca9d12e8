#include "SettingsWindowFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include "controls/ListReorderBehavior.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/SettingsToolbarPage.h"
#include "windows/settings/ToolbarEditorCell.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <utility>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsToolbarPage;
using Ostrane::Windows::SettingsWindow;
using Ostrane::Windows::ToolbarEditorCell;

namespace {

const QString StoredLayout = u"aivision,|,[brush+arrow],record,ocr,confirm"_qs;
const QString StoredLibrary = u"[text+undo]"_qs;

SettingsWindow::Environment DesktopEnvironment()
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    // No animated scrolling under the pointer.
    environment.SystemMotionEnabled = [] { return false; };
    return environment;
}

QStringList Point(QPoint at)
{
    return {QString::number(at.x()), QString::number(at.y())};
}

} // namespace

// Drags on the toolbar page of the real settings window with the X pointer
// under a window manager, each read back from settings.ini.
class tst_SettingsToolbarDragDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QTRY_VERIFY(Settled()); }
    void cleanupTestCase() { m_window.reset(); }
    void barToolDraggedIntoThePool();
    void poolToolDraggedOntoACard();
    void escapeEndsTheDragUnsaved();
    void lostPointerEndsTheDragUnsaved();

private:
    SettingsToolbarPage& Page() const { return m_window->ToolbarPage(); }
    QWidget* BarCell(int index) const;
    // Until the page's controls stand still with the bar and the pool in view.
    bool Settled();
    // Presses at from, passes the threshold and moves to to; releases there when asked.
    bool Drag(QPoint from, QPoint to, bool release = true);

    std::unique_ptr<SettingsWindow> m_window;
    QPoint m_lastBarPoint;
};

void tst_SettingsToolbarDragDesktop::initTestCase()
{
    SeedSettings([](AppSettings& settings) {
        settings.CheckUpdateOnStartup = false;
        ToolbarScenes::Write(settings, ToolbarScene::Capture, StoredLayout);
        ToolbarScenes::WriteGroups(settings, ToolbarScene::Capture, StoredLibrary, false);
    });
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, DesktopEnvironment());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
    m_window->NavigateToPage(SettingsPage::Toolbar);
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
}

QWidget* tst_SettingsToolbarDragDesktop::BarCell(int index) const
{
    return m_window->Control(u"ToolbarLayoutPreview"_qs)
        ->findChildren<ToolbarEditorCell*>(Qt::FindDirectChildrenOnly)
        .value(index);
}

bool tst_SettingsToolbarDragDesktop::Settled()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* first = BarCell(0);
    QWidget* pool = m_window->Control(u"ToolbarPoolCard"_qs);
    if (!first || !first->isVisible() || !pool->isVisible())
        return false;
    QScrollBar* scroll = m_window->MainScrollViewer()->verticalScrollBar();
    const QWidget* viewport = m_window->MainScrollViewer()->viewport();
    const int top = first->mapTo(viewport, QPoint()).y();
    if (top < 20 || top > 60)
        scroll->setValue(scroll->value() + top - 40);
    // The page lays itself out over several passes: the same place twice running.
    const QPoint now = ScreenCentre(first);
    const bool still = now == std::exchange(m_lastBarPoint, now);
    return still && QRect(QPoint(), viewport->size()).contains(QRect(pool->mapTo(viewport, QPoint()), pool->size()));
}

bool tst_SettingsToolbarDragDesktop::Drag(QPoint from, QPoint to, bool release)
{
    QStringList arguments{u"mousemove"_qs, u"--sync"_qs};
    arguments << Point(from) << u"mousedown"_qs << u"1"_qs << u"mousemove_relative"_qs << u"--sync"_qs << u"3"_qs
              << u"3"_qs << u"mousemove"_qs << u"--sync"_qs << Point(to);
    if (release)
        arguments << u"mouseup"_qs << u"1"_qs;
    return RunXdotool(arguments);
}

void tst_SettingsToolbarDragDesktop::barToolDraggedIntoThePool()
{
    const QPoint from = ScreenCentre(BarCell(4));
    const QPoint pool = ScreenCentre(m_window->Control(u"ToolbarButtonPool"_qs));
    QVERIFY(Drag(from, pool));
    QTRY_COMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,confirm"_qs);
    QVERIFY(!Page().ReorderBehavior().IsActive());
    QVERIFY(m_window->Control(u"ToolbarPoolDropMask"_qs)->isHidden());
}

void tst_SettingsToolbarDragDesktop::poolToolDraggedOntoACard()
{
    QWidget* mosaic = m_window->Control(u"ToolbarButtonPool"_qs)->findChild<QWidget*>(u"ToolbarPoolItem_mosaic"_qs);
    QWidget* row = Page().CardRows().value(1);
    QVERIFY(mosaic && row);
    // Past the card's last member.
    QVERIFY(Drag(ScreenCentre(mosaic), row->mapToGlobal(QPoint(row->width() - 4, row->height() / 2))));
    QTRY_COMPARE(AppSettings::Load()->ToolbarGroups, u"[text+undo+mosaic]"_qs);
    QCOMPARE(AppSettings::Load()->ToolbarLayout, u"aivision,|,[brush+arrow],record,confirm"_qs);
}

void tst_SettingsToolbarDragDesktop::escapeEndsTheDragUnsaved()
{
    const qsizetype cells = m_window->ToolbarModel().ToolbarDraft().size();
    QPointer<QWidget> cell = BarCell(3);
    QVERIFY(Drag(ScreenCentre(cell), ScreenCentre(m_window->Control(u"ToolbarButtonPool"_qs)), false));
    QTRY_VERIFY(Page().DragStarted());
    QTRY_VERIFY(m_window->Control(u"ToolbarPoolDropMask"_qs)->isVisible());
    QFile::remove(AppSettings::SettingsPath());
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!Page().ReorderBehavior().IsActive());
    // The page is drawn again, the drop mask gone; the release drops nothing.
    QTRY_VERIFY(!cell);
    QVERIFY(m_window->Control(u"ToolbarPoolDropMask"_qs)->isHidden());
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(BarCell(3) && BarCell(3)->isVisible());
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft().size(), cells);
    QVERIFY(!QFile::exists(AppSettings::SettingsPath()));
}

void tst_SettingsToolbarDragDesktop::lostPointerEndsTheDragUnsaved()
{
    const qsizetype cells = m_window->ToolbarModel().ToolbarDraft().size();
    QPointer<QWidget> cell = BarCell(3);
    QVERIFY(Drag(ScreenCentre(cell), ScreenCentre(m_window->Control(u"ToolbarButtonPool"_qs)), false));
    QTRY_VERIFY(Page().DragStarted());
    QFile::remove(AppSettings::SettingsPath());
    // A popup takes the pointer.
    QMenu menu(m_window.get());
    menu.addAction(u"—"_qs);
    menu.popup(ScreenCentre(m_window.get()));
    QTRY_VERIFY(!Page().ReorderBehavior().IsActive());
    QVERIFY(!Page().DragStarted());
    QVERIFY(m_window->Control(u"ToolbarPoolDropMask"_qs)->isHidden());
    menu.close();
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!menu.isVisible());
    // Not drawn again, nothing dropped, nothing saved.
    QVERIFY(cell);
    QCOMPARE(m_window->ToolbarModel().ToolbarDraft().size(), cells);
    QVERIFY(!QFile::exists(AppSettings::SettingsPath()));
}

QTEST_MAIN(tst_SettingsToolbarDragDesktop)
#include "tst_SettingsToolbarDragDesktop.moc"
