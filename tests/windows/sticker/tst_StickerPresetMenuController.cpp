#include "windows/sticker/StickerMenuMarks.h"
#include "windows/sticker/StickerPresetMenuController.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

using Ostrane::Windows::StickerMenuMarks;
using Ostrane::Windows::StickerPresetMenuController;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;

namespace {

QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200));
    return image;
}

// The texts of the marked and of the enabled items of a submenu.
QStringList Items(QAction* owner, bool marked)
{
    QStringList texts;
    for (QAction* item : owner->menu()->actions()) {
        if (marked ? StickerMenuMarks::IsOn(item) : item->isEnabled())
            texts << item->text();
    }
    return texts;
}

QString LiveToast()
{
    StickerToastWindow* toast = StickerToastWindow::LiveValueToast();
    return toast ? toast->Text() : QString();
}

} // namespace

class tst_StickerPresetMenuController : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void ctrlWheelSteps();
    void onlyExactlyCtrlChangesTheOpacity_data();
    void onlyExactlyCtrlChangesTheOpacity();
    void opacityAlpha_data();
    void opacityAlpha();
    void presetsMarkTheCurrentValues();
    void largestScaleDisablesPresets_data();
    void largestScaleDisablesPresets();
};

void tst_StickerPresetMenuController::cleanup()
{
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

void tst_StickerPresetMenuController::ctrlWheelSteps()
{
    const QPointer<StickerWindow> sticker = new StickerWindow(Picture(40, 30));
    // At the limit the toast still says where it is.
    QVERIFY(sticker->TryHandleOpacityWheel(1, Qt::ControlModifier));
    QCOMPARE(sticker->StickerOpacity(), 1.0);
    QCOMPARE(LiveToast(), u"不透明度 100%"_qs);
    QList<int> seen;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(sticker->TryHandleOpacityWheel(-1, Qt::ControlModifier));
        seen << qRound(sticker->StickerOpacity() * 100);
    }
    QCOMPARE(seen.mid(0, 3), (QList<int>{95, 90, 85}));
    QCOMPARE(seen.last(), 10);
    QCOMPARE(seen.indexOf(10), 17);
    QCOMPARE(LiveToast(), u"不透明度 10%"_qs);
    sticker->UpdateContextMenuState();
    QCOMPARE(sticker->MenuItem(u"MenuOpacity"_qs)->text(), u"不透明度(10%)"_qs);
    QCOMPARE(Items(sticker->MenuItem(u"MenuOpacity"_qs), true), QStringList{u"10%"_qs});
    QCOMPARE(sticker->Scale(), 1.0);
}

void tst_StickerPresetMenuController::onlyExactlyCtrlChangesTheOpacity_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("ctrl on the keypad") << (Qt::ControlModifier | Qt::KeypadModifier) << true;
    QTest::newRow("ctrl with the group switch") << (Qt::ControlModifier | Qt::GroupSwitchModifier) << true;
    QTest::newRow("ctrl shift") << (Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("ctrl alt") << (Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("none") << Qt::KeyboardModifiers() << false;
}

void tst_StickerPresetMenuController::onlyExactlyCtrlChangesTheOpacity()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, taken);
    const QPointer<StickerWindow> sticker = new StickerWindow(Picture(40, 30));
    QCOMPARE(sticker->TryHandleOpacityWheel(-1, modifiers), taken);
    QCOMPARE(sticker->StickerOpacity(), taken ? 0.95 : 1.0);
}

void tst_StickerPresetMenuController::opacityAlpha_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<double>("stored");
    QTest::newRow("50% is 128 (127.5 to even)") << 0.5 << 128 << 0.5;
    QTest::newRow("100%") << 1.0 << 255 << 1.0;
    QTest::newRow("below 10% clamps") << 0.02 << 26 << 0.1;
    QTest::newRow("hundredths, halves to even") << 0.425 << 107 << 0.42;
}

void tst_StickerPresetMenuController::opacityAlpha()
{
    QFETCH(double, opacity);
    QFETCH(int, alpha);
    QFETCH(double, stored);
    const QPointer<StickerWindow> sticker = new StickerWindow(Picture(40, 30));
    sticker->SetStickerOpacity(opacity, false);
    QCOMPARE(sticker->StickerOpacity(), stored);
    QCOMPARE(int(sticker->StickerOpacityAlpha()), alpha);
}

void tst_StickerPresetMenuController::presetsMarkTheCurrentValues()
{
    const QPointer<StickerWindow> sticker = new StickerWindow(Picture(40, 30));
    sticker->UpdateContextMenuState();
    QAction* size = sticker->MenuItem(u"MenuSize"_qs);
    QCOMPARE(size->text(), u"大小(100%)"_qs);
    QCOMPARE(Items(size, true), QStringList{u"100%"_qs});
    QCOMPARE(size->menu()->actions().size(), 8);
    // Refreshing again makes no second set of presets.
    sticker->UpdateContextMenuState();
    QCOMPARE(size->menu()->actions().size(), 8);

    sticker->PresetMenu().OnOpacityPresetClick(60);
    QCOMPARE(sticker->StickerOpacity(), 0.6);
    sticker->PresetMenu().OnSizePresetClick(150);
    QCOMPARE(sticker->Scale(), 1.5);
    sticker->UpdateContextMenuState();
    QCOMPARE(size->text(), u"大小(150%)"_qs);
    QCOMPARE(Items(size, true), QStringList{u"150%"_qs});
    QCOMPARE(Items(sticker->MenuItem(u"MenuOpacity"_qs), true), QStringList{u"60%"_qs});
    sticker->ApplyStickerScaleAnchored(1.1, u"测试"_qs);
    sticker->UpdateContextMenuState();
    QCOMPARE(Items(size, true), QStringList{});
    QCOMPARE(StickerPresetMenuController::PresetValue(size), std::nullopt);
}

void tst_StickerPresetMenuController::largestScaleDisablesPresets_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("threeHundred");
    QTest::newRow("4000 wide: 4.0") << 4000 << true;
    QTest::newRow("8000 wide: 2.0") << 8000 << false;
}

void tst_StickerPresetMenuController::largestScaleDisablesPresets()
{
    QFETCH(int, width);
    QFETCH(bool, threeHundred);
    const QPointer<StickerWindow> sticker = new StickerWindow(Picture(width, 10));
    sticker->UpdateContextMenuState();
    const QStringList enabled = Items(sticker->MenuItem(u"MenuSize"_qs), false);
    QVERIFY(enabled.contains(u"200%"_qs));
    QCOMPARE(enabled.contains(u"300%"_qs), threeHundred);
}

QTEST_MAIN(tst_StickerPresetMenuController)
#include "tst_StickerPresetMenuController.moc"
