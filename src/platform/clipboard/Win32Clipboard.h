#pragma once

#include "platform/clipboard/ClipboardFormatEntry.h"
#include "platform/clipboard/ClipboardSnapshot.h"
#include "platform/clipboard/ClipboardWriteResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Ostrane::Platform {

// The only code that touches the system clipboard (the X11 CLIPBOARD
// selection). Reads convert the selection over a connection of their own, so
// they run on any thread; on the UI thread, while this process owns the
// clipboard, they read its own content. Writes go through QClipboard on the UI
// thread (other threads wait for it there) and take the clipboard for this
// process.
//
// Reads never raise (they give nothing); writes succeed or raise an
// InvalidOperationError that names the failing step and its error code. A
// claim the server refuses is tried again from the UI thread's event loop;
// called on the UI thread, a write whose first claim was refused returns at
// once (not Written) and finishes from the event loop, which logs a failure.
// Nothing else here logs.
class Win32Clipboard
{
public:
    Win32Clipboard() = delete;

    static constexpr int MaxSnapshotFormats = 256;
    static constexpr qint64 MaxSnapshotBytes = 67'108'864;
    static constexpr int WriteAttempts = 3;
    static constexpr int RetryPauseMs = 80;
    // How long the owner may take to answer, and for each piece of a large answer.
    static constexpr int ReadTimeoutMs = 2000;
    // How long a write waits for the UI thread to take it up.
    static constexpr int UiThreadTimeoutMs = 10'000;

    static inline const QString HtmlFormat = QStringLiteral("text/html");
    static inline const QString PngFormat = QStringLiteral("image/png");
    static inline const QString BitmapFormat = QStringLiteral("image/bmp");
    static inline const QString UriListFormat = QStringLiteral("text/uri-list");
    static inline const QString GnomeFilesFormat = QStringLiteral("x-special/gnome-copied-files");

    // ---- reads
    // The clipboard's text without trailing NUL characters; nothing if none is left.
    static std::optional<QString> TryGetText();
    // The whole "text/html" payload (UTF-8, or UTF-16 with a byte-order mark).
    static std::optional<QString> TryGetHtml();
    // The device-independent bitmap inside the clipboard's "image/bmp" file,
    // if longer than 3 bytes; TryGetDibV5 only when its header has 124 bytes or more.
    static std::optional<QByteArray> TryGetDib();
    static std::optional<QByteArray> TryGetDibV5();
    // The bytes of the named format, if non-empty; nothing for an empty name.
    static std::optional<QByteArray> TryGetRegisteredFormatBytes(const QString& name);
    // Local file paths of "text/uri-list", else of "x-special/gnome-copied-files".
    static std::optional<QStringList> TryGetFileDropList();

    // ---- writes
    // A null text is an argument error "text".
    static void SetText(const QString& text);
    // Paths as "text/uri-list" and "x-special/gnome-copied-files".
    static void WriteFileDrop(const QStringList& filePaths);
    // All entries as one clipboard content. shouldWrite runs on the UI thread
    // right before the write; false leaves the clipboard as it is.
    static ClipboardWriteResult SetClipboardFormats(const QList<ClipboardFormatEntry>& entries,
                                                    const std::function<bool()>& shouldWrite = {});
    static ClipboardSnapshot CaptureAllFormats();

    // Counts owner changes of the clipboard, up to date at the moment of the call.
    static quint32 GetClipboardSequenceNumber();

    // "file://" lines of the paths, as the two file-list formats carry them.
    static QByteArray BuildUriList(const QStringList& filePaths);
    static QByteArray BuildGnomeCopiedFiles(const QStringList& filePaths);
};

} // namespace Ostrane::Platform
