#pragma once

#include <QString>

namespace Tamrix::Test {

// The folder of the PP-OCRv4 models and dictionary the setup installs
// (TAMRIX_COMPONENTS_DIR).
QString OcrModelSource();

// Links the models and the dictionary into settingsDirectory/deps/ocr under
// the file names the engine looks up, replacing what is there; false when a
// source is missing or a link could not be made.
bool StageOcrModels(const QString& settingsDirectory);

} // namespace Tamrix::Test
