#include "windows/ai/AiKeptTextLine.h"
#include "windows/ai/AiTextSizes.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <memory>

namespace Ostrane::Windows {

namespace {

// A process shows few texts in few fonts.
constexpr qsizetype KeptLines = 128;

constexpr int KeptFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextForceLeftToRight;

bool Keeps(int flags, const QString& text)
{
    if ((flags & ~KeptFlags) != 0 || text.isEmpty())
        return false;
    // drawText turns these into breaks, spaces or underlines first.
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar::LineSeparator)
            return false;
    }
    return true;
}

// Laid out as drawText lays one line out: unbounded, left-aligned, with
// its trailing spaces.
std::shared_ptr<QTextLayout> LaidOut(const QFont& font, int flags, const QString& text)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    if (flags & Qt::TextForceLeftToRight)
        option.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

const QTextLayout& Kept(const QFont& font, int flags, const QString& text)
{
    static QHash<QString, std::shared_ptr<QTextLayout>> kept;
    const QString key =
        AiTextSizes::FontKey(font, QFontMetrics(font)) + QChar((flags & Qt::TextForceLeftToRight) ? u'l' : u'-') + text;
    if (const auto found = kept.constFind(key); found != kept.cend())
        return **found;
    if (kept.size() >= KeptLines)
        kept.clear();
    return **kept.insert(key, LaidOut(font, flags, text));
}

} // namespace

void AiKeptTextLine::Draw(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    if (!Keeps(flags, text) || (!(flags & Qt::TextForceLeftToRight) && painter.layoutDirection() != Qt::LeftToRight)) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QTextLayout& layout = Kept(painter.font(), flags, text);
    const QTextLine line = layout.lineAt(0);
    const qreal height = line.height();
    qreal top = 0;
    if (flags & Qt::AlignBottom)
        top = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        top = (rect.height() - height) / 2;
    const QRectF bounds(rect.x(), rect.y() + top, line.naturalTextWidth(), height);
    // drawText cuts a line that does not fit to its rectangle.
    const bool cut = !QRectF(rect).contains(bounds);
    if (cut) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(rect.x(), rect.y() + top));
    if (cut)
        painter.restore();
}

} // namespace Ostrane::Windows
