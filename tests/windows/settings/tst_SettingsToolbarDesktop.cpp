#include "LayoutOutline.h"
#include "SettingsWindowFixture.h"
#include "support/FileChangeWait.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include "controls/StyledRectangle.h"
#include "core/toolbar/ToolbarScene.h"
#include "windows/settings/ToolbarEditorCell.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledRectangle;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

// The lines without the elements under the editor's containers, which
// every render fills anew.
QString WithoutRenderedCells(const QString& outline)
{
    static const QRegularExpression container(u"#(ToolbarLayoutPreview|ToolbarButtonPool|ToolbarGroupCards)\\b"_qs);
    QStringList kept;
    qsizetype skipDeeperThan = -1;
    for (const QString& line : outline.split(u'\n')) {
        static const QRegularExpression visible(u"\\S"_qs);
        const qsizetype depth = line.indexOf(visible);
        if (skipDeeperThan >= 0 && depth > skipDeeperThan)
            continue;
        skipDeeperThan = container.match(line).hasMatch() ? depth : -1;
        kept << line;
    }
    return kept.join(u'\n');
}

// The outline without what the window fills in and switches: states, box
// texts, the editor's rendered cells, usage lines and card columns, and the
// colour chips.
QString Normalised(const QString& outline)
{
    QString text = WithoutRenderedCells(outline);
    static const QRegularExpression usage(u"^(\\s*TextBlock #Toolbar(?:Layout|Group)Usage(?: \\.\\S+)*) \"[^\"]*\""_qs,
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression columns(u"^(\\s*Grid #ToolbarGroupCards)( rows=\\S+)? cols=\\S+"_qs,
                                            QRegularExpression::MultilineOption);
    text.replace(usage, u"\\1"_qs);
    text.replace(columns, u"\\1"_qs);
    static const QRegularExpression states(u" (checked|disabled|hidden)(?= |$)"_qs,
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression boxText(u" text=\"[^\"]*\""_qs);
    static const QRegularExpression boxFont(u"^(\\s*TextBox .*) size=\\d+"_qs, QRegularExpression::MultilineOption);
    static const QRegularExpression cells(u"^\\s*QLabel.*\\n"_qs, QRegularExpression::MultilineOption);
    static const QRegularExpression chips(u"^\\s*(QPushButton \\.colorTile|Rectangle \\.colorTileFill).*\\n"_qs,
                                          QRegularExpression::MultilineOption);
    text.replace(states, QString());
    text.replace(boxText, QString());
    text.replace(boxFont, u"\\1"_qs);
    text.replace(cells, QString());
    text.replace(chips, QString());
    return text;
}

SettingsWindow::Environment DesktopEnvironment()
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    return environment;
}

} // namespace

// The toolbar page in the real settings window on a desktop with a window
// manager, driven by the X pointer and keyboard.
class tst_SettingsToolbarDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }
    void pageReachedByAClickIsAsBuilt();
    void styleAndThicknessLandInTheFile_data();
    void styleAndThicknessLandInTheFile();
    void typedColourIsStoredOnEnter();
    void keyboardSceneChoiceRaisesOneChangeEach();
    void pressThroughTheDropMaskReachesThePool();
    void cellMenuOpensByKeyAndRightClick();

private:
    bool Click(const QString& name);
    QWidget* Named(const QString& name) const { return m_window->Control(name); }

    std::unique_ptr<SettingsWindow> m_window;
};

void tst_SettingsToolbarDesktop::initTestCase()
{
    SeedSettings();
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, DesktopEnvironment());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
}

bool tst_SettingsToolbarDesktop::Click(const QString& name)
{
    return ClickControl(*m_window, name);
}

