#include "controls/MenuFlyoutPresenterStyle.h"

#include "controls/StyleClasses.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

using Ostrane::Controls::MenuFlyoutPresenterStyle;
using Ostrane::Controls::StyleClasses;

class tst_MenuFlyoutPresenterStyle : public QObject
{
    Q_OBJECT

private slots:
    void shownMenuGetsTheMissingClasses();
    void anchorOutsideAMenuChangesNothing();
};

void tst_MenuFlyoutPresenterStyle::shownMenuGetsTheMissingClasses()
{
    QMenu outer;
    QMenu* menu = outer.addMenu(QStringLiteral("描边"));
    StyleClasses::Set(menu, QStringLiteral("compact"));
    // The anchor sits inside a panel of the menu's first item.
    auto* panel = new QWidget;
    auto* anchor = new QLabel(QStringLiteral("粗细"), panel);
    (new QVBoxLayout(panel))->addWidget(anchor);
    auto* item = new QWidgetAction(menu);
    item->setDefaultWidget(panel);
    menu->addAction(item);
    menu->addAction(QStringLiteral("虚线"));

    MenuFlyoutPresenterStyle::Attach(anchor, {QStringLiteral("compact"), QStringLiteral("centered")});
    QCOMPARE(StyleClasses::Of(menu), QStringList{QStringLiteral("compact")});

    menu->popup(QPoint(10, 10));
    QVERIFY(anchor->isVisible());
    QCOMPARE(StyleClasses::Of(menu), (QStringList{QStringLiteral("compact"), QStringLiteral("centered")}));
    QVERIFY(StyleClasses::Of(&outer).isEmpty());

    // Shown again: still one of each.
    menu->close();
    menu->popup(QPoint(10, 10));
    QCOMPARE(StyleClasses::Of(menu), (QStringList{QStringLiteral("compact"), QStringLiteral("centered")}));
    menu->close();
}

void tst_MenuFlyoutPresenterStyle::anchorOutsideAMenuChangesNothing()
{
    QWidget window;
    auto* anchor = new QLabel(QStringLiteral("粗细"), &window);
    MenuFlyoutPresenterStyle::Attach(anchor, {QStringLiteral("compact")});
    window.show();
    QVERIFY(anchor->isVisible());
    QVERIFY(StyleClasses::Of(&window).isEmpty());
    QVERIFY(StyleClasses::Of(anchor).isEmpty());
}

QTEST_MAIN(tst_MenuFlyoutPresenterStyle)
#include "tst_MenuFlyoutPresenterStyle.moc"
