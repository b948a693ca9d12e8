#include "platform/clipboard/Win32Clipboard.h"

#include "platform/clipboard/ClipboardImageCodec.h"
#include "platform/clipboard/ClipboardUiThreadCall.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/native/NativeError.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11ClipboardChannel.h"
#include "platform/x11/X11ClipboardQtClient.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace Ostrane::Platform {
namespace {

using X11::X11ClipboardChannel;

// A single read may carry a whole large screenshot.
constexpr qint64 SingleReadLimit = ClipboardImageCodec::MaxPixelBytes + (qint64(1) << 20);

// Text targets, best first, and how their bytes are encoded.
const QList<QPair<QByteArray, bool>>& TextTargets()
{
    static const QList<QPair<QByteArray, bool>> targets = {
        {"UTF8_STRING", true}, {"text/plain;charset=utf-8", true}, {"text/plain", true}, {"STRING", false}};
    return targets;
}

bool IsTextTarget(const QString& name)
{
    for (const auto& target : TextTargets())
        if (name == QLatin1String(target.first))
            return true;
    return false;
}

// Targets that describe the conversion rather than carry content, and the
// text encodings QClipboard offers by itself for any text.
bool IsProtocolTarget(const QByteArray& name)
{
    static const QSet<QByteArray> names = {"TARGETS",          "MULTIPLE",        "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                                           "INSERT_SELECTION", "INSERT_PROPERTY", "TEXT",      "COMPOUND_TEXT"};
    return names.contains(name);
}

// Targets whose value is a server resource id, which dies with its owner.
bool IsHandleTarget(xcb_atom_t atom)
{
    return atom == XCB_ATOM_PIXMAP || atom == XCB_ATOM_BITMAP || atom == XCB_ATOM_DRAWABLE || atom == XCB_ATOM_WINDOW ||
           atom == XCB_ATOM_COLORMAP;
}

bool IsUsableFormatName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    return true;
}

QString WithoutTrailingNuls(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QChar(0))
        --end;
    text.truncate(end);
    return text;
}

// Asked of the server each time: QClipboard's own notion lags behind other programs.
bool QtConnectionOwnsClipboard()
{
    return X11::IsWindowOfQtConnection(X11ClipboardChannel::Instance().Owner());
}

// This process's own clipboard content, when the caller is on the UI thread
// and the process owns the clipboard (the owner cannot answer a conversion
// while its thread waits for it).
const QMimeData* OwnContent()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !UiDispatcher::IsUiThread() ||
        !QtConnectionOwnsClipboard())
        return nullptr;
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

