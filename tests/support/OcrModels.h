#pragma once

#include <QImage>
#include <QString>

namespace Tamrix::Test {

// The folder of the PP-OCRv4 models and dictionary the setup installs
// (TAMRIX_COMPONENTS_DIR).
QString OcrModelSource();

// A 480 x 120 white page with the text centred on it in black, 30-pixel
// Noto Sans CJK SC: a picture the recognition engine reads back.
QImage CentredTextPage(const QString& text);

} // namespace Tamrix::Test
