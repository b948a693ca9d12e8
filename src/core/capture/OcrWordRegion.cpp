#include "core/capture/OcrWordRegion.h"

#include <QStringView>

#include <algorithm>

namespace Ostrane::Core::Capture {

namespace {

QList<QString> SplitCharacters(const QString& text)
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

} // namespace

QList<OcrWordRegion> OcrWordRegion::FromLines(const QList<OcrLineRegion>& lines)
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
        const bool edgesKnown = line.CharEdges && line.CharEdges->size() >= characters.size() + 1;
        const float even = width / static_cast<float>(characters.size());
        for (qsizetype i = 0; i < characters.size(); ++i) {
            OcrWordRegion word;
            word.Text = characters.at(i);
            word.LineIndex = line.Index;
            word.Y = top;
            word.Height = height;
            if (edgesKnown) {
                word.X = line.CharEdges->at(i);
                word.Width = line.CharEdges->at(i + 1) - word.X;
            } else {
                word.X = left + even * static_cast<float>(i);
                word.Width = even;
            }
            word.Width = std::max(word.Width, 0.5f);
            words.append(word);
        }
    }
    return words;
}

} // namespace Ostrane::Core::Capture
