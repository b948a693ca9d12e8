#pragma once

#include <QDateTime>
#include <QString>

namespace Ostrane::Core {

// One entry of the in-memory log; the message is already redacted.
struct LogEntry
{
    QDateTime Time;
    QString Level;
    QString Message;
    // Counts every entry of the process from 1: tells apart two entries of
    // the same millisecond, level and text.
    quint64 Sequence = 0;

    // "yyyy-MM-dd HH:mm:ss.zzz [LEVEL] message", the export form of a line.
    QString ToLine() const;
};

} // namespace Ostrane::Core
