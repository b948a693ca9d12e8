// Menus opened inside an element that includes the workspace menus: their
// radius and continuous outline, their brushes as the includers stack them,
// the submenu surface, the gesture column and the converter.

#include "themes/MenuLook.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/WorkspaceMenus.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QTest>

using namespace Ostrane::Themes;

namespace {

// A menu that hands out its items' style options.
struct ProbeMenu : QMenu
{
    using QMenu::QMenu;

    QStyleOptionMenuItem OptionOf(QAction* action) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.rect = actionGeometry(action);
        return option;
    }

    MenuItemLook LookOf(QAction* action) const { return MenuItemLook::Of(this, action, OptionOf(action)); }

    bool Open()
    {
        popup(QPoint(20, 20));
        return QTest::qWaitForWindowExposed(this);
    }
};

bool Near(const QColor& a, const QColor& b)
{
    const auto close = [](int x, int y) { return std::abs(x - y) <= 3; };
    return close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue());
}

// The rightmost column in the row that is not the fill.
int RightmostInk(const QImage& image, const QRect& row, const QColor& fill)
{
    for (int x = row.right(); x >= row.left(); --x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (!Near(image.pixelColor(x, y), fill))
                return x;
        }
    }
    return -1;
}

} // namespace

class tst_WorkspaceMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new OztStyle); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void insideAnIncluderMenusAreContinuousAtRadius12();
    void backgroundFollowsTheIncludersOrder_data();
    void backgroundFollowsTheIncludersOrder();
    void submenuSurfaceIgnoresTheMenusAroundIt();
    void gestureColumnLinesUp();
    void converterShowsWhereNoRuleSetsTheText();
    void standardContextMenuResolvesThroughItsField();
};

void tst_WorkspaceMenus::insideAnIncluderMenusAreContinuousAtRadius12()
{
    QWidget window;
    auto* includer = new QWidget(&window);
    auto* sibling = new QWidget(&window);
    WorkspaceMenus::IncludeInto(includer);
    ProbeMenu inside(includer);
    ProbeMenu outside(sibling);
    QAction* in = inside.addAction(QStringLiteral("复制"));
    QAction* out = outside.addAction(QStringLiteral("复制"));
    QVERIFY(inside.Open());

    const std::optional<MenuPanelLook> panel = MenuPanelLook::Of(&inside);
    QVERIFY(panel);
    QCOMPARE(panel->Radius, 12.0);
    QVERIFY(panel->ContinuousCorners);
    const MenuItemLook item = inside.LookOf(in);
    QCOMPARE(item.Radius, 12.0);
    QVERIFY(item.ContinuousCorners);

    const std::optional<MenuPanelLook> plain = MenuPanelLook::Of(&outside);
    QVERIFY(plain);
    QCOMPARE(plain->Radius, 8.0);
    QVERIFY(!plain->ContinuousCorners);
    QCOMPARE(outside.LookOf(out).Radius, 5.0);
    QVERIFY(!outside.LookOf(out).ContinuousCorners);
    QCOMPARE(plain->Background.color(), QColor::fromRgba(0xFFFFFFFF));
    QCOMPARE(plain->BorderBrush.color(), QColor::fromRgba(0xFFE5E7EB));
    QCOMPARE(panel->BorderBrush.color(), QColor::fromRgba(0xFFE3DFED));
}

void tst_WorkspaceMenus::backgroundFollowsTheIncludersOrder_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QString>("order"); // W workspace, M menus; "|" steps into a child
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("workspace then menus, dark") << ThemeVariant::Dark << QStringLiteral("WM") << QRgb(0xFF292632);
    QTest::newRow("menus then workspace, dark") << ThemeVariant::Dark << QStringLiteral("MW") << QRgb(0xFF302C3B);
    QTest::newRow("workspace nearer, dark") << ThemeVariant::Dark << QStringLiteral("M|W") << QRgb(0xFF302C3B);
    QTest::newRow("workspace then menus, light") << ThemeVariant::Light << QStringLiteral("WM") << QRgb(0xFFFFFFFF);
}

void tst_WorkspaceMenus::backgroundFollowsTheIncludersOrder()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QString, order);
    QFETCH(QRgb, expected);
    ThemeResolver::Instance().SetActualVariant(variant);
    QWidget window;
    QWidget* element = &window;
    for (const QChar step : order) {
        if (step == QLatin1Char('|'))
            element = new QWidget(element);
        else if (step == QLatin1Char('W'))
            ThemeResolver::SetScope(element, ThemeScope::Workspace);
        else
            WorkspaceMenus::IncludeInto(element);
    }
    ProbeMenu menu(element);
    menu.addAction(QStringLiteral("复制"));
    QVERIFY(menu.Open());
    QCOMPARE(MenuPanelLook::Of(&menu)->Background.color(), QColor::fromRgba(expected));
    // Inside the top padding, clear of the corners.
    const QImage image = menu.grab().toImage();
    const QColor pixel = image.pixelColor(image.width() / 2, 3);
    QVERIFY2(Near(pixel, QColor::fromRgba(expected)), qPrintable(pixel.name(QColor::HexArgb)));
}

