// The workspace combo box template, offscreen: the surface, placeholder,
// chevron and drop-down of a box inside a workspace element.
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledComboBox.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ThemeVariant.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"

#include <QApplication>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Themes::StyleRule;
using Ostrane::Themes::StyleValue;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

QColor Brush(const QWidget* from, const QString& key)
{
    return ThemeResolver::Instance().BrushColorOr(from, key, Qt::red);
}

// A workspace window whose combo box takes the template through a rule.
struct Host
{
    QWidget Window;
    StyledComboBox* Box = nullptr;

    Host()
    {
        Ostrane::Themes::Workspace::IncludeInto(&Window);
        Ostrane::Themes::WorkspaceMenus::IncludeInto(&Window);
        // A box of its own border and radius.
        Ostrane::Themes::ThemeStyles::Of(&Window).Add(StyleRule::Of(
            u"ComboBox.thick", {{u"BorderThickness"_qs, StyleValue::Of(3.0)},
                                {u"CornerRadius"_qs, StyleValue::Of(QVariant::fromValue(CornerRadius(2)))}}));
        Box = new StyledComboBox(&Window);
        Box->addItems({u"全部"_qs, u"信息"_qs, u"警告"_qs, u"错误"_qs});
        Window.resize(400, 300);
        Box->setGeometry(20, 20, 200, 32);
        Window.show();
        QApplication::setActiveWindow(&Window);
    }
};

} // namespace

class tst_StyledComboBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void withoutARuleItStaysStock()
    {
        QWidget plain;
        StyledComboBox box(&plain);
        QVERIFY(!box.IsTemplated());
        Host host;
        QVERIFY(host.Box->IsTemplated());
    }

    void surfaceAndChevron()
    {
        Host host;
        QCOMPARE(host.Box->Background().color(), Brush(host.Box, u"OztComboBoxBgBrush"_qs));
        QCOMPARE(host.Box->BorderThickness(), 1.0);
        QCOMPARE(host.Box->GlyphColor(), Brush(host.Box, u"OztTextMutedBrush"_qs));
        // The chevron fills its 12 x 12 box, 10 px from the right edge, centred.
        const QRectF glyph = host.Box->GlyphPath().boundingRect();
        QVERIFY(qAbs(glyph.right() - (200 - 10)) < 0.01);
        QVERIFY(qAbs(glyph.width() - 12) < 0.01);
        QVERIFY(glyph.height() <= 12.01);
        QVERIFY(qAbs(glyph.center().y() - 16) < 0.01);
    }

    void placeholderShowsUntilAnItemIsSelected()
    {
        Host host;
        host.Box->setPlaceholderText(u"选择级别"_qs);
        host.Box->setCurrentIndex(-1);
        QVERIFY(host.Box->PlaceholderShown());
        const QImage empty = host.Box->grab().toImage();
        host.Box->setCurrentIndex(2);
        QVERIFY(!host.Box->PlaceholderShown());
        QVERIFY(host.Box->grab().toImage() != empty);
        host.Box->setCurrentIndex(-1);
        QVERIFY(host.Box->PlaceholderShown());
        QCOMPARE(host.Box->grab().toImage(), empty);
    }

    void dropDownSurface_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::addColumn<bool>("thick");
        QTest::addColumn<QRgb>("background");
        QTest::newRow("light") << ThemeVariant::Light << false << QRgb(0xFFFFFFFF);
        QTest::newRow("dark") << ThemeVariant::Dark << false << QRgb(0xFF292632);
        QTest::newRow("dark, own border and radius") << ThemeVariant::Dark << true << QRgb(0xFF292632);
    }

    void dropDownSurface()
    {
        QFETCH(ThemeVariant, variant);
        QFETCH(bool, thick);
        QFETCH(QRgb, background);
        ThemeResolver::Instance().SetActualVariant(variant);
        Host host;
        StyleClasses::Set(host.Box, u"thick"_qs, thick);
        QCOMPARE(host.Box->BorderThickness(), thick ? 3.0 : 1.0);
        host.Box->SetDropDownOpen(true);
        QVERIFY(host.Box->DropDown() != nullptr);
        ContinuousBorder* surface = host.Box->PopupBorder();
        QCOMPARE(surface->objectName(), u"PopupBorder"_qs);
        QCOMPARE(surface->Background().color(), QColor::fromRgba(background));
        QCOMPARE(surface->BorderBrush().color(), Brush(host.Box, u"OztMenuBorderBrush"_qs));
        QCOMPARE(surface->BorderThickness(), QMarginsF(1, 1, 1, 1));
        QCOMPARE(surface->Padding(), QMarginsF(4, 4, 4, 4));
        QCOMPARE(surface->CornerRadius(), CornerRadius(12));
    }

    void dropDownSizeAndPlace_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<bool>("wider");
        QTest::addColumn<bool>("capped");
        QTest::newRow("short items: as wide as the box") << QStringList{u"a"_qs, u"b"_qs} << 400.0 << false << false;
        QTest::newRow("long item: wider") << QStringList{u"a"_qs, QString(60, u'w')} << 400.0 << true << false;
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QString::number(i);
        QTest::newRow("many items: capped") << many << 120.0 << false << true;
    }

    void dropDownSizeAndPlace()
    {
        QFETCH(QStringList, items);
        QFETCH(double, maxHeight);
        QFETCH(bool, wider);
        QFETCH(bool, capped);
        Host host;
        host.Box->clear();
        host.Box->addItems(items);
        host.Box->SetMaxDropDownHeight(maxHeight);
        host.Box->SetDropDownOpen(true);
        QWidget* dropDown = host.Box->DropDown();
        QVERIFY(dropDown != nullptr);
        QCOMPARE(dropDown->width() > host.Box->width(), wider);
        QVERIFY(dropDown->width() >= host.Box->width());
        QVERIFY(dropDown->height() <= maxHeight);
        QCOMPARE(dropDown->height() == static_cast<int>(maxHeight), capped);
        // Below the surface, on its left edge.
        QCOMPARE(dropDown->pos(), host.Box->mapToGlobal(QPoint(0, host.Box->height())));
        QVERIFY(dropDown->windowFlags().testFlag(Qt::Popup));
    }

    void dropDownFollowsTheOpenStateBothWays()
    {
        Host host;
        QSignalSpy changed(host.Box, &StyledComboBox::DropDownOpenChanged);
        host.Box->setProperty("IsDropDownOpen", true);
        QVERIFY(host.Box->IsDropDownOpen());
        QWidget* dropDown = host.Box->DropDown();
        QVERIFY(dropDown && dropDown->isVisible());
        // Closed from the drop-down's side (a press outside, Escape).
        dropDown->hide();
        QVERIFY(!host.Box->IsDropDownOpen());
        QCOMPARE(host.Box->DropDown(), nullptr);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), false);

        // A chosen row selects its item and closes.
        host.Box->SetDropDownOpen(true);
        auto* list = host.Box->DropDown()->findChild<QListView*>();
        QSignalSpy activated(host.Box, &QComboBox::activated);
        const QRect row = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(!host.Box->IsDropDownOpen());
        QCOMPARE(host.Box->currentIndex(), 2);
        QCOMPARE(activated.count(), 1);

        host.Box->SetDropDownOpen(true);
        host.Box->SetDropDownOpen(false);
        QVERIFY(!host.Box->IsDropDownOpen());
        QCOMPARE(changed.count(), 6);
    }
};

QTEST_MAIN(tst_StyledComboBox)
#include "tst_StyledComboBox.moc"
