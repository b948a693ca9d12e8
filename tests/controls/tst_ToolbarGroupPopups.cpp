#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/ToolbarLayoutView.h"
#include "core/settings/AppSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ToolbarScene;

namespace {

const QStringList Ids{u"mosaic"_qs,    u"spotlight"_qs, u"brush"_qs,  u"arrow"_qs,    u"text"_qs,
                      u"rectangle"_qs, u"counter"_qs,   u"eraser"_qs, u"clearall"_qs, u"undo"_qs};

bool Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(u"xrandr"_qs, arguments);
    return xrandr.waitForFinished(10'000) && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

// A window holding a panel holding the bar, laid out with two groups.
struct Scene
{
    QWidget Window;
    QWidget* Panel = new QWidget(&Window);
    QWidget* Host = new QWidget(Panel);
    std::unique_ptr<ToolbarLayoutView> View;

    Scene()
    {
        (new QHBoxLayout(&Window))->addWidget(Panel);
        (new QHBoxLayout(Panel))->addWidget(Host);
        auto* layout = new QHBoxLayout(Host);
        ToolbarLayoutView::ToolMap tools;
        for (const QString& id : Ids) {
            auto* button = new StyledButton(Host);
            button->setObjectName(id);
            button->setFixedSize(32, 32);
            layout->addWidget(button);
            tools.emplace_back(id, QList<QWidget*>{button});
        }
        View = std::make_unique<ToolbarLayoutView>(Host, ToolbarScene::StickerAnnotation, std::move(tools));
        AppSettings settings;
        settings.StickerAnnotationToolbarLayout = u"[brush+arrow+text],[rectangle+counter],eraser,clearall,undo"_qs;
        View->Apply(settings);
    }

    ToolbarLayoutView::Group& Group(int index) const { return *View->Groups()[static_cast<size_t>(index)]; }
};

bool Opened(const ToolbarLayoutView::Group& group)
{
    return StyleClasses::Has(group.Chevron, u"opened"_qs);
}

} // namespace

class tst_ToolbarGroupPopups : public QObject
{
    Q_OBJECT

private slots:
    void chevronsAndEscape();
    void popupsCloseWhenTheBarGoes_data();
    void popupsCloseWhenTheBarGoes();
    void aWindowlessPopupKeepsItsWidth();
    void popupWidthFollowsTheScreen();
};

void tst_ToolbarGroupPopups::chevronsAndEscape()
{
    Scene scene;
    scene.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.Window));
    ToolbarLayoutView::Group& first = scene.Group(0);
    ToolbarLayoutView::Group& second = scene.Group(1);

    QTest::mouseClick(first.Chevron, Qt::LeftButton);
    QTRY_VERIFY(first.Popup->isVisible());
    QCOMPARE(first.Popup->windowType(), Qt::Popup);
    QVERIFY(first.Popup->isAncestorOf(scene.View->Groups()[0]->PopupPanel));
    QVERIFY(Opened(first));
    QVERIFY(QTest::qWaitForWindowExposed(first.Popup));

    // Another chevron: the open popup goes, the other one comes.
    QTest::mouseClick(second.Chevron, Qt::LeftButton);
    QTRY_VERIFY(second.Popup->isVisible());
    QVERIFY(!first.Popup->isVisible());
    QVERIFY(!Opened(first));
    QVERIFY(Opened(second));

    // The open group's own chevron closes it.
    QTest::mouseClick(second.Chevron, Qt::LeftButton);
    QTRY_VERIFY(!second.Popup->isVisible());
    QVERIFY(!Opened(second));
    QCoreApplication::processEvents();
    QVERIFY(!second.Popup->isVisible());

    // Escape inside the popup closes it and goes no further.
    QTest::mouseClick(first.Chevron, Qt::LeftButton);
    QTRY_VERIFY(first.Popup->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(QCoreApplication::sendEvent(first.Popup, &escape));
    QVERIFY(!first.Popup->isVisible());
    QVERIFY(!Opened(first));
    QTest::mouseClick(first.Chevron, Qt::LeftButton);
    QTRY_VERIFY(first.Popup->isVisible());
    QTest::keyClick(first.Popup, Qt::Key_Escape);
    QTRY_VERIFY(!first.Popup->isVisible());
}

