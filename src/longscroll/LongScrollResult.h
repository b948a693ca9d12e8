#pragma once

#include <QImage>
#include <QString>

namespace Ostrane::LongScroll {

// The outcome of one long-scroll run.
struct LongScrollResult
{
    QString Message;
    bool Cancelled = false;
    QImage Image;
    // The file the run saved, empty when none.
    QString SavedPath;

    void Dispose() { Image = QImage(); }
};

} // namespace Ostrane::LongScroll