void tst_SettingsToolbarDesktop::pageReachedByAClickIsAsBuilt()
{
    // Loading the settings and building ran no scene change.
    QCOMPARE(m_window->ToolbarSceneChanges(), 0);
    QVERIFY(Click(u"BtnNavToolbar"_qs));
    QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Toolbar);
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
    const QString expected = Normalised(LayoutOutline::Fixture(u"PanelToolbar.outline"_qs));
    QVERIFY(!expected.isEmpty());
    const QString diff = LayoutOutline::Diff(expected, Normalised(LayoutOutline::PrintPage(Named(u"PanelToolbar"_qs))));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The stored look, and the empty group area inviting the first card.
    QVERIFY(qobject_cast<QAbstractButton*>(Named(u"RadSelectionBorderDashed"_qs))->isChecked());
    QVERIFY(qobject_cast<QAbstractButton*>(Named(u"RadSelectionBorderThickness2"_qs))->isChecked());
    QCOMPARE(qobject_cast<QLineEdit*>(Named(u"TxtSelectionBorderColorHex"_qs))->text(), u"#FFFFFF"_qs);
    QVERIFY(!Named(u"ToolbarGroupEmpty"_qs)->isHidden());
    QVERIFY(Named(u"ToolbarGroupCards"_qs)->isHidden());
    QVERIFY(Named(u"ToolbarPoolDropMask"_qs)->isHidden());
    QCOMPARE(m_window->ToolbarSceneChanges(), 0);
}

void tst_SettingsToolbarDesktop::styleAndThicknessLandInTheFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<qreal>>("dashes");
    QTest::addColumn<double>("thickness");
    QTest::newRow("solid") << u"RadSelectionBorderSolid"_qs << u"SelectionBorderStyle=Solid"_qs << QList<qreal>{}
                           << 2.0;
    QTest::newRow("dashed") << u"RadSelectionBorderDashed"_qs << u"SelectionBorderStyle=Dashed"_qs << QList<qreal>{6, 3}
                            << 2.0;
    for (const int thickness : {0, 1, 3, 4, 5, 2}) {
        const QList<qreal> dashes = thickness == 0 ? QList<qreal>{} : QList<qreal>{12.0 / thickness, 6.0 / thickness};
        QTest::newRow(qPrintable(QStringLiteral("thickness %1").arg(thickness)))
            << QStringLiteral("RadSelectionBorderThickness%1").arg(thickness)
            << QStringLiteral("SelectionBorderThickness=%1").arg(thickness) << dashes << double(thickness);
    }
}

void tst_SettingsToolbarDesktop::styleAndThicknessLandInTheFile()
{
    QFETCH(QString, button);
    QFETCH(QString, line);
    QFETCH(QList<qreal>, dashes);
    QFETCH(double, thickness);
    if (m_window->CurrentPage() != SettingsPage::Toolbar) {
        QVERIFY(Click(u"BtnNavToolbar"_qs));
        QTRY_COMPARE(m_window->CurrentPage(), SettingsPage::Toolbar);
    }
    auto* radio = m_window->Control<QAbstractButton>(button);
    QVERIFY(radio && !radio->isChecked());
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(), [&] { QVERIFY(Click(button)); }));
    QVERIFY(radio->isChecked());
    QVERIFY2(HasLine(line), qPrintable(line + u" in\n"_qs + SettingsText()));
    const std::shared_ptr<AppSettings> loaded = AppSettings::Load();
    const QString value = line.section(u'=', 1);
    if (line.startsWith(u"SelectionBorderStyle"))
        QCOMPARE(loaded->SelectionBorderStyle, value);
    else
        QCOMPARE(loaded->SelectionBorderThickness, value.toInt());
    // The mock border follows at once.
    auto* border = m_window->Control<StyledRectangle>(u"PrevSelectionBorder"_qs);
    QCOMPARE(border->StrokeThickness(), thickness);
    QCOMPARE(border->StrokeDashArray(), dashes);
}

void tst_SettingsToolbarDesktop::typedColourIsStoredOnEnter()
{
    auto* box = m_window->Control<QLineEdit>(u"TxtSelectionBorderColorHex"_qs);
    QVERIFY(Click(u"TxtSelectionBorderColorHex"_qs));
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
    QTRY_COMPARE(box->text(), QString());
    QVERIFY(RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, u"#39ff14"_qs}));
    QTRY_COMPARE(box->text(), u"#39ff14"_qs);
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(), [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->text(), u"#39FF14"_qs);
    QCOMPARE(static_cast<quint32>(AppSettings::Load()->SelectionBorderColorArgb), 0xFF39FF14u);
    QCOMPARE(m_window->Control<StyledRectangle>(u"PrevSelectionBorder"_qs)->Stroke().color(),
             QColor::fromRgba(0xFF39FF14));
}

