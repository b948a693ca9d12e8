#pragma once

#include "platform/clipboard/ClipboardFormatEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Platform {

// Every format of the clipboard at one moment, for writing it back later.
struct ClipboardSnapshot
{
    QList<ClipboardFormatEntry> Entries;
    // True only if every format was captured and can be written back.
    bool CanRestore = true;
    // True if the list of formats was read to its end.
    bool Captured = false;
    // The first reason why the snapshot is incomplete.
    std::optional<QString> Failure;

    void FailOnce(const QString& reason)
    {
        CanRestore = false;
        if (!Failure || Failure->isEmpty())
            Failure = reason;
    }
};

} // namespace Ostrane::Platform
