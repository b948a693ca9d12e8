#include "SettingsWindowFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "support/XEventWatch.h"

#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/ToolbarPoolIcon.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

// A loaded machine shows and switches late; the toolkit's 5 s default is too short.
constexpr int WaitMs = 20000;

// Windows mapped on the server since the last call.
int TakeMaps(XEventWatch& watch)
{
    return watch.Take([](const xcb_generic_event_t& event) { return XEventWatch::TypeOf(event) == XCB_MAP_NOTIFY; });
}

SettingsWindow::Environment DesktopEnvironment()
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    return environment;
}

QStringList Tokens(ToolbarScene scene)
{
    const auto& definition = ToolbarScenes::Definition(scene);
    return definition.Parse(definition.DefaultLayout());
}

} // namespace

// The toolbar editor of the real settings window shows each toolbar's own
// tool controls and pool icons, reached through the sidebar and the scene
// choice with the X pointer and keyboard.
class tst_SettingsToolbarPreviewsDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }
    void everySceneShowsItsRealToolsWithoutMappingAHost();
    void goingBackReusesTheTables();

private:
    QWidget* Named(const QString& name) const { return m_window->Control(name); }
    void CheckScene(ToolbarScene scene);

    std::unique_ptr<SettingsWindow> m_window;
};

void tst_SettingsToolbarPreviewsDesktop::initTestCase()
{
    SeedSettings();
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, DesktopEnvironment());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == m_window.get(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->ProgrammaticScroll(), WaitMs);
    QVERIFY(ScrollIntoViewAndClick(m_window.get(), u"BtnNavToolbar"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->CurrentPage(), SettingsPage::Toolbar, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->ProgrammaticScroll(), WaitMs);
    // No tooltip opens while the tables are built.
    QVERIFY(RunXdotool({u"mousemove"_qs, u"0"_qs, u"0"_qs}));
}

void tst_SettingsToolbarPreviewsDesktop::CheckScene(ToolbarScene scene)
{
    QWidget* preview = Named(u"ToolbarLayoutPreview"_qs);
    QWidget* pool = Named(u"ToolbarButtonPool"_qs);
    const auto& table = m_window->CreateScenePreviews(static_cast<int>(scene));
    QVERIFY(preview->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).isEmpty());
    int shown = 0;
    for (const QString& token : Tokens(scene)) {
        if (token == u"|"_qs)
            continue;
        QWidget* control = table.value(token);
        QVERIFY2(control && preview->isAncestorOf(control), qPrintable(token));
        QTRY_VERIFY2_WITH_TIMEOUT(control->isVisible(), qPrintable(token), WaitMs);
        QVERIFY(control->testAttribute(Qt::WA_TransparentForMouseEvents));
        ++shown;
    }
    QVERIFY(shown > 0);
    // The window draws them: the bar's first tool is not a blank patch.
    QWidget* first = table.value(Tokens(scene).constFirst());
    const QImage patch = m_window->grab(QRect(first->mapTo(m_window.get(), QPoint()), first->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    bool drawn = false;
    for (int y = 0; y < patch.height() && !drawn; ++y) {
        for (int x = 0; x < patch.width() && !drawn; ++x)
            drawn = patch.pixel(x, y) != patch.pixel(0, 0);
    }
    QVERIFY2(drawn, qPrintable(Tokens(scene).constFirst()));
    for (const auto& tool : ToolbarScenes::Definition(scene).Tools()) {
        QWidget* item = pool->findChild<QWidget*>(u"ToolbarPoolItem_"_qs + tool.Id);
        QVERIFY2(item && item->isVisible(), qPrintable(tool.Id));
        const bool hasIcon =
            item->findChild<Ostrane::Windows::ToolbarPoolIcon*>() || item->findChild<Ostrane::Controls::StyledPath*>();
        const bool named = (scene == ToolbarScene::RecordPreparation &&
                            (tool.Id == u"quality"_qs || tool.Id == u"countdown"_qs || tool.Id == u"start"_qs)) ||
                           (scene == ToolbarScene::RecordControl && tool.Id == u"finish"_qs) ||
                           (scene == ToolbarScene::VideoPreview && tool.Id == u"export"_qs) ||
                           (scene == ToolbarScene::LongScroll && tool.Id == u"autoscroll"_qs);
        QVERIFY2(hasIcon != named, qPrintable(tool.Id));
    }
}

void tst_SettingsToolbarPreviewsDesktop::everySceneShowsItsRealToolsWithoutMappingAHost()
{
    auto* scenes = m_window->Control<QComboBox>(u"CmbToolbarScene"_qs);
    QCOMPARE(scenes->currentIndex(), 0);
    QCOMPARE(m_window->ScenePreviews().TablesBuilt(), 0);
    m_window->MainScrollViewer()->ensureWidgetVisible(scenes, 0, 0);
    scenes->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(scenes->hasFocus(), WaitMs);
    XEventWatch watch(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    for (int step = 1; step <= 5; ++step) {
        QVERIFY(RunXdotool({u"key"_qs, u"Down"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(scenes->currentIndex(), step, WaitMs);
        QCOMPARE(m_window->ScenePreviews().TablesBuilt(), step);
        CheckScene(static_cast<ToolbarScene>(step));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(TakeMaps(watch), 0);
    // The watch does see a window that maps. The probe takes no focus: the
    // window manager would hand it back to the settings window only some time
    // after the probe is gone, and keys typed before that are lost.
    QWidget probe;
    probe.resize(20, 20);
    probe.setAttribute(Qt::WA_ShowWithoutActivating);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    int maps = 0;
    QTRY_VERIFY_WITH_TIMEOUT((maps += TakeMaps(watch)) > 0, WaitMs);
}

void tst_SettingsToolbarPreviewsDesktop::goingBackReusesTheTables()
{
    auto* scenes = m_window->Control<QComboBox>(u"CmbToolbarScene"_qs);
    QCOMPARE(scenes->currentIndex(), 5);
    QWidget* finish = m_window->CreateScenePreviews(static_cast<int>(ToolbarScene::LongScroll)).value(u"finish"_qs);
    for (int step = 4; step >= 0; --step) {
        QVERIFY(RunXdotool({u"key"_qs, u"Up"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(scenes->currentIndex(), step, WaitMs);
    }
    // The capture bar draws its own cells; the long-scroll controls wait on the shelf.
    const QList<QWidget*> cells = Named(u"ToolbarLayoutPreview"_qs)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(cells.size(), Tokens(ToolbarScene::Capture).size());
    QCOMPARE(cells.constFirst()->accessibleName(), ToolbarScenes::Find(u"aivision"_qs)->Label);
    QVERIFY(finish && !Named(u"ToolbarLayoutPreview"_qs)->isAncestorOf(finish));
    for (int step = 1; step <= 5; ++step) {
        QVERIFY(RunXdotool({u"key"_qs, u"Down"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(scenes->currentIndex(), step, WaitMs);
    }
    QCOMPARE(m_window->ScenePreviews().TablesBuilt(), 5);
    QCOMPARE(m_window->CreateScenePreviews(static_cast<int>(ToolbarScene::LongScroll)).value(u"finish"_qs), finish);
    QVERIFY(Named(u"ToolbarLayoutPreview"_qs)->isAncestorOf(finish));
}

QTEST_MAIN(tst_SettingsToolbarPreviewsDesktop)
#include "tst_SettingsToolbarPreviewsDesktop.moc"
