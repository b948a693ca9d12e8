#include "support/TestSupport.h"

#include "core/toolbar/BuiltinShortcutsStore.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerWindow;

namespace {

QImage Filled(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class tst_StickerWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void matches_data();
    void matches();
    void lockedStickerIgnoresOtherKeys();
    void rebindingTakesEffectOnTheNextKey();
};

void tst_StickerWindowKeys::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    for (auto& shortcut : shortcuts)
        BuiltinShortcutsStore::ResetToDefault(shortcut);
    BuiltinShortcutsStore::Save(shortcuts);
}

void tst_StickerWindowKeys::matches_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("matches");

    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Backspace deletes like Delete") << u"sticker.delete"_qs << int(Qt::Key_Backspace) << 0 << true;
    QTest::newRow("Delete") << u"sticker.delete"_qs << int(Qt::Key_Delete) << 0 << true;
    QTest::newRow("Shift+Escape closes") << u"sticker.close"_qs << int(Qt::Key_Escape) << shift << true;
    QTest::newRow("Ctrl+Escape does not close") << u"sticker.close"_qs << int(Qt::Key_Escape) << ctrl << false;
    QTest::newRow("Ctrl+Shift+C copies") << u"sticker.copy"_qs << int(Qt::Key_C) << (ctrl | shift) << true;
    QTest::newRow("Ctrl+Shift+R is no thumbnail key")
        << u"sticker.thumbnail"_qs << int(Qt::Key_R) << (ctrl | shift) << false;
    QTest::newRow("Shift+R is") << u"sticker.thumbnail"_qs << int(Qt::Key_R) << shift << true;
    QTest::newRow("R alone is not") << u"sticker.thumbnail"_qs << int(Qt::Key_R) << 0 << false;
    QTest::newRow("an Alt the binding lacks is ignored")
        << u"sticker.lock"_qs << int(Qt::Key_L) << (ctrl | int(Qt::AltModifier)) << true;
    QTest::newRow("the keyboard group is no modifier")
        << u"sticker.lock"_qs << int(Qt::Key_L) << (ctrl | int(Qt::GroupSwitchModifier)) << true;
    QTest::newRow("an id the map lacks matches nothing") << u"sticker.nothing"_qs << int(Qt::Key_L) << ctrl << false;
}

void tst_StickerWindowKeys::matches()
{
    QFETCH(QString, id);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, matches);
    auto* sticker = new StickerWindow(Filled(80, 60));
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sticker->ShortcutMatches(id, event), matches);
}

void tst_StickerWindowKeys::lockedStickerIgnoresOtherKeys()
{
    auto* sticker = new StickerWindow(Filled(80, 60));
    QTest::keyClick(sticker, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(sticker->IsLocked());
    QTest::keyClick(sticker, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(sticker, Qt::Key_R, Qt::ShiftModifier);
    QVERIFY(!sticker->IsClickThrough());
    QVERIFY(!sticker->IsThumbnailMode());
    QTest::keyClick(sticker, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!sticker->IsLocked());
    QTest::keyClick(sticker, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(sticker->IsClickThrough());
    QTest::keyClick(sticker, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!sticker->IsClickThrough());
    // Deleted while click-through, it leaves the registry.
    QTest::keyClick(sticker, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(StickerWindow::PenetrationRegistry(), QList<StickerWindow*>{sticker});
    delete sticker;
    QVERIFY(StickerWindow::PenetrationRegistry().isEmpty());
}

void tst_StickerWindowKeys::rebindingTakesEffectOnTheNextKey()
{
    auto* sticker = new StickerWindow(Filled(80, 60));
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    for (auto& shortcut : shortcuts) {
        if (shortcut.Id == u"sticker.lock"_qs) {
            const QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier);
            shortcut.Key = BuiltinShortcutsStore::KeyOfEvent(k);
            shortcut.Modifiers = BuiltinShortcutsStore::Modifier::Control;
        }
    }
    BuiltinShortcutsStore::Save(shortcuts);
    QTest::keyClick(sticker, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!sticker->IsLocked());
    QTest::keyClick(sticker, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(sticker->IsLocked());
}

QTEST_MAIN(tst_StickerWindowKeys)
#include "tst_StickerWindowKeys.moc"
