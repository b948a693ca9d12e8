#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>

#include <functional>

namespace Ostrane::Windows {

// Sizes of the AI windows' short texts, and the texts cut to fit a width,
// measured once per process and font: shaping a text costs far more than
// looking its size up, and the cards and lists that show the same few texts
// are built anew each time they open. UI thread only (shared tables).
class AiTextSizes
{
public:
    AiTextSizes() = delete;

    // What a text's size depends on besides the text: the font and its
    // resolution. Built once for many texts of one font.
    static QString FontKey(const QFont& font, const QFontMetrics& metrics);
    // The width of the text's ink, as QFontMetrics::boundingRect(text) has it.
    static int InkWidth(const QString& fontKey, const QFontMetrics& metrics, const QString& text);
    // The box a label takes for one line of the text.
    static QSize LabelSize(const QFont& font, const QString& text);
    // The text cut at its end with an ellipsis to fit width, as
    // QFontMetrics::elidedText has it.
    static QString Elided(const QFont& font, const QString& text, int width);
    // measure's size, kept under key (which names all it depends on).
    static QSize Kept(const QString& key, const std::function<QSize()>& measure);
};

} // namespace Ostrane::Windows
