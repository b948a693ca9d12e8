#include "themes/OztStyle.h"
#include "themes/StyleRule.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ThemeVariant.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using Ostrane::Themes::OztStyle;
using Ostrane::Themes::StyleRule;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeStyles;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Themes::StyleRuleBuilders::Number;

namespace {

const QColor kHostBackground = QColor::fromRgb(0x10, 0x20, 0x30);

// A window of a known colour holding one list of three rows.
struct ListHost
{
    explicit ListHost(bool styled)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kHostBackground);
        window.setPalette(palette);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new QListWidget;
        if (styled)
            list->setProperty("class", QStringList{u"oztList"_qs});
        list->addItems({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
        layout->addWidget(list);
        window.resize(240, 200);
        window.show();
    }

    QRect Row(int index) const
    {
        return list->visualItemRect(list->item(index)).translated(list->viewport()->mapTo(&window, QPoint()));
    }

    QColor PixelAt(const QPoint& point) { return window.grab().toImage().pixelColor(point); }

    QWidget window;
    QListWidget* list = nullptr;
};

// A brush of the variant as it shows over the host's colour.
QColor Over(const QString& key, ThemeVariant variant)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(kHostBackground);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), *ThemeResolver::Instance().ResolveBrush(key, variant));
    painter.end();
    return pixel.pixelColor(0, 0);
}

// A point in a row's left padding, clear of its text and its rounded corners.
QPoint InPadding(const QRect& row)
{
    return {row.left() + 4, row.top() + 8};
}

// A vertical bar in a box in a window, and a second window the box can move to.
struct BarScene
{
    QWidget window;
    QWidget other;
    QWidget* box = new QWidget(&window);
    QScrollBar* bar = new QScrollBar(Qt::Vertical, box);

    // Asked of the style as a layout asks it.
    int Thickness() const
    {
        return bar->orientation() == Qt::Vertical ? bar->sizeHint().width() : bar->sizeHint().height();
    }
};

using SceneStep = std::function<void(BarScene&)>;

SceneStep AddRule(QWidget BarScene::*host, const char* selector, const char* property, double value)
{
    return [=](BarScene& scene) {
        ThemeStyles::Of(&(scene.*host))
            .Add(StyleRule::Of(QString::fromLatin1(selector), {{QString::fromLatin1(property), Number(value)}}));
    };
}

} // namespace

Q_DECLARE_METATYPE(SceneStep)

