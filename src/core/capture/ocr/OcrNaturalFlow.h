#pragma once

#include "core/capture/ocr/OcrResultBox.h"

#include <QList>
#include <QString>

namespace Ostrane::Core::Capture {

// Joins recognised lines into the text a reader copies.
class OcrNaturalFlow
{
public:
    // One line of text per kept line, in their order.
    static QString FormatNaturalText(const QList<OcrResultBox>& lines);
};

} // namespace Ostrane::Core::Capture
