// The AI prompt card on a real desktop (Xvfb with openbox), asked for
// through the AI entry and driven by the X pointer: off the taskbar and
// pager, cut to the card without a compositor, cancelled by a click
// elsewhere (also with its model menu open), kept through another client's
// keyboard grab, kept by a choice in that menu,
// moved by a drag on its bottom bar only, pasted into with the keys, and
// its preset list clicked outside it.

#include "windows/ai/AiPromptInputWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/text/PlainTextPane.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "services/ai/AiVisionEntry.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiPromptInputWindows.h"

#include "support/TestSupport.h"
#include "support/TopLevelWidgets.h"

#include "controls/StyledButton.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QTest>

#include <memory>

#include <xcb/xcb.h>

using Ostrane::Core::AppSettings;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Services::AiPromptInputResult;
using Ostrane::Services::AiVisionEntry;
using Ostrane::Windows::AiPresetMentionPopup;
using Ostrane::Windows::AiPromptInputWindow;
using Tamrix::Test::RunXdotool;

namespace {

NativeHandle Handle(const QWidget* widget)
{
    return static_cast<NativeHandle>(widget->winId());
}

QRect ServerRect(const QWidget* window)
{
    QRect rect;
    NativeMethods::GetWindowRect(Handle(window), rect);
    return rect;
}

// A point of the widget on the screen, from where the server has its window.
QPoint OnScreen(const QWidget* widget, const QPoint& local)
{
    return ServerRect(widget->window()).topLeft() + widget->mapTo(widget->window(), local);
}

// Returns once the server has the pointer there (a move onto the point it
// already has would never be reported, so no --sync).
bool MoveTo(const QPoint& global)
{
    if (!RunXdotool({u"mousemove"_qs, QString::number(global.x()), QString::number(global.y())}))
        return false;
    return QTest::qWaitFor(
        [global] {
            QPoint now;
            return NativeMethods::GetCursorPos(now) && now == global;
        },
        10'000);
}

bool ClickAt(const QPoint& global)
{
    return MoveTo(global + QPoint(3, 3)) && MoveTo(global) && RunXdotool({u"click"_qs, u"1"_qs});
}

// A left-button drag by offset, in steps as a hand makes it.
bool Drag(const QPoint& from, const QPoint& offset)
{
    if (!MoveTo(from) || !RunXdotool({u"mousedown"_qs, u"1"_qs}))
        return false;
    for (int step = 1; step <= 5; ++step) {
        if (!MoveTo(from + offset * step / 5))
            return false;
        QCoreApplication::processEvents();
    }
    return RunXdotool({u"mouseup"_qs, u"1"_qs});
}

// Another client's grab of the whole keyboard, as a global keyboard hook
// holds one; given back when it ends.
class KeyboardGrab
{
public:
    KeyboardGrab()
        : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
        const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&free)> reply(
            xcb_grab_keyboard_reply(m_connection.get(),
                                    xcb_grab_keyboard(m_connection.get(), 0, screen->root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &free);
        m_held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    ~KeyboardGrab()
    {
        xcb_ungrab_keyboard(m_connection.get(), XCB_CURRENT_TIME);
        xcb_flush(m_connection.get());
    }

    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    bool Held() const { return m_held; }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    bool m_held = false;
};

QString Xprop(NativeHandle window, const QString& property)
{
    QProcess xprop;
    xprop.start(u"xprop"_qs, {u"-id"_qs, QString::number(window), property});
    return xprop.waitForFinished(10'000) ? QString::fromUtf8(xprop.readAllStandardOutput()) : QString();
}

struct Asked
{
    std::optional<AiPromptInputResult> Result;
};

QCoro::Task<void> Ask(std::shared_ptr<Asked> asked)
{
    QCoro::Task<AiPromptInputResult> asking = AiVisionEntry::AskPromptAsync();
    asked->Result = co_await std::move(asking);
}

AiPromptInputWindow* OpenCard()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* card = qobject_cast<AiPromptInputWindow*>(widget); card && card->isVisible())
            return card;
    return nullptr;
}

} // namespace

class tst_AiPromptInputWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AiVisionEntry::SetPromptInput(std::make_shared<Ostrane::Windows::AiPromptInputWindows>());
        // Another window to click on, away from where the cards open.
        m_backdrop = std::make_unique<QWidget>();
        m_backdrop->setWindowTitle(u"Backdrop"_qs);
        m_backdrop->setGeometry(900, 550, 300, 200);
        m_backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));
        // Its activation is settled before any card opens.
        QVERIFY(QTest::qWaitForWindowActive(m_backdrop.get()));
    }
    void init()
    {
        AppSettings::ResetCurrentForTesting();
        QVERIFY(MoveTo(QPoint(400, 300)));
    }
    void cleanup() { Tamrix::Test::DeleteTopLevelWidgets<AiPromptInputWindow>(); }
    void cleanupTestCase() { m_backdrop.reset(); }

    void offTheTaskbarAndPagerAndCutToTheCard();
    void clickElsewhereCancels();
    void keyboardGrabElsewhereKeepsTheCard();
    void menuChoiceKeepsTheCard();
    void clickElsewhereWithTheMenuOpenCancels();
    void bottomBarDragMovesTheCard();
    void pasteKeysPasteTheClipboardText();
    void presetListOutsideTheCardIsClicked();

