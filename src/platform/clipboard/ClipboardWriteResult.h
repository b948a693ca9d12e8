#pragma once

#include <QtGlobal>

namespace Ostrane::Platform {

// Outcome of writing a set of formats as one clipboard content.
struct ClipboardWriteResult
{
    bool Written = false;
    // The clipboard sequence number right after the write; 0 when nothing was written.
    quint32 SequenceNumber = 0;
};

} // namespace Ostrane::Platform
