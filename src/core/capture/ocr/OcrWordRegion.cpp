#include "core/capture/ocr/OcrWordRegion.h"

#include <QStringView>

#include <algorithm>

namespace Ostrane::Core::Capture {

QList<QString> OcrWordRegion::SplitCharacters(const QString& text)
{
    QList<QString> characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            characters.append(text.mid(i, 2));
            ++i;
        } else {
            characters.append(QString(text.at(i)));
        }
    }
    return characters;
}

QList<OcrWordRegion> OcrWordRegion::FromLines(const QList<OcrLineRegion>& lines, Placement* placement)
{
    QList<OcrWordRegion> words;
    for (const OcrLineRegion& line : lines) {
        const QList<QString> characters = SplitCharacters(line.Text);
        if (characters.isEmpty())
            continue;
        const auto left = static_cast<float>(line.Bounds.left());
        const auto top = static_cast<float>(line.Bounds.top());
        const auto width = static_cast<float>(line.Bounds.width());
        const auto height = static_cast<float>(line.Bounds.height());
        const bool edgesKnown = line.CharEdges && line.CharEdges->size() == characters.size() + 1;
        if (placement)
            ++(edgesKnown ? placement->ByFrames : placement->Evenly);
        const auto count = static_cast<float>(characters.size());
        for (qsizetype i = 0; i < characters.size(); ++i) {
            OcrWordRegion word;
            word.Text = characters.at(i);
            word.LineIndex = line.Index;
            word.Y = top;
            word.Height = height;
            const auto k = static_cast<float>(i);
            const float from = edgesKnown ? line.CharEdges->at(i) : left + width * k / count;
            const float to = edgesKnown ? line.CharEdges->at(i + 1) : left + width * (k + 1.0f) / count;
            word.X = std::min(from, to);
            word.Width = std::max(to, word.X + 0.5f) - word.X;
            words.append(word);
        }
    }
    return words;
}

} // namespace Ostrane::Core::Capture