private:
    // Asks through the entry; the card is shown, placed and active, and
    // holds the server's keyboard focus.
    AiPromptInputWindow* Start(const std::shared_ptr<Asked>& asked)
    {
        Ask(asked);
        if (!QTest::qWaitFor([] { return OpenCard() != nullptr; }, 10'000))
            return nullptr;
        const QPointer<AiPromptInputWindow> card = OpenCard();
        // The toolkit counts the card active once its own activation request
        // comes back; the focus follows when the window manager hands it over.
        if (!card || !QTest::qWaitForWindowActive(card) ||
            !QTest::qWaitFor([card] { return card && WindowHelper::HoldsInputFocus(Handle(card)); }, 10'000) ||
            !QTest::qWaitFor([card] { return card && ServerRect(card).topLeft() == card->geometry().topLeft(); },
                             10'000))
            return nullptr;
        return card;
    }

    QPoint BackdropCentre() const { return OnScreen(m_backdrop.get(), m_backdrop->rect().center()); }

    std::unique_ptr<QWidget> m_backdrop;
};

void tst_AiPromptInputWindowDesktop::offTheTaskbarAndPagerAndCutToTheCard()
{
    auto asked = std::make_shared<Asked>();
    AiPromptInputWindow* card = Start(asked);
    QVERIFY(card);
    const QString state = Xprop(Handle(card), u"_NET_WM_STATE"_qs);
    QVERIFY2(state.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_qs), qPrintable(state));
    QVERIFY2(state.contains(u"_NET_WM_STATE_SKIP_PAGER"_qs), qPrintable(state));
    // Under the pointer, a third of it above.
    QCOMPARE(ServerRect(card).topLeft(), QPoint(400 - 264, 300 - card->height() / 3));
    QVERIFY(card->TxtPromptInput->hasFocus());
    QProcess xwininfo;
    xwininfo.start(u"xwininfo"_qs, {u"-shape"_qs, u"-id"_qs, QString::number(Handle(card))});
    QVERIFY(xwininfo.waitForFinished(10'000));
    // No compositor here: the window is cut to the card.
    const QString shape = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const QRect cardRect = card->RootCardBorder->geometry();
    QVERIFY2(shape.contains(u"Window shape extents:  %1x%2+%3+%4"_qs.arg(cardRect.width())
                                .arg(cardRect.height())
                                .arg(cardRect.x())
                                .arg(cardRect.y())),
             qPrintable(shape));
}

void tst_AiPromptInputWindowDesktop::clickElsewhereCancels()
{
    auto asked = std::make_shared<Asked>();
    AiPromptInputWindow* card = Start(asked);
    QVERIFY(card);
    QTest::keyClicks(card->TxtPromptInput, u"abc"_qs);
    QVERIFY(ClickAt(BackdropCentre()));
    QTRY_VERIFY(asked->Result.has_value());
    QVERIFY(!asked->Result->IsConfirmed);
}

void tst_AiPromptInputWindowDesktop::keyboardGrabElsewhereKeepsTheCard()
{
    auto asked = std::make_shared<Asked>();
    const QPointer<AiPromptInputWindow> card = Start(asked);
    QVERIFY(card);
    QTRY_VERIFY(card->isActiveWindow());
    {
        const KeyboardGrab grab;
        QVERIFY(grab.Held());
        // The toolkit counts the card deactivated; the keyboard stays with it.
        QTRY_VERIFY(!card || !card->isActiveWindow());
        QVERIFY(card && !card->IsClosing());
    }
    QTRY_VERIFY(card && card->isActiveWindow());
    QVERIFY(RunXdotool({u"type"_qs, u"xyz"_qs}));
    QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs}));
    QTRY_VERIFY(asked->Result.has_value());
    QVERIFY(asked->Result->IsConfirmed);
    QCOMPARE(asked->Result->PromptText, u"xyz"_qs);
}

void tst_AiPromptInputWindowDesktop::menuChoiceKeepsTheCard()
{
    auto asked = std::make_shared<Asked>();
    const QPointer<AiPromptInputWindow> card = Start(asked);
    QVERIFY(card);
    QComboBox* menu = card->CmbModelSelect;
    const int before = menu->currentIndex();
    QVERIFY(ClickAt(OnScreen(menu, menu->rect().center())));
    QAbstractItemView* view = menu->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex row = view->model()->index(before + 2, 0);
    QVERIFY(row.flags().testFlag(Qt::ItemIsEnabled));
    const QRect rowRect = view->visualRect(row);
    QVERIFY(ClickAt(view->viewport()->mapToGlobal(rowRect.center())));
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(menu->currentIndex(), before + 2);
    QTRY_VERIFY(card->isActiveWindow());
    QVERIFY(card && !card->IsClosing());
    QCOMPARE(AppSettings::Current()->AiModel, card->SelectedModel());
    // The card still sends.
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Return);
    QTRY_VERIFY(asked->Result.has_value());
    QVERIFY(asked->Result->IsConfirmed);
}

void tst_AiPromptInputWindowDesktop::clickElsewhereWithTheMenuOpenCancels()
{
    auto asked = std::make_shared<Asked>();
    AiPromptInputWindow* card = Start(asked);
    QVERIFY(card);
    QComboBox* menu = card->CmbModelSelect;
    QVERIFY(ClickAt(OnScreen(menu, menu->rect().center())));
    QTRY_VERIFY(menu->view()->isVisible());
    QVERIFY(ClickAt(BackdropCentre()));
    QTRY_VERIFY(asked->Result.has_value());
    QVERIFY(!asked->Result->IsConfirmed);
}

void tst_AiPromptInputWindowDesktop::bottomBarDragMovesTheCard()
{
    auto asked = std::make_shared<Asked>();
    const QPointer<AiPromptInputWindow> card = Start(asked);
    QVERIFY(card);
    const QRect start = ServerRect(card);

    // A drag inside the prompt box selects text and leaves the card.
    QTest::keyClicks(card->TxtPromptInput, u"some text to select"_qs);
    const QPoint inBox = OnScreen(card->TxtPromptInput, QPoint(4, 8));
    QVERIFY(Drag(inBox, QPoint(80, 40)));
    QVERIFY(card);
    QTRY_VERIFY(card->TxtPromptInput->textCursor().hasSelection());
    QCOMPARE(ServerRect(card).topLeft(), start.topLeft());

    QWidget* drag = card->DragArea();
    const QPoint grip = OnScreen(drag, drag->rect().center());
    QVERIFY(MoveTo(grip) && RunXdotool({u"mousedown"_qs, u"1"_qs}));
    // The pointer goes on until the window manager, which took the move
    // over, has moved the card along.
    bool moved = false;
    for (int step = 1; step <= 100 && !moved; ++step) {
        QVERIFY(MoveTo(grip + QPoint(10 + step, 5 + step)));
        QCoreApplication::processEvents();
        moved = card && ServerRect(card).topLeft() != start.topLeft();
    }
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QVERIFY(moved);
    // The move held the keyboard meanwhile: the card is not cancelled.
    QTRY_VERIFY(card && card->isActiveWindow());
    QVERIFY(card && !card->IsClosing());
}

void tst_AiPromptInputWindowDesktop::pasteKeysPasteTheClipboardText()
{
    auto asked = std::make_shared<Asked>();
    const QPointer<AiPromptInputWindow> card = Start(asked);
    QVERIFY(card);
    QGuiApplication::clipboard()->setText(u"第一行\n第二行"_qs);
    QTest::keyClick(card->TxtPromptInput, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(card->TxtPromptInput->Text(), u"第一行\n第二行"_qs);
    QTest::keyClick(card->TxtPromptInput, Qt::Key_Insert, Qt::ShiftModifier);
    QTRY_COMPARE(card->TxtPromptInput->Text(), u"第一行\n第二行第一行\n第二行"_qs);
    QVERIFY(card && !card->IsClosing());
}

void tst_AiPromptInputWindowDesktop::presetListOutsideTheCardIsClicked()
{
    auto asked = std::make_shared<Asked>();
    const QPointer<AiPromptInputWindow> card = Start(asked);
    QVERIFY(card);
    QTest::keyClicks(card->TxtPromptInput, u"@"_qs);
    AiPresetMentionPopup* popup = card->MentionPopup();
    QTRY_VERIFY(popup->IsOpen());
    // The card has no room above its box: the list is a window above it.
    QWidget* panel = popup->Panel();
    QVERIFY(panel->isWindow());
    const QRect box(card->TxtPromptInput->mapToGlobal(QPoint(0, 0)), card->TxtPromptInput->size());
    QCOMPARE(panel->geometry().bottom() + 1 + AiPresetMentionPopup::PanelGap, box.top());
    QVERIFY(QTest::qWaitForWindowExposed(panel));

    QVERIFY(!popup->ItemButtons().isEmpty());
    const QWidget* first = popup->ItemButtons().constFirst();
    QVERIFY(ClickAt(first->mapToGlobal(first->rect().center())));
    QTRY_VERIFY(!popup->IsOpen());
    QCOMPARE(card->TxtPromptInput->Text(), AppSettings::Current()->GetDefaultAiPrompt().trimmed());
    QTRY_VERIFY(card && card->isActiveWindow());
    QVERIFY(card && !card->IsClosing());
}

QTEST_MAIN(tst_AiPromptInputWindowDesktop)
#include "tst_AiPromptInputWindowDesktop.moc"
