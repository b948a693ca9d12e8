#include "core/capture/ocr/OcrNaturalFlow.h"

#include <QStringList>

namespace Ostrane::Core::Capture {

QString OcrNaturalFlow::FormatNaturalText(const QList<OcrResultBox>& lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const OcrResultBox& line : lines)
        texts.append(line.Text);
    return texts.join(u'\n');
}

} // namespace Ostrane::Core::Capture