class tst_OztStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new OztStyle); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void styledListRowsAreRoundedAndSpaced()
    {
        ListHost host(true);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QCOMPARE(host.list->frameShape(), QFrame::NoFrame);
        QCOMPARE(host.list->viewport()->geometry().topLeft(), QPoint(12, 8));

        const QRect first = host.Row(0), second = host.Row(1);
        QCOMPARE(second.top(), first.bottom() + 1);
        // Nothing is painted in the 3 px under a row, even a selected one.
        host.list->setCurrentRow(0);
        QCOMPARE(host.PixelAt({first.center().x(), first.bottom() - 1}), kHostBackground);
        QCOMPARE(host.PixelAt(InPadding(first)), Over(u"OztSubtleBrush"_qs, ThemeVariant::Light));
        // The 6 px radius leaves the corner to the background.
        QCOMPARE(host.PixelAt(first.topLeft()), kHostBackground);
        // Unselected and not hovered: transparent.
        QCOMPARE(host.PixelAt(InPadding(host.Row(2))), kHostBackground);
    }

    void rowUnderThePointerTakesTheHoverBrush_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::newRow("light") << ThemeVariant::Light;
        QTest::newRow("dark") << ThemeVariant::Dark;
    }

    void rowUnderThePointerTakesTheHoverBrush()
    {
        QFETCH(ThemeVariant, variant);
        ThemeResolver::Instance().SetActualVariant(variant);
        ListHost host(true);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        host.list->setCurrentRow(0);
        const QRect row = host.Row(1);
        QTest::mouseMove(host.list->viewport(), host.list->viewport()->mapFrom(&host.window, row.center()));
        QTRY_COMPARE(host.PixelAt(InPadding(row)), Over(u"OztRowHoverBgBrush"_qs, variant));
        QCOMPARE(host.PixelAt(InPadding(host.Row(0))), Over(u"OztSubtleBrush"_qs, variant));
        QCOMPARE(host.PixelAt(InPadding(host.Row(2))), kHostBackground);
        // The 3 px under the hovered row stay clear.
        QCOMPARE(host.PixelAt({row.center().x(), row.bottom() - 1}), kHostBackground);
    }

    void variantSwitchRecoloursTheShownList()
    {
        ListHost host(true);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        host.list->setCurrentRow(1);
        const QPoint probe = InPadding(host.Row(1));
        QCOMPARE(host.PixelAt(probe), Over(u"OztSubtleBrush"_qs, ThemeVariant::Light));
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
        QCOMPARE(host.PixelAt(probe), Over(u"OztSubtleBrush"_qs, ThemeVariant::Dark));
    }

    // A row drawn outside the list's own paint (a drag image) asks the
    // rules as they are then, not the looks of the list's last paint.
    void rowDrawnOutsideThePaintTakesTheRulesOfTheMoment()
    {
        ListHost host(true);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        host.list->setCurrentRow(1);
        const QRect row = host.list->visualItemRect(host.list->item(1));
        QCOMPARE(host.PixelAt(InPadding(host.Row(1))), Over(u"OztSubtleBrush"_qs, ThemeVariant::Light));
        // The switch asks the list for a paint it has not had yet.
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
        QStyleOptionViewItem option;
        option.initFrom(host.list);
        option.rect = QRect(QPoint(), row.size());
        option.state |= QStyle::State_Selected;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = u"Beta"_qs;
        QImage image(row.size(), QImage::Format_ARGB32);
        image.fill(kHostBackground);
        QPainter painter(&image);
        host.list->style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, host.list);
        painter.end();
        QCOMPARE(image.pixelColor(InPadding(option.rect)), Over(u"OztSubtleBrush"_qs, ThemeVariant::Dark));
    }

    // The thickness is kept between lookups; each row asks once, changes
    // what it depends on and asks again.
    void scrollBarThicknessFollowsWhatItDependsOn_data()
    {
        QTest::addColumn<SceneStep>("before");
        QTest::addColumn<int>("thicknessBefore");
        QTest::addColumn<SceneStep>("change");
        QTest::addColumn<int>("thicknessAfter");
        const SceneStep nothing = [](BarScene&) {};
        QTest::newRow("rule added to the window's list")
            << nothing << 8 << AddRule(&BarScene::window, "ScrollBar:vertical", "Width", 12) << 12;
        QTest::newRow("window's list cleared")
            << AddRule(&BarScene::window, "ScrollBar:vertical", "Width", 12) << 12
            << SceneStep([](BarScene& scene) { ThemeStyles::Of(&scene.window).Clear(); }) << 8;
        QTest::newRow("class on the bar")
            << AddRule(&BarScene::window, "ScrollBar.wide:vertical", "Width", 12) << 8
            << SceneStep([](BarScene& scene) { scene.bar->setProperty("class", QStringList{u"wide"_qs}); }) << 12;
        QTest::newRow("bar renamed") << AddRule(&BarScene::window, "ScrollBar#slim:vertical", "Width", 6) << 8
                                     << SceneStep([](BarScene& scene) { scene.bar->setObjectName(u"slim"_qs); }) << 6;
        QTest::newRow("window disabled") << AddRule(&BarScene::window, "ScrollBar:vertical:disabled", "Width", 4) << 8
                                         << SceneStep([](BarScene& scene) { scene.window.setEnabled(false); }) << 4;
        QTest::newRow("bar turned") << AddRule(&BarScene::window, "ScrollBar:horizontal", "Height", 12) << 8
                                    << SceneStep([](BarScene& scene) { scene.bar->setOrientation(Qt::Horizontal); })
                                    << 12;
        QTest::newRow("box moved to a window with other rules")
            << AddRule(&BarScene::other, "ScrollBar:vertical", "Width", 16) << 8
            << SceneStep([](BarScene& scene) { scene.box->setParent(&scene.other); }) << 16;
        // Only the box hears of its new class.
        QTest::newRow("class on the box, selected through it")
            << AddRule(&BarScene::window, ".roomy ScrollBar:vertical", "Width", 10) << 8
            << SceneStep([](BarScene& scene) { scene.box->setProperty("class", QStringList{u"roomy"_qs}); }) << 10;
    }

    void scrollBarThicknessFollowsWhatItDependsOn()
    {
        QFETCH(SceneStep, before);
        QFETCH(int, thicknessBefore);
        QFETCH(SceneStep, change);
        QFETCH(int, thicknessAfter);
        BarScene scene;
        before(scene);
        QCOMPARE(scene.Thickness(), thicknessBefore);
        QCOMPARE(scene.Thickness(), thicknessBefore);
        change(scene);
        QCOMPARE(scene.Thickness(), thicknessAfter);
    }

    void plainListStaysFusion()
    {
        ListHost plain(false);
        QVERIFY(QTest::qWaitForWindowExposed(&plain.window));
        plain.list->setCurrentRow(0);
        const QImage styled = plain.list->grab().toImage();
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_qs));
        plain.list->setStyle(fusion.get());
        QCOMPARE(plain.list->grab().toImage(), styled);
        plain.list->setStyle(nullptr);
    }
};

QTEST_MAIN(tst_OztStyle)
#include "tst_OztStyle.moc"
