#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace Ostrane::Windows {

// One line of an AI window's short text drawn as QPainter::drawText(rect,
// flags, text) draws it, its shaping kept once per process for the
// painter's font: the lists and cards that show the same few texts are
// built anew each time they open, and drawText shapes its text at every
// paint. Left-aligned lines only (top, centred or bottom, right to left
// forced or not); other flags and texts with breaks, tabs or mnemonics are
// drawn by drawText itself. UI thread only (a shared table).
class AiKeptTextLine
{
public:
    AiKeptTextLine() = delete;

    static void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text);
};

} // namespace Ostrane::Windows
