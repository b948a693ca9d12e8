#include "windows/history/HistoryKeywordBoxes.h"

#include "core/history/HistoryQuery.h"

#include <algorithm>

namespace Ostrane::Windows {

namespace {

QString Comparable(const QString& text)
{
    QString normal = Core::HistoryQuery::NormalizeForSearch(text);
    normal.removeIf([](QChar c) { return c.isSpace(); });
    return normal;
}

} // namespace

QList<QRectF> HistoryKeywordBoxes::Match(const QString& keyword, const QList<Core::Capture::OcrLineRegion>& lines)
{
    QStringList pieces;
    for (const QString& piece : keyword.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString normal = Comparable(piece);
        if (!normal.isEmpty())
            pieces.append(normal);
    }
    QList<QRectF> boxes;
    if (pieces.isEmpty())
        return boxes;
    for (const Core::Capture::OcrLineRegion& line : lines) {
        const QString text = Comparable(line.Text);
        const bool hit = std::any_of(pieces.cbegin(), pieces.cend(),
                                     [&](const QString& piece) { return text.contains(piece, Qt::CaseInsensitive); });
        if (hit)
            boxes.append(QRectF(line.Bounds.x(), line.Bounds.y(), std::max(line.Bounds.width(), MinSide),
                                std::max(line.Bounds.height(), MinSide)));
    }
    return boxes;
}

} // namespace Ostrane::Windows
