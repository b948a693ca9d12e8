#include "themes/ComboBoxLook.h"
#include "themes/MenuItemHint.h"
#include "themes/MenuLook.h"
#include "themes/OztStyle.h"
#include "themes/ScrollBarLook.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ThemeVariant.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QTest>

using namespace Ostrane::Themes;

namespace {

QColor Brush(const char* key, ThemeVariant variant = ThemeVariant::Light)
{
    return ThemeResolver::Instance().ResolveBrush(QString::fromLatin1(key), variant)->color();
}

// A menu that hands out its items' style options.
struct ProbeMenu : QMenu
{
    using QMenu::actionGeometry;
    using QMenu::initStyleOption;

    QStyleOptionMenuItem OptionOf(QAction* action) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.rect = actionGeometry(action);
        return option;
    }

    MenuItemLook LookOf(QAction* action) const { return MenuItemLook::Of(this, action, OptionOf(action)); }
};

// A menu of the usual kinds of item, opened at a fixed place.
struct MenuHost
{
    ProbeMenu Menu;
    QAction* Save = Menu.addAction(u"另存为"_qs);
    QAction* Hidden = Menu.addAction(u"复制"_qs);
    QAction* Separator = Menu.addSeparator();
    QMenu* Sub = Menu.addMenu(u"更多"_qs);
    QAction* Danger = Menu.addAction(u"删除"_qs);
    QAction* Current = Menu.addAction(u"当前"_qs);
    QAction* Off = Menu.addAction(u"不可用"_qs);

    explicit MenuHost(const QStringList& menuClasses = {})
    {
        Save->setShortcut(QKeySequence(u"Ctrl+Shift+S"_qs));
        Save->setShortcutVisibleInContextMenu(true);
        Hidden->setShortcut(QKeySequence(u"Ctrl+C"_qs));
        Hidden->setShortcutVisibleInContextMenu(false);
        Danger->setShortcut(QKeySequence(u"Del"_qs));
        Danger->setShortcutVisibleInContextMenu(true);
        Danger->setProperty("class", QStringList{u"danger"_qs});
        Current->setProperty("class", QStringList{u"current"_qs});
        Off->setEnabled(false);
        Sub->addAction(u"子项"_qs);
        if (!menuClasses.isEmpty()) {
            Menu.setProperty("styleKey", u"MenuFlyoutPresenter"_qs);
            Menu.setProperty("class", menuClasses);
        }
    }

    bool Open()
    {
        Menu.popup(QPoint(20, 20));
        return QTest::qWaitForWindowExposed(&Menu);
    }

    QImage Grab() { return Menu.grab().toImage(); }
};

bool Near(const QColor& a, const QColor& b)
{
    const auto close = [](int x, int y) { return std::abs(x - y) <= 3; };
    return close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue());
}

// Whether anything but the row's own fill shows in the rectangle.
bool HasInk(const QImage& image, const QRect& area, const QColor& fill)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!Near(image.pixelColor(x, y), fill))
                return true;
        }
    }
    return false;
}

bool HasColour(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Near(image.pixelColor(x, y), colour))
                return true;
        }
    }
    return false;
}

} // namespace

