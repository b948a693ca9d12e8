#pragma once

#include <QString>

namespace Ostrane::Core {

// The downloadable components by the names the manifest and the lock table
// give them.
inline const QString OcrComponent = QStringLiteral("ocr");
inline const QString MattingComponent = QStringLiteral("matting");
inline const QString FfmpegComponent = QStringLiteral("ffmpeg");

} // namespace Ostrane::Core