void tst_SettingsToolbarDesktop::keyboardSceneChoiceRaisesOneChangeEach()
{
    auto* scenes = m_window->Control<QComboBox>(u"CmbToolbarScene"_qs);
    QCOMPARE(scenes->currentIndex(), 0);
    const int before = m_window->ToolbarSceneChanges();
    m_window->MainScrollViewer()->ensureWidgetVisible(scenes, 0, 0);
    scenes->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(scenes->hasFocus());
    for (int step = 1; step <= 3; ++step) {
        QVERIFY(RunXdotool({u"key"_qs, u"Down"_qs}));
        QTRY_COMPARE(scenes->currentIndex(), step);
        QTRY_COMPARE(m_window->ToolbarSceneChanges(), before + step);
    }
    QVERIFY(RunXdotool({u"key"_qs, u"Up"_qs}));
    QTRY_COMPARE(scenes->currentIndex(), 2);
    QTRY_COMPARE(m_window->ToolbarSceneChanges(), before + 4);
    QCOMPARE(m_window->Control<QLabel>(u"ToolbarSceneTitle"_qs)->text(), u"录屏准备工具栏"_qs);
}

void tst_SettingsToolbarDesktop::pressThroughTheDropMaskReachesThePool()
{
    QWidget* pool = Named(u"ToolbarButtonPool"_qs);
    QWidget* mask = Named(u"ToolbarPoolDropMask"_qs);
    // A pool item as the editor will put there.
    auto* item = new StyledButton(pool);
    item->setText(u"矩形"_qs);
    pool->layout()->addWidget(item);
    item->show();
    mask->show();
    QSignalSpy clicked(item, &QAbstractButton::clicked);
    // The pool lays its items out over several passes: wait until the item
    // stays in one place inside the view.
    QPoint last;
    const auto settledInView = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        pool->layout()->activate();
        m_window->MainScrollViewer()->ensureWidgetVisible(item, 0, 0);
        const QWidget* viewport = m_window->MainScrollViewer()->viewport();
        const QPoint now = ScreenCentre(item);
        const bool settled = now == std::exchange(last, now);
        return settled && item->width() > 0 && mask->isVisible() &&
               QRect(viewport->mapToGlobal(QPoint()), viewport->size()).contains(now);
    };
    QTRY_VERIFY(settledInView());
    // The mask lies over the item.
    const QPoint centre = ScreenCentre(item);
    QVERIFY(QRect(mask->mapToGlobal(QPoint()), mask->size()).contains(centre));
    QVERIFY(ClickAt(centre));
    QTRY_COMPARE(clicked.count(), 1);
    mask->hide();
    delete item;
}

void tst_SettingsToolbarDesktop::cellMenuOpensByKeyAndRightClick()
{
    auto* scenes = m_window->Control<QComboBox>(u"CmbToolbarScene"_qs);
    scenes->setCurrentIndex(0);
    QTRY_COMPARE(m_window->ToolbarModel().Scene(), Ostrane::Core::ToolbarScene::Capture);
    const auto cells = Named(u"ToolbarLayoutPreview"_qs)
                           ->findChildren<Ostrane::Windows::ToolbarEditorCell*>(Qt::FindDirectChildrenOnly);
    QVERIFY(cells.size() > 2);
    Ostrane::Windows::ToolbarEditorCell* cell = cells[2];
    m_window->MainScrollViewer()->ensureWidgetVisible(cell, 0, 0);
    cell->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(cell->hasFocus());
    QVERIFY(RunXdotool({u"key"_qs, u"shift+F10"_qs}));
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions().size(), 5);
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The right button on the cell opens the same menu.
    QTRY_VERIFY(cell->isVisible() && cell->width() > 0);
    QVERIFY(ClickAt(ScreenCentre(cell), 1, 3));
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions().constFirst()->text(), u"前移"_qs);
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(tst_SettingsToolbarDesktop)
#include "tst_SettingsToolbarDesktop.moc"
