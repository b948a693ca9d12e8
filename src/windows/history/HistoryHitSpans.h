#pragma once

#include <QList>
#include <QString>

namespace Ostrane::Windows {

// A marked run of a shown text, in characters.
struct HitSpan
{
    qsizetype Start = 0;
    qsizetype Length = 0;

    friend bool operator==(const HitSpan&, const HitSpan&) = default;
};

// Where the words of a search term show in a text: the first occurrence of
// each space-separated word, ignoring case, sorted; overlapping runs merge,
// runs that only touch stay apart.
class HistoryHitSpans
{
public:
    HistoryHitSpans() = delete;

    static QList<HitSpan> Collect(const QString& term, const QString& text);
};

} // namespace Ostrane::Windows
