#pragma once

#include "core/capture/ocr/OcrLineRegion.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace Ostrane::Windows {

// The recognised lines of a picture that hold one of the words of a
// keyword, compared in the search form without blanks and ignoring case.
// Each line counts once; its box grows to at least 12 by 12 pixels.
class HistoryKeywordBoxes
{
public:
    static constexpr double MinSide = 12.0;

    HistoryKeywordBoxes() = delete;

    static QList<QRectF> Match(const QString& keyword, const QList<Core::Capture::OcrLineRegion>& lines);
};

} // namespace Ostrane::Windows
