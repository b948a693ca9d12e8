#pragma once

#include "core/capture/selection/CaptureRectHistoryStore.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture {

// The last selections of all captures, newest first, kept across program
// runs in the CaptureRectHistory setting. A restore key walks them one after
// another. Process-wide; used on the UI thread only.
class SelectionHistory
{
public:
    static constexpr int MaxEntries = 10;
    // Edges closer than this count as the same selection.
    static constexpr int SameEdgeTolerance = 4;

    SelectionHistory() = delete;

    // Connects the history to its setting, at start-up, and reads the setting
    // unless a bound store was read before (it is read once). Until then the
    // history lives in memory only; the first read replaces what it held.
    static void Bind(CaptureRectHistoryStore store);

    static void Push(const QRect& rect);
    // The next remembered selection that lies wholly inside virtualScreen.
    static std::optional<QRect> TryNext(const QRect& virtualScreen);
    static void EnsureLoaded();
    static void ResetCursor();

    static QList<QRect> Entries();
    static int Cursor();

    static void Save();
    static QString Encode();
    static void Parse(const QString& text);
    static bool SameAsTop(const QRect& top, const QRect& rect);
};

} // namespace Ostrane::Core::Capture
