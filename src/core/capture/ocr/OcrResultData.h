#pragma once

#include "core/capture/ocr/OcrResultBox.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture {

// A whole recognition: the text as paragraphs, the lines in reading order
// and, when the run failed, the text to show the user.
struct OcrResultData
{
    QString Text;
    QList<OcrResultBox> Lines;
    std::optional<QString> Error;
};

} // namespace Ostrane::Core::Capture
