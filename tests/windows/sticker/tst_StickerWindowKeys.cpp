#include "StickerDesktop.h"
#include "StickerTestWindows.h"

#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "services/annotation/AnnotationEditSession.h"
#include "services/annotation/StickerAnnotationSession.h"
#include "services/annotation/TextAnnotationController.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerWindow;
using StickerDesktop::MouseTo;
using Tamrix::Test::RunXdotool;

namespace {

QImage Filled(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

const QPoint ContentAt(150, 120);

void Rebind(const QString& id, int modifiers, int key)
{
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    for (auto& shortcut : shortcuts) {
        if (shortcut.Id == id) {
            shortcut.Modifiers = modifiers;
            shortcut.Key = key;
        }
    }
    BuiltinShortcutsStore::Save(shortcuts);
}

int CounterNumber(StickerWindow& sticker)
{
    const auto& shapes = sticker.Annotation().Session()->History().Document().Shapes();
    const auto counter = shapes.isEmpty() ? nullptr : std::dynamic_pointer_cast<const CounterShape>(shapes.first());
    return counter ? counter->Number() : -1;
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
    void typingIntoATextAnnotationStaysInTheText();
    void counterKeys_data();
    void counterKeys();
    void pickHoldModifiersAreToleratedWhileThePickerShows();
};

void tst_StickerWindowKeys::cleanup()
{
    RunXdotool({u"keyup"_qs, u"ctrl"_qs, u"keyup"_qs, u"shift"_qs});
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

void tst_StickerWindowKeys::typingIntoATextAnnotationStaysInTheText()
{
    const QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(Filled(300, 200), ContentAt);
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    const bool shadow = sticker->ShouldPaintWindowShadow();
    QVERIFY(MouseTo(ContentAt.x() + 40, ContentAt.y() + 40));
    QVERIFY(RunXdotool({u"key"_qs, u"space"_qs}));
    QTRY_VERIFY(sticker->IsAnnotating());
    auto& annotation = sticker->Annotation();
    annotation.OnAnnotationToolRequested(u"text"_qs);
    QCOMPARE(annotation.ToolKey(), std::optional<QString>(u"text"_qs));
    StickerDesktop::Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    auto& text = annotation.Edit()->Text();
    QTRY_VERIFY(text.HasActiveTextEditing());
    QTRY_VERIFY(QApplication::focusWidget() && sticker->isAncestorOf(QApplication::focusWidget()));

    // Capital R, Y and X are the thumbnail, shadow and pick-format keys
    // with Shift; the space the annotation key.
    QVERIFY(RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, u"Hello RYX"_qs}));
    QTRY_COMPARE(text.CreateTextSnapshot().value(0).Text, u"Hello RYX"_qs);
    QCOMPARE(text.CreateTextSnapshot().size(), 1);
    QVERIFY(text.HasActiveTextEditing());
    QVERIFY(sticker->IsAnnotating());
    QVERIFY(!sticker->IsThumbnailMode());
    QCOMPARE(sticker->ShouldPaintWindowShadow(), shadow);
    QVERIFY(!sticker->IsClosed());

    // Escape still ends the annotation with the text kept.
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!sticker->IsAnnotating());
    QVERIFY(!sticker->IsClosed());
    QCOMPARE(annotation.CurrentTexts().value(0).Text, u"Hello RYX"_qs);
}

void tst_StickerWindowKeys::counterKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("number");

    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << 4;
    QTest::newRow("main plus") << int(Qt::Key_Equal) << 0 << 4;
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 2;
    QTest::newRow("main minus") << int(Qt::Key_Minus) << 0 << 2;
    QTest::newRow("Shift+plus does nothing") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 3;
    QTest::newRow("Ctrl+minus does nothing") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << 3;
}

void tst_StickerWindowKeys::counterKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, number);
    const QList<AnnotationShapePtr> shapes{
        std::make_shared<CounterShape>(FloatPoint{40, 40}, 3, 14, 0xFFFF0000, 0xFFFFFFFF, QUuid::createUuid())};
    auto* sticker = new StickerWindow(Filled(200, 150), std::nullopt, std::nullopt, Filled(200, 150), shapes, 0);
    sticker->EnterAnnotationMode();
    QVERIFY(sticker->IsAnnotating());
    auto* edit = sticker->Annotation().Edit();
    edit->SelectShape(sticker->Annotation().Session()->History().Document().Shapes().first()->Id());
    QCOMPARE(CounterNumber(*sticker), 3);
    QTest::keyClick(sticker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(CounterNumber(*sticker), number);
}

void tst_StickerWindowKeys::pickHoldModifiersAreToleratedWhileThePickerShows()
{
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->StickerColorPickerEnabled = true;
    QVERIFY(settings->Save());
    Rebind(u"sticker.pickhold"_qs, BuiltinShortcutsStore::Modifier::Control, 0);
    const QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(Filled(200, 150), ContentAt);
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QVERIFY(MouseTo(ContentAt.x() + 20, ContentAt.y() + 20));
    const QKeyEvent ctrlShiftR(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!sticker->ShortcutMatches(u"sticker.thumbnail"_qs, ctrlShiftR));

    QVERIFY(RunXdotool({u"keydown"_qs, u"ctrl"_qs}));
    QTRY_VERIFY(sticker->ColorPick().IsPickerVisible());
    QVERIFY(sticker->ShortcutMatches(u"sticker.thumbnail"_qs, ctrlShiftR));
    // Ctrl is part of the lock binding: no extra there.
    const QKeyEvent ctrlL(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(sticker->ShortcutMatches(u"sticker.lock"_qs, ctrlL));

    QVERIFY(RunXdotool({u"keyup"_qs, u"ctrl"_qs}));
    QTRY_VERIFY(!sticker->ColorPick().IsPickerVisible());
    QVERIFY(!sticker->ShortcutMatches(u"sticker.thumbnail"_qs, ctrlShiftR));
}

QTEST_MAIN(tst_StickerWindowKeys)
#include "tst_StickerWindowKeys.moc"
