#pragma once

#include <QLatin1StringView>
#include <QRgb>
#include <QStringView>

#include <span>

namespace Ostrane::Core {

// The colour names a user or a copied document may write: the 140 extended
// colour keywords of CSS in their "gray" spellings, with their CSS values, and
// "transparent" (white at alpha 0). The "grey" spellings and "rebeccapurple"
// are not names. One table for every reader of colour texts.
class NamedColors
{
public:
    struct Entry
    {
        QLatin1StringView Name; // lower case
        QRgb Argb;
    };

    static constexpr int Count = 141;

    NamedColors() = delete;

    // The entry of a name, letter case ignored; nullptr for any other text.
    static const Entry* Find(QStringView name);
    static bool Contains(QStringView name) { return Find(name) != nullptr; }

    // Every entry, sorted by name.
    static std::span<const Entry> All();
};

} // namespace Ostrane::Core