class tst_OztMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new OztStyle); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void panelIsRoundedAndPadded_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::newRow("light") << ThemeVariant::Light;
        QTest::newRow("dark") << ThemeVariant::Dark;
    }

    void panelIsRoundedAndPadded()
    {
        QFETCH(ThemeVariant, variant);
        ThemeResolver::Instance().SetActualVariant(variant);
        MenuHost host;
        QVERIFY(host.Open());
        const std::optional<MenuPanelLook> look = MenuPanelLook::Of(&host.Menu);
        QVERIFY(look);
        QCOMPARE(look->Radius, 8.0);
        QCOMPARE(look->Padding, 5.0);
        QCOMPARE(look->MinWidth, 170.0);
        QVERIFY(host.Menu.width() >= 170);
        // Border, then padding, then the first item's row.
        QCOMPARE(host.Menu.actionGeometry(host.Save).topLeft(), QPoint(6, 6));
        const QImage image = host.Grab();
        QVERIFY(Near(image.pixelColor(image.width() / 2, 0), Brush("OztMenuBorderBrush", variant)));
        QVERIFY(Near(image.pixelColor(3, image.height() / 2), Brush("OztMenuBackgroundBrush", variant)));
    }

    void compactFlyoutIsNarrowAndSpansTheGestureColumn()
    {
        MenuHost host({u"compact"_qs});
        QVERIFY(host.Open());
        QCOMPARE(MenuPanelLook::Of(&host.Menu)->MinWidth, 96.0);
        // Short items: the compact minimum holds, not the usual one.
        ProbeMenu shortMenu;
        shortMenu.setProperty("styleKey", u"MenuFlyoutPresenter"_qs);
        shortMenu.addAction(u"1x"_qs);
        shortMenu.addAction(u"2x"_qs);
        ProbeMenu plain;
        plain.addAction(u"1x"_qs);
        shortMenu.popup(QPoint(0, 0));
        plain.popup(QPoint(0, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&shortMenu));
        QCOMPARE(shortMenu.width(), 170);
        shortMenu.setProperty("class", QStringList{u"compact"_qs});
        shortMenu.hide();
        shortMenu.popup(QPoint(0, 0));
        QTRY_COMPARE(shortMenu.width(), 96);
        QCOMPARE(plain.width(), 170);
        const MenuItemLook look = host.Menu.LookOf(host.Save);
        QVERIFY(look.HeaderSpansGesture);
        QCOMPARE(look.GestureMargin, 0.0);
        const MenuItemLayout layout = MenuItemLayout::Of(look, host.Menu.actionGeometry(host.Save), false, 40, false);
        QCOMPARE(layout.Header.right(), layout.Gesture.right());
        const MenuItemLook centred = MenuHost({u"centered"_qs}).Menu.LookOf(host.Save);
        QCOMPARE(centred.HeaderAlignment, Qt::AlignHCenter);
    }

    void itemShowsItsShortcutInTheStoresWording()
    {
        MenuHost host;
        QVERIFY(host.Open());
        const MenuItemLook save = host.Menu.LookOf(host.Save);
        QCOMPARE(save.Gesture, u"Ctrl+Shift+S"_qs);
        QCOMPARE(save.GestureForeground.color(), Brush("OztTextTertiaryBrush"));
        QCOMPARE(save.GestureFontSize, 12.0);
        QCOMPARE(save.GestureMargin, 16.0);
        QCOMPARE(host.Menu.LookOf(host.Hidden).Gesture, QString());
        // An item that carries its shortcut text after a tab shows that text.
        QAction* pin = host.Menu.addAction(u"置顶\tCtrl+T"_qs);
        QCOMPARE(host.Menu.LookOf(pin).Gesture, u"Ctrl+T"_qs);
        host.Menu.removeAction(pin);
        // The gesture column shows ink beside a shortcut, none without one.
        const QImage image = host.Grab();
        const QColor fill = Brush("OztMenuBackgroundBrush");
        const auto gestureColumn = [&](QAction* action) {
            const QRect row = host.Menu.actionGeometry(action);
            return QRect(row.right() - 40, row.top() + 4, 30, row.height() - 8);
        };
        QVERIFY(HasInk(image, gestureColumn(host.Save), fill));
        QVERIFY(!HasInk(image, gestureColumn(host.Hidden), fill));
    }

    void submenuShowsItsChevronRightAligned()
    {
        MenuHost host;
        QVERIFY(host.Open());
        const MenuItemLook look = host.Menu.LookOf(host.Sub->menuAction());
        QCOMPARE(look.ChevronAlignment, Qt::AlignRight);
        QCOMPARE(look.ChevronFill.color(), Brush("OztTextTertiaryBrush"));
        QCOMPARE(look.Gesture, QString());
        const QRect row = host.Menu.actionGeometry(host.Sub->menuAction());
        const QImage image = host.Grab();
        QVERIFY(HasInk(image, QRect(row.right() - 16, row.top() + 4, 8, row.height() - 8),
                       Brush("OztMenuBackgroundBrush")));
    }

    void hintedItemShowsItsHintOnASecondLine()
    {
        MenuHost host;
        QAction* hinted = host.Menu.addAction(u"清除空格"_qs);
        MenuItemHint hint;
        hint.Text = u"删除中文之间、中英文之间多余的空格，保留英文单词间距"_qs;
        hint.HeaderFont = host.Menu.font();
        hint.HeaderFont.setPixelSize(13);
        hint.HeaderFont.setWeight(QFont::DemiBold);
        hint.HeaderBrushKey = u"OztTextPrimaryBrush"_qs;
        hint.HintFont = host.Menu.font();
        hint.HintFont.setPixelSize(11);
        hint.HintBrushKey = u"OztAccentBrush"_qs;
        MenuItemHint::Attach(*hinted, hint);
        QVERIFY(host.Open());
        const QRect row = host.Menu.actionGeometry(hinted);
        const int lines = QFontMetrics(hint.HeaderFont).height() + QFontMetrics(hint.HintFont).height();
        QVERIFY2(row.height() >= lines, qPrintable(QString::number(row.height())));
        // The menu is as wide as the hint, which is longer than every header.
        QVERIFY(row.width() > QFontMetrics(hint.HintFont).horizontalAdvance(hint.Text));
        // Ink on both lines, the hint's in its own brush.
        const QImage image = host.Grab();
        const QColor fill = Brush("OztMenuBackgroundBrush");
        const QRect upper(row.left() + 30, row.top() + 2, row.width() - 60, row.height() / 2 - 2);
        const QRect lower(row.left() + 30, row.center().y() + 1, row.width() - 60, row.height() / 2 - 3);
        QVERIFY(HasInk(image, upper, fill));
        QVERIFY(HasInk(image, lower, fill));
        // The hint in its own brush, resolved from the theme.
        QVERIFY(HasColour(image, lower, Brush("OztAccentBrush")));
        QVERIFY(!HasColour(image, upper, Brush("OztAccentBrush")));
    }

    void itemStates()
    {
        MenuHost host;
        QVERIFY(host.Open());
        QCOMPARE(host.Menu.LookOf(host.Danger).GestureOpacity, 0.75);
        QCOMPARE(host.Menu.LookOf(host.Danger).GestureForeground.color(), Brush("OztDangerBrush"));
        QCOMPARE(host.Menu.LookOf(host.Off).Opacity, 0.45);
        QCOMPARE(host.Menu.LookOf(host.Save).Opacity, 1.0);
        QCOMPARE(host.Menu.LookOf(host.Current).HeaderForeground.color(), Brush("OztAccentBrush"));
        QCOMPARE(host.Menu.LookOf(host.Save).HeaderForeground.color(), Brush("OztTextPrimaryBrush"));

        host.Menu.setActiveAction(host.Danger);
        QCOMPARE(host.Menu.LookOf(host.Danger).GestureOpacity, 1.0);
        QCOMPARE(host.Menu.LookOf(host.Danger).Background.color(), Brush("OztDangerBgBrush"));
        host.Menu.setActiveAction(host.Save);
        QCOMPARE(host.Menu.LookOf(host.Save).Background.color(), Brush("OztButtonHoverBrush"));
        QCOMPARE(host.Menu.LookOf(host.Save).GestureForeground.color(), Brush("OztTextSecondaryBrush"));
        // The active row is filled from the left end of its padding.
        const QRect row = host.Menu.actionGeometry(host.Save);
        QImage image = host.Grab();
        QPainter blend;
        QImage expected(1, 1, QImage::Format_ARGB32);
        expected.fill(Brush("OztMenuBackgroundBrush"));
        blend.begin(&expected);
        blend.fillRect(expected.rect(), Brush("OztButtonHoverBrush"));
        blend.end();
        QVERIFY(Near(image.pixelColor(row.left() + 4, row.center().y()), expected.pixelColor(0, 0)));
    }

    void separatorIsAThinInsetLine()
    {
        MenuHost host;
        QVERIFY(host.Open());
        const QRect line = host.Menu.actionGeometry(host.Separator);
        QCOMPARE(line.height(), 9);
        const QImage image = host.Grab();
        QVERIFY(Near(image.pixelColor(line.center().x(), line.top() + 4), Brush("OztMenuSeparatorBrush")));
        QVERIFY(Near(image.pixelColor(line.left() + 2, line.top() + 4), Brush("OztMenuBackgroundBrush")));
    }

    void scrollBarsAreSlim_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("vertical") << Qt::Vertical;
        QTest::newRow("horizontal") << Qt::Horizontal;
    }

    void scrollBarsAreSlim()
    {
        QFETCH(Qt::Orientation, orientation);
        QWidget parent;
        auto& bar = *new QScrollBar(orientation, &parent);
        bar.setRange(0, 100);
        bar.setPageStep(50);
        const QSize hint = bar.sizeHint();
        QCOMPARE(orientation == Qt::Vertical ? hint.width() : hint.height(), 8);
        const std::optional<ScrollBarLook> idle = ScrollBarLook::Of(&bar);
        QVERIFY(idle);
        QCOMPARE(idle->ThumbRadius, 4.0);
        QCOMPARE(idle->ThumbOpacity, 0.45);
        QCOMPARE(ScrollBarLook::Of(&bar, true)->ThumbOpacity, 0.8);
        // No arrows and a clear track: only the thumb paints.
        bar.resize(orientation == Qt::Vertical ? QSize(8, 200) : QSize(200, 8));
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint inThumb = orientation == Qt::Vertical ? QPoint(4, 40) : QPoint(40, 4);
        const QPoint inTrack = orientation == Qt::Vertical ? QPoint(4, 190) : QPoint(190, 4);
        QCOMPARE(image.pixelColor(inTrack).alpha(), 0);
        QCOMPARE(image.pixelColor(inThumb).alpha(), qRound(0.45 * 255));
    }

    void comboBoxTakesItsLook()
    {
        QWidget parent;
        auto& combo = *new QComboBox(&parent);
        combo.addItems({u"一"_qs, u"二"_qs});
        QVERIFY(combo.sizeHint().height() >= 32);
        combo.resize(160, 32);
        QImage image(combo.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        combo.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY(Near(image.pixelColor(combo.width() / 2, 2), Brush("OztComboBoxBgBrush")));
        QCOMPARE(ComboBoxLook::Of(&combo, true)->Background.color(), Brush("OztComboBoxHoverBrush"));
        QCOMPARE(ComboBoxLook::Of(&combo, true)->BorderBrush.color(), Brush("OztBorderBrush"));
        // Its list's current item takes the navigation's active brushes.
        const std::optional<ComboBoxItemLook> current = ComboBoxItemLook::Of(&combo, true);
        QVERIFY(current);
        QCOMPARE(current->Background.color(), Brush("OztNavActiveBrush"));
        QCOMPARE(current->Foreground->color(), Brush("OztNavActiveTextBrush"));
        QCOMPARE(current->Padding, QMarginsF(12, 8, 12, 8));
        QCOMPARE(ComboBoxItemLook::Of(&combo, false)->Background.color().alpha(), 0);
    }

    // A new bar takes the thickness of an earlier one only when both are
    // alike and the same lists reach them.
    void scrollBarExtentOfANewBar_data()
    {
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<bool>("underOwnList");
        QTest::addColumn<double>("extent");
        QTest::newRow("alike") << QStringList() << false << 8.0;
        QTest::newRow("own class") << QStringList{u"wide"_qs} << false << 14.0;
        QTest::newRow("under a list of its own") << QStringList() << true << 13.0;
    }

    void scrollBarExtentOfANewBar()
    {
        QFETCH(QStringList, classes);
        QFETCH(bool, underOwnList);
        QFETCH(double, extent);
        QWidget outer;
        auto& inner = *new QWidget(&outer);
        ThemeStyles::Of(&outer).Add(StyleRule::Of(u"ScrollBar.wide:vertical", {{u"Width"_qs, StyleValue::Of(14.0)}}));
        ThemeStyles::Of(&inner).Add(StyleRule::Of(u"ScrollBar:vertical", {{u"Width"_qs, StyleValue::Of(13.0)}}));
        const auto& first = *new QScrollBar(Qt::Vertical, &outer);
        QCOMPARE(ScrollBarLook::ExtentOf(&first), 8.0);
        auto& next = *new QScrollBar(Qt::Vertical, underOwnList ? &inner : &outer);
        if (!classes.isEmpty())
            next.setProperty("class", classes);
        QCOMPARE(ScrollBarLook::ExtentOf(&next), extent);
    }

    // The look follows what it is matched by: its own element, its ancestors
    // and the rules that reach it.
    void comboBoxLookFollowsWhatItMatches_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("minHeight");
        QTest::newRow("own class") << u"own class"_qs << 41.0;
        QTest::newRow("parent's class") << u"parent's class"_qs << 42.0;
        QTest::newRow("disabled") << u"disabled"_qs << 43.0;
        QTest::newRow("new parent") << u"new parent"_qs << 44.0;
        QTest::newRow("rule added") << u"rule added"_qs << 45.0;
    }

    void comboBoxLookFollowsWhatItMatches()
    {
        QFETCH(QString, change);
        QFETCH(double, minHeight);
        QWidget outer;
        auto& inner = *new QWidget(&outer);
        auto& tagged = *new QWidget(&outer);
        tagged.setProperty("class", QStringList{u"tagged"_qs});
        auto& combo = *new QComboBox(&inner);
        const auto height = [](double value) {
            return QList<QPair<QString, StyleValue>>{{u"MinHeight"_qs, StyleValue::Of(value)}};
        };
        ThemeStyles& own = ThemeStyles::Of(&outer);
        own.Add(StyleRule::Of(u"ComboBox.marked", height(41)));
        own.Add(StyleRule::Of(u"Widget.marked ComboBox", height(42)));
        own.Add(StyleRule::Of(u"ComboBox:disabled", height(43)));
        own.Add(StyleRule::Of(u"Widget.tagged ComboBox", height(44)));
        const double before = ComboBoxLook::Of(&combo, false)->MinHeight;
        QVERIFY(before != minHeight);
        QCOMPARE(ComboBoxLook::Of(&combo, false)->MinHeight, before);
        if (change == u"own class")
            combo.setProperty("class", QStringList{u"marked"_qs});
        else if (change == u"parent's class")
            inner.setProperty("class", QStringList{u"marked"_qs});
        else if (change == u"disabled")
            inner.setEnabled(false);
        else if (change == u"new parent")
            combo.setParent(&tagged);
        else
            own.Add(StyleRule::Of(u"ComboBox", height(45)));
        QCOMPARE(ComboBoxLook::Of(&combo, false)->MinHeight, minHeight);
    }
};

QTEST_MAIN(tst_OztMenus)
#include "tst_OztMenus.moc"
