#pragma once

#include <QString>

namespace Ostrane::LongScroll {

// One-line memory reports of a run ("MEM " + tag ...); never throws.
class LongScrollMemoryDiagnostics
{
public:
    LongScrollMemoryDiagnostics() = delete;

    static void Log(const QString& tag);
    static void LogImage(const QString& tag, int width, int height);
    // The line LogImage writes before Log's.
    static QString ImageLine(const QString& tag, int width, int height);
};

} // namespace Ostrane::LongScroll