void tst_WorkspaceMenus::submenuSurfaceIgnoresTheMenusAroundIt()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QWidget window;
    WorkspaceMenus::IncludeInto(&window);
    // A rule for menus inside menus would paint the submenu red.
    ThemeStyles::Of(&window).Add(StyleRule::Of(
        u"ContextMenu ContextMenu", {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor(Qt::red)))}}));
    ProbeMenu menu(&window);
    menu.addAction(QStringLiteral("复制"));
    QMenu* sub = menu.addMenu(QStringLiteral("更多"));
    sub->addAction(QStringLiteral("子项"));
    QVERIFY(menu.Open());
    const std::optional<MenuPanelLook> surface = MenuPanelLook::Of(sub);
    QVERIFY(surface);
    QCOMPARE(surface->Background.color(), QColor::fromRgba(0xFF292632));
    QCOMPARE(surface->BorderBrush.color(), QColor::fromRgba(0xFF403A4E));
    QCOMPARE(surface->Radius, 12.0);
    QVERIFY(surface->ContinuousCorners);
    // The submenu item shows the sheet's chevron.
    QVERIFY(menu.LookOf(sub->menuAction()).ChevronGeometry);
    QCOMPARE(menu.LookOf(sub->menuAction()).ChevronGeometry->boundingRect(), QRectF(0, 0, 10, 20));
}

void tst_WorkspaceMenus::gestureColumnLinesUp()
{
    QWidget window;
    WorkspaceMenus::IncludeInto(&window);
    ProbeMenu menu(&window);
    QAction* save = menu.addAction(QStringLiteral("另存为"));
    QAction* plain = menu.addAction(QStringLiteral("打开文件位置"));
    QAction* remove = menu.addAction(QStringLiteral("删除"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    remove->setShortcut(QKeySequence(QStringLiteral("Del")));
    for (QAction* action : {save, remove})
        action->setShortcutVisibleInContextMenu(true);
    QVERIFY(menu.Open());
    const QImage image = menu.grab().toImage();
    const QColor fill = MenuPanelLook::Of(&menu)->Background.color();
    const auto row = [&](QAction* action) { return menu.actionGeometry(action).adjusted(0, 4, -1, -4); };
    const int saveEdge = RightmostInk(image, row(save), fill);
    QVERIFY(saveEdge > 0);
    // Right-aligned in one column; glyphs differ by a pixel of side bearing.
    QVERIFY(std::abs(RightmostInk(image, row(remove), fill) - saveEdge) <= 1);
    // The item without a gesture keeps its header clear of the column.
    const int gestureLeft = saveEdge - QFontMetrics(menu.font()).horizontalAdvance(QStringLiteral("Ctrl+Shift+S"));
    QVERIFY(RightmostInk(image, row(plain), fill) < gestureLeft);
}

void tst_WorkspaceMenus::converterShowsWhereNoRuleSetsTheText()
{
    QWidget window;
    WorkspaceMenus::IncludeInto(&window);
    const auto converter =
        ThemeResolver::Instance().ResolveConverter(&window, QStringLiteral("OztMenuKeyGestureConverter"));
    QVERIFY(converter);
    QCOMPARE(converter->Convert(QKeySequence(QStringLiteral("Ctrl+Shift+K"))),
             QKeySequence(QStringLiteral("Ctrl+Shift+K")).toString(QKeySequence::NativeText));
    QCOMPARE(converter->Convert(QVariant()), QString());

    ProbeMenu menu(&window);
    QAction* leaf = menu.addAction(QStringLiteral("另存为"));
    leaf->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    leaf->setShortcutVisibleInContextMenu(true);
    QMenu* sub = menu.addMenu(QStringLiteral("更多"));
    sub->addAction(QStringLiteral("子项"));
    sub->menuAction()->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    QVERIFY(menu.Open());
    // A leaf keeps the rule's wording; the submenu item, which no rule
    // gives a text, shows the converter's.
    QCOMPARE(menu.LookOf(leaf).Gesture, QStringLiteral("Ctrl+Shift+S"));
    QCOMPARE(menu.LookOf(sub->menuAction()).Gesture,
             QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText));
}

void tst_WorkspaceMenus::standardContextMenuResolvesThroughItsField()
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* neighbour = new QLineEdit(&window);
    WorkspaceMenus::IncludeInto(field);
    std::unique_ptr<QMenu> inside(field->createStandardContextMenu());
    std::unique_ptr<QMenu> beside(neighbour->createStandardContextMenu());
    QCOMPARE(MenuPanelLook::Of(inside.get())->Radius, 12.0);
    QCOMPARE(MenuPanelLook::Of(beside.get())->Radius, 8.0);
    // A menu that carries the set itself, as the tray's and the sticker's do.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QMenu tray;
    WorkspaceMenus::IncludeInto(&tray);
    QCOMPARE(MenuPanelLook::Of(&tray)->Radius, 12.0);
    QCOMPARE(MenuPanelLook::Of(&tray)->Background.color(), QColor::fromRgba(0xFF292632));
}

QTEST_MAIN(tst_WorkspaceMenus)
#include "tst_WorkspaceMenus.moc"
