#pragma once

#include "core/history/CaptureHistoryItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// The text of history/index.ini: two header lines, then one TAB-separated
// line per record (tag, id, UTC milliseconds, width, height, source name,
// source path, bytes, text), every line ended by LF.
class HistoryIndexFile
{
public:
    HistoryIndexFile() = delete;

    static QString Escape(const QString& text);
    static QString Unescape(const QString& text);
    // Blank text gives the empty text; else trimmed and cut to 1000 code units.
    static QString ClampText(const QString& text);
    // One line of the file without its line end; none for a line that is not
    // a record or is damaged (its id not one file-name component, its time
    // not an integer or outside the years 1 to 9999, too few fields).
    static std::optional<CaptureHistoryItem> ParseLine(QStringView line);
    static QString FormatLine(const CaptureHistoryItem& item);
    // The records of a whole file, sorted oldest first.
    static QList<CaptureHistoryItem> Parse(const QString& text);
    static QString Format(const QList<CaptureHistoryItemPtr>& items);

    // Whether an id can name the record's files: not blank, and one
    // file-name component (no "/", "\", NUL, and not "." or "..").
    static bool IsSafeId(const QString& id);

    static const QString& HeaderLine1();
    static const QString& HeaderLine2();
};

} // namespace Ostrane::Core