std::optional<QByteArray> NonEmpty(std::optional<QByteArray> bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ReadFormat(const QString& name, qint64 maxBytes = SingleReadLimit, bool* tooLarge = nullptr)
{
    if (name.isEmpty())
        return std::nullopt;
    if (const QMimeData* own = OwnContent()) {
        if (IsTextTarget(name))
            return own->hasText() ? std::optional(own->text().toUtf8()) : std::nullopt;
        return own->hasFormat(name) ? NonEmpty(own->data(name)) : std::nullopt;
    }
    X11ClipboardChannel& channel = X11ClipboardChannel::Instance();
    return NonEmpty(channel.Read(channel.Atom(name.toLatin1()), maxBytes, Win32Clipboard::ReadTimeoutMs, tooLarge));
}

std::optional<QString> ReadText()
{
    if (const QMimeData* own = OwnContent())
        return own->hasText() ? std::optional(own->text()) : std::nullopt;
    X11ClipboardChannel& channel = X11ClipboardChannel::Instance();
    const std::optional<QList<xcb_atom_t>> targets = channel.Targets(Win32Clipboard::ReadTimeoutMs);
    if (!targets)
        return std::nullopt;
    for (const auto& [name, utf8] : TextTargets()) {
        const xcb_atom_t atom = channel.Atom(name);
        if (!targets->contains(atom))
            continue;
        const std::optional<QByteArray> bytes = channel.Read(atom, SingleReadLimit, Win32Clipboard::ReadTimeoutMs);
        if (bytes)
            return utf8 ? QString::fromUtf8(*bytes) : QString::fromLatin1(*bytes);
    }
    return std::nullopt;
}

QStringList LocalPathsOf(const QByteArray& uris)
{
    QStringList paths;
    for (const QByteArray& rawLine : uris.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

[[noreturn]] void ThrowStepFailure(const QString& step)
{
    throw InvalidOperationError(NativeMethods::FailureText(step, NativeError::NoReply));
}

// One clipboard content for QClipboard. Text targets become one text (QClipboard
// offers every text encoding for it); other formats are kept as they are.
std::unique_ptr<QMimeData> BuildMimeData(const QList<ClipboardFormatEntry>& entries)
{
    auto mime = std::make_unique<QMimeData>();
    int textRank = -1;
    for (const ClipboardFormatEntry& entry : entries) {
        const QString name = entry.Name.value_or(QString());
        if (!IsUsableFormatName(name) || IsProtocolTarget(name.toLatin1()))
            continue;
        if (!IsTextTarget(name)) {
            mime->setData(name, entry.Data);
            continue;
        }
        const auto& targets = TextTargets();
        for (int rank = 0; rank < targets.size(); ++rank) {
            if (name != QLatin1String(targets[rank].first))
                continue;
            if (textRank < 0 || rank < textRank) {
                textRank = rank;
                mime->setText(targets[rank].second ? QString::fromUtf8(entry.Data) : QString::fromLatin1(entry.Data));
            }
        }
    }
    return mime;
}

// One attempt on the UI thread: the content goes to QClipboard, which must
// then own the clipboard. QClipboard claims it with the time of the last X
// event it handled; the server ignores a claim older than the current owner's,
// so a refused claim (nothing returned) is tried again once QClipboard has
// handled what is waiting, the other program's claim among it. shouldWrite is
// asked before every attempt, since work handled meanwhile may have changed
// its answer.
std::optional<ClipboardWriteResult> PutOnClipboard(const std::function<std::unique_ptr<QMimeData>()>& build,
                                                   const std::function<bool()>& shouldWrite, int attempt)
{
    if (shouldWrite && !shouldWrite())
        return ClipboardWriteResult{};
    std::unique_ptr<QMimeData> mime = build();
    const bool empty = mime->formats().isEmpty();
    QGuiApplication::clipboard()->setMimeData(mime.release(), QClipboard::Clipboard);
    if (empty || QtConnectionOwnsClipboard())
        return ClipboardWriteResult{true, X11ClipboardChannel::Instance().SequenceNumber()};
    if (attempt == Win32Clipboard::WriteAttempts)
        ThrowStepFailure(QStringLiteral("SetClipboardData"));
    return std::nullopt;
}

// Usually the first retry wins at once; later ones wait for a busy server.
int PauseAfterAttempt(int attempt)
{
    return attempt == 1 ? 0 : Win32Clipboard::RetryPauseMs;
}

ClipboardWriteResult WriteOnUiThread(std::function<std::unique_ptr<QMimeData>()> build,
                                     std::function<bool()> shouldWrite)
{
    // A write whose claim was refused tries again later; by then a newer
    // write may have landed, which the older content must not replace.
    static std::atomic<quint64> latestWrite{0};
    const quint64 thisWrite = latestWrite.fetch_add(1) + 1;
    const auto result = ClipboardUiThreadCall::Run<ClipboardWriteResult>(
        [build = std::move(build), shouldWrite = std::move(shouldWrite), thisWrite](int attempt) {
            if (latestWrite.load() != thisWrite)
                return std::optional(ClipboardWriteResult{});
            return PutOnClipboard(build, shouldWrite, attempt);
        },
        &PauseAfterAttempt, Win32Clipboard::UiThreadTimeoutMs, QStringLiteral("Win32Clipboard 稍后写入剪贴板失败："));
    switch (result.State) {
    case ClipboardUiThreadCall::Outcome::Done:
        return *result.Value;
    case ClipboardUiThreadCall::Outcome::Pending:
        return {};
    case ClipboardUiThreadCall::Outcome::NotRun:
        break;
    }
    ThrowStepFailure(QStringLiteral("OpenClipboard"));
}

// The write with its attempts; a failure names the operation.
void WriteReporting(const QString& operation, const std::function<std::unique_ptr<QMimeData>()>& build)
{
    try {
        WriteOnUiThread(build, {});
    } catch (const InvalidOperationError& error) {
        const QString message = error.Message();
        throw InvalidOperationError(operation + QStringLiteral(" 失败：") +
                                    (message.isEmpty() ? QStringLiteral("未知错误") : message));
    }
}

} // namespace

std::optional<QString> Win32Clipboard::TryGetText()
{
    try {
        const std::optional<QString> text = ReadText();
        if (!text)
            return std::nullopt;
        QString trimmed = WithoutTrailingNuls(*text);
        return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> Win32Clipboard::TryGetHtml()
{
    try {
        const std::optional<QByteArray> bytes = ReadFormat(HtmlFormat);
        if (!bytes)
            return std::nullopt;
        // Browsers write UTF-8, some programs UTF-16 with a byte-order mark.
        QStringDecoder decoder(QStringDecoder::encodingForData(*bytes).value_or(QStringConverter::Utf8),
                               QStringConverter::Flag::Default);
        const QString html = decoder.decode(*bytes);
        return html.isEmpty() ? std::nullopt : std::optional(html);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QByteArray> Win32Clipboard::TryGetDib()
{
    try {
        const QByteArray dib = ClipboardImageCodec::DibOfBmpFile(ReadFormat(BitmapFormat).value_or(QByteArray()));
        return dib.size() > 3 ? std::optional(dib) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QByteArray> Win32Clipboard::TryGetDibV5()
{
    const std::optional<QByteArray> dib = TryGetDib();
    if (!dib || ClipboardImageCodec::DibHeaderSizeOf(*dib).value_or(0) < ClipboardImageCodec::DibV5HeaderSize)
        return std::nullopt;
    return dib;
}

std::optional<QByteArray> Win32Clipboard::TryGetRegisteredFormatBytes(const QString& name)
{
    try {
        return IsUsableFormatName(name) ? ReadFormat(name) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QStringList> Win32Clipboard::TryGetFileDropList()
{
    try {
        QStringList paths = LocalPathsOf(ReadFormat(UriListFormat).value_or(QByteArray()));
        if (paths.isEmpty()) {
            // The first line says "copy" or "cut"; the file URIs follow.
            QList<QByteArray> lines = ReadFormat(GnomeFilesFormat).value_or(QByteArray()).split('\n');
            if (!lines.isEmpty())
                lines.removeFirst();
            paths = LocalPathsOf(lines.join('\n'));
        }
        return paths.isEmpty() ? std::nullopt : std::optional(paths);
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray Win32Clipboard::BuildUriList(const QStringList& filePaths)
{
    QByteArray list;
    for (const QString& path : filePaths)
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    return list;
}

QByteArray Win32Clipboard::BuildGnomeCopiedFiles(const QStringList& filePaths)
{
    QByteArray list = "copy";
    for (const QString& path : filePaths)
        list += '\n' + QUrl::fromLocalFile(path).toEncoded();
    return list;
}

void Win32Clipboard::SetText(const QString& text)
{
    if (text.isNull())
        throw std::invalid_argument("text");
    WriteReporting(QStringLiteral("Win32Clipboard.SetText"), [text] {
        auto mime = std::make_unique<QMimeData>();
        mime->setText(text);
        return mime;
    });
}

void Win32Clipboard::WriteFileDrop(const QStringList& filePaths)
{
    if (filePaths.isEmpty())
        throw std::invalid_argument("文件列表为空。");
    const QByteArray uris = BuildUriList(filePaths);
    const QByteArray gnome = BuildGnomeCopiedFiles(filePaths);
    WriteReporting(QStringLiteral("Win32Clipboard.WriteFileDrop"), [uris, gnome] {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(UriListFormat, uris);
        mime->setData(GnomeFilesFormat, gnome);
        return mime;
    });
}

ClipboardWriteResult Win32Clipboard::SetClipboardFormats(const QList<ClipboardFormatEntry>& entries,
                                                         const std::function<bool()>& shouldWrite)
{
    if (entries.isEmpty())
        throw std::invalid_argument("剪贴板格式条目为空。");
    try {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].Data.isEmpty())
                throw InvalidOperationError(u"第 " + QString::number(i) + u" 个格式数据为空，放弃还原。");
        return WriteOnUiThread([entries] { return BuildMimeData(entries); }, shouldWrite);
    } catch (const std::exception& error) {
        throw InvalidOperationError(u"Win32Clipboard.SetClipboardFormats 失败：" + QString::fromUtf8(error.what()));
    }
}

ClipboardSnapshot Win32Clipboard::CaptureAllFormats()
{
    ClipboardSnapshot snapshot;
    X11ClipboardChannel& channel = X11ClipboardChannel::Instance();
    try {
        // Formats as names with their atoms: this process's own content, or the targets of the owner.
        QList<QPair<QString, xcb_atom_t>> formats;
        const QMimeData* own = OwnContent();
        if (own) {
            for (const QString& name : own->formats())
                formats.append({name, channel.Atom(name.toLatin1())});
        } else if (channel.HasOwner()) {
            const std::optional<QList<xcb_atom_t>> targets = channel.Targets(ReadTimeoutMs);
            if (!targets) {
                snapshot.Failure = NativeMethods::FailureText(u"ConvertSelection(TARGETS)", NativeError::NoReply);
                return snapshot;
            }
            for (const xcb_atom_t atom : *targets)
                formats.append({QString::fromLatin1(channel.AtomName(atom)), atom});
        }

        qint64 total = 0;
        int counted = 0;
        for (const auto& [name, atom] : formats) {
            if (IsProtocolTarget(name.toLatin1()))
                continue;
            if (++counted > MaxSnapshotFormats) {
                snapshot.FailOnce(QStringLiteral("格式枚举数量异常"));
                break;
            }
            if (IsHandleTarget(atom)) {
                snapshot.FailOnce(u"含句柄型格式 " + QString::number(atom));
                continue;
            }
            bool tooLarge = false;
            const std::optional<QByteArray> bytes =
                own ? NonEmpty(own->data(name)) : ReadFormat(name, MaxSnapshotBytes - total, &tooLarge);
            if (!bytes && !tooLarge) {
                snapshot.FailOnce(u"格式 " + QString::number(atom) + u" 数据不可读");
                continue;
            }
            total += bytes ? bytes->size() : MaxSnapshotBytes + 1;
            if (total > MaxSnapshotBytes) {
                snapshot.CanRestore = false;
                snapshot.Failure = QStringLiteral("快照体积超上限");
                snapshot.Entries.clear();
                break;
            }
            snapshot.Entries.append({name, atom, *bytes});
        }
        snapshot.Captured = true;
        if (snapshot.Entries.isEmpty())
            snapshot.CanRestore = false;
    } catch (const std::exception& error) {
        snapshot.CanRestore = false;
        snapshot.Captured = false;
        snapshot.Failure = u"快照异常：" + QString::fromUtf8(error.what());
        snapshot.Entries.clear();
    }
    return snapshot;
}

quint32 Win32Clipboard::GetClipboardSequenceNumber()
{
    return X11ClipboardChannel::Instance().SequenceNumber();
}

} // namespace Ostrane::Platform
