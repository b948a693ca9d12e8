#include "platform/clipboard/SelectedTextGrabber.h"

#include "platform/native/NativeMethods.h"
#include "platform/clipboard/Win32Clipboard.h"
#include "platform/x11/SelectedTextForeground.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QThread>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <exception>
#include <memory>

namespace Ostrane::Platform {
namespace {

constexpr quint32 KeysymControlL = 0xffe3;
constexpr quint32 KeysymC = 0x0063;

struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

QString SendFailure(const QString& key)
{
    return u"SendInput(" + key + u") 返回 0（cbSize=" + QString::number(sizeof(xcb_test_fake_input_request_t)) + u"）";
}

QString GrabbedLength(const QString& text)
{
    return u"抓到文本 " + QString::number(text.size()) + u" 字；";
}

} // namespace

const QStringList& SelectedTextGrabber::BlockedWindowClasses()
{
    static const QStringList classes = {u"Progman"_qs, u"WorkerW"_qs, u"Shell_TrayWnd"_qs, u"Shell_SecondaryTrayWnd"_qs,
                                        u"NotifyIconOverflowWindow"_qs};
    return classes;
}

bool SelectedTextGrabber::SendKey(quint32 keysym, bool keyUp)
{
    X11::XcbConnection* connection = NativeMethods::ThreadConnection();
    if (!connection || !connection->HasExtension(X11::XcbExtension::XTest))
        return false;
    xcb_connection_t* raw = connection->Raw();
    const std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(raw));
    if (!symbols)
        return false;
    const X11::XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        return false;
    const X11::XcbReply<xcb_generic_error_t> error(
        xcb_request_check(raw, xcb_test_fake_input_checked(raw, keyUp ? XCB_KEY_RELEASE : XCB_KEY_PRESS, codes.get()[0],
                                                           XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0)));
    return !error;
}

std::optional<QString> SelectedTextGrabber::TrySendCtrlC()
{
    if (!SendKey(KeysymControlL, false))
        return SendFailure(u"Ctrl↓"_qs);
    if (!SendKey(KeysymC, false))
        return SendFailure(u"C↓"_qs);
    if (!SendKey(KeysymC, true))
        return SendFailure(u"C↑"_qs);
    if (!SendKey(KeysymControlL, true))
        return SendFailure(u"Ctrl↑"_qs);
    NativeMethods::Flush();
    return std::nullopt;
}

SelectedTextGrabResult SelectedTextGrabber::Grab(int waitLimitMs)
{
    SelectedTextGrabResult result;
    try {
        const X11::SelectedTextForeground foreground = X11::SelectedTextForeground::Current();
        if (foreground.Window == 0) {
            result.Status = SelectedTextGrabStatus::BlockedForeground;
            result.Detail = QStringLiteral("无有效前台窗口");
            return result;
        }
        if (foreground.OwnProcess) {
            result.Status = SelectedTextGrabStatus::BlockedForeground;
            result.Detail = QStringLiteral("前台是本程序窗口");
            return result;
        }
        if (BlockedWindowClasses().contains(foreground.ClassName) || foreground.DesktopOrDock) {
            result.Status = SelectedTextGrabStatus::BlockedForeground;
            result.Detail = u"前台是桌面/任务栏：" + foreground.ClassName;
            return result;
        }

        const quint32 baseline = Win32Clipboard::GetClipboardSequenceNumber();
        ClipboardSnapshot snapshot = Win32Clipboard::CaptureAllFormats();
        const quint32 afterSnapshot = Win32Clipboard::GetClipboardSequenceNumber();
        if (!snapshot.Captured) {
            result.Detail = u"快照失败：" + snapshot.Failure.value_or(u"未知"_qs);
            return result;
        }
        if (afterSnapshot != baseline) {
            snapshot.CanRestore = false;
            snapshot.Failure = QStringLiteral("快照期间剪贴板被其他程序改写");
        }

        if (const std::optional<QString> failure = TrySendCtrlC()) {
            result.Detail = *failure;
            return result;
        }

        // Against the baseline from before the snapshot: a change during the
        // snapshot counts as a change.
        quint32 now = Win32Clipboard::GetClipboardSequenceNumber();
        for (int waited = 0; now == baseline && waited < waitLimitMs; waited += PollIntervalMs) {
            QThread::msleep(PollIntervalMs);
            now = Win32Clipboard::GetClipboardSequenceNumber();
        }
        if (now == baseline) {
            result.Status = SelectedTextGrabStatus::NothingChanged;
            result.Detail = QString::number(waitLimitMs) + u"ms 内剪贴板未变化（无选区或目标不支持复制）";
            return result;
        }

        const std::optional<QString> text = Win32Clipboard::TryGetText();
        const std::optional<QString> html = Win32Clipboard::TryGetHtml();
        if (!text || text->isEmpty()) {
            result.Status = SelectedTextGrabStatus::ChangedNotText;
            result.Detail = QStringLiteral("剪贴板已变但新内容无文本，保持原样不还原");
            return result;
        }
        result.Text = text;
        result.Html = html;
        result.Status = SelectedTextGrabStatus::GrabbedText;

        if (!snapshot.CanRestore || snapshot.Entries.isEmpty()) {
            const QString reason =
                snapshot.Failure && !snapshot.Failure->isEmpty() ? *snapshot.Failure : u"快照不完整"_qs;
            result.Detail = GrabbedLength(*text) + u"剪贴板未还原（" + reason + u"）";
            return result;
        }
        try {
            Win32Clipboard::SetClipboardFormats(snapshot.Entries);
            result.ClipboardRestored = true;
            result.Detail =
                GrabbedLength(*text) + u"原剪贴板已还原（" + QString::number(snapshot.Entries.size()) + u" 个格式）";
        } catch (const std::exception& error) {
            result.Detail = GrabbedLength(*text) + u"还原失败：" + QString::fromUtf8(error.what());
        }
    } catch (const std::exception& error) {
        result.Status = SelectedTextGrabStatus::Failed;
        result.Detail = u"Grab 异常：" + QString::fromUtf8(error.what());
    } catch (...) {
        result.Status = SelectedTextGrabStatus::Failed;
        result.Detail = QStringLiteral("Grab 异常：未知错误");
    }
    return result;
}

} // namespace Ostrane::Platform