void tst_ToolbarGroupPopups::popupsCloseWhenTheBarGoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("panel hidden") << u"hide panel"_qs;
    QTest::newRow("panel disabled") << u"disable panel"_qs;
    QTest::newRow("window hidden") << u"hide window"_qs;
    QTest::newRow("window disabled") << u"disable window"_qs;
    QTest::newRow("bar moved to another window") << u"move host"_qs;
    QTest::newRow("panel moved to another window") << u"move panel"_qs;
}

void tst_ToolbarGroupPopups::popupsCloseWhenTheBarGoes()
{
    QFETCH(QString, how);
    QWidget other;
    auto* otherLayout = new QHBoxLayout(&other);
    Scene scene;
    scene.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.Window));
    ToolbarLayoutView::Group& first = scene.Group(0);
    ToolbarLayoutView::Group& second = scene.Group(1);
    QTest::mouseClick(first.Chevron, Qt::LeftButton);
    QTRY_VERIFY(first.Popup->isVisible());

    if (how == u"hide panel")
        scene.Panel->hide();
    else if (how == u"disable panel")
        scene.Panel->setEnabled(false);
    else if (how == u"hide window")
        scene.Window.hide();
    else if (how == u"disable window")
        scene.Window.setEnabled(false);
    else
        otherLayout->addWidget(how == u"move host" ? scene.Host : scene.Panel);
    QVERIFY(!first.Popup->isVisible());
    QVERIFY(!Opened(first));
    if (!how.startsWith(u"move"))
        return;

    // The bar now lives in the other window, and so do its popups.
    QCOMPARE(scene.View->Window(), &other);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::mouseClick(second.Chevron, Qt::LeftButton);
    QTRY_VERIFY(second.Popup->isVisible());
    QCOMPARE(second.Popup->parentWidget(), &other);
    // The old window no longer closes them; the new one does.
    scene.Window.hide();
    QVERIFY(second.Popup->isVisible());
    other.setEnabled(false);
    QVERIFY(!second.Popup->isVisible());
    other.setEnabled(true);
    otherLayout->removeWidget(how == u"move host" ? scene.Host : scene.Panel);
    (how == u"move host" ? scene.Host : scene.Panel)->setParent(how == u"move host" ? scene.Panel : &scene.Window);
}

void tst_ToolbarGroupPopups::aWindowlessPopupKeepsItsWidth()
{
    Scene scene;
    ToolbarLayoutView::Group& first = scene.Group(0);
    first.Chevron->click();
    QVERIFY(first.Popup->isVisible());
    QCOMPARE(first.Scroller->maximumWidth(), 900);
    scene.View->CloseGroups();
}

void tst_ToolbarGroupPopups::popupWidthFollowsTheScreen()
{
    QVERIFY(Xrandr({u"--setmonitor"_qs, u"Narrow"_qs, u"320/85x800/211+0+0"_qs, u"screen"_qs}));
    QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry().width(), 320);
    Scene scene;
    scene.Window.move(0, 0);
    scene.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.Window));
    ToolbarLayoutView::Group& first = scene.Group(0);
    QTest::mouseClick(first.Chevron, Qt::LeftButton);
    QTRY_VERIFY(first.Popup->isVisible());
    QCOMPARE(first.Scroller->maximumWidth(), 270);
    QVERIFY(Xrandr({u"--delmonitor"_qs, u"Narrow"_qs}));
}

QTEST_MAIN(tst_ToolbarGroupPopups)
#include "tst_ToolbarGroupPopups.moc"
