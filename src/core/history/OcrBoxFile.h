#pragma once

#include "core/capture/ocr/OcrLineRegion.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Ostrane::Core {

// The recognised line boxes of a history record (history/ocr/<id>.json):
// {"v":1,"lines":[{"t":…,"x":…,"y":…,"w":…,"h":…}, …]}, compact, boxes as
// the shortest single-precision text, non-ASCII text as \u escapes.
class OcrBoxFile
{
public:
    OcrBoxFile() = delete;

    static QByteArray Serialize(const QList<Capture::OcrLineRegion>& lines);
    // None for invalid JSON, a missing or empty "lines" array.
    static std::optional<QList<Capture::OcrLineRegion>> Deserialize(const QByteArray& bytes);
};

} // namespace Ostrane::Core
