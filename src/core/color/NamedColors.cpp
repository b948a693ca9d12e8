#include "core/color/NamedColors.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Ostrane::Core {
namespace {

constexpr NamedColors::Entry Named(std::string_view name, QRgb rgb)
{
    return {QLatin1StringView(name.data(), qsizetype(name.size())), rgb};
}

constexpr QRgb Opaque(QRgb rgb)
{
    return 0xFF000000u | rgb;
}

constexpr std::string_view View(const NamedColors::Entry& entry)
{
    return {entry.Name.data(), size_t(entry.Name.size())};
}

// clang-format off
constexpr std::array<NamedColors::Entry, NamedColors::Count> Table{{
    Named("aliceblue", Opaque(0xF0F8FF)),            Named("antiquewhite", Opaque(0xFAEBD7)),
    Named("aqua", Opaque(0x00FFFF)),                 Named("aquamarine", Opaque(0x7FFFD4)),
    Named("azure", Opaque(0xF0FFFF)),                Named("beige", Opaque(0xF5F5DC)),
    Named("bisque", Opaque(0xFFE4C4)),               Named("black", Opaque(0x000000)),
    Named("blanchedalmond", Opaque(0xFFEBCD)),       Named("blue", Opaque(0x0000FF)),
    Named("blueviolet", Opaque(0x8A2BE2)),           Named("brown", Opaque(0xA52A2A)),
    Named("burlywood", Opaque(0xDEB887)),            Named("cadetblue", Opaque(0x5F9EA0)),
    Named("chartreuse", Opaque(0x7FFF00)),           Named("chocolate", Opaque(0xD2691E)),
    Named("coral", Opaque(0xFF7F50)),                Named("cornflowerblue", Opaque(0x6495ED)),
    Named("cornsilk", Opaque(0xFFF8DC)),             Named("crimson", Opaque(0xDC143C)),
    Named("cyan", Opaque(0x00FFFF)),                 Named("darkblue", Opaque(0x00008B)),
    Named("darkcyan", Opaque(0x008B8B)),             Named("darkgoldenrod", Opaque(0xB8860B)),
    Named("darkgray", Opaque(0xA9A9A9)),             Named("darkgreen", Opaque(0x006400)),
    Named("darkkhaki", Opaque(0xBDB76B)),            Named("darkmagenta", Opaque(0x8B008B)),
    Named("darkolivegreen", Opaque(0x556B2F)),       Named("darkorange", Opaque(0xFF8C00)),
    Named("darkorchid", Opaque(0x9932CC)),           Named("darkred", Opaque(0x8B0000)),
    Named("darksalmon", Opaque(0xE9967A)),           Named("darkseagreen", Opaque(0x8FBC8F)),
    Named("darkslateblue", Opaque(0x483D8B)),        Named("darkslategray", Opaque(0x2F4F4F)),
    Named("darkturquoise", Opaque(0x00CED1)),        Named("darkviolet", Opaque(0x9400D3)),
    Named("deeppink", Opaque(0xFF1493)),             Named("deepskyblue", Opaque(0x00BFFF)),
    Named("dimgray", Opaque(0x696969)),              Named("dodgerblue", Opaque(0x1E90FF)),
    Named("firebrick", Opaque(0xB22222)),            Named("floralwhite", Opaque(0xFFFAF0)),
    Named("forestgreen", Opaque(0x228B22)),          Named("fuchsia", Opaque(0xFF00FF)),
    Named("gainsboro", Opaque(0xDCDCDC)),            Named("ghostwhite", Opaque(0xF8F8FF)),
    Named("gold", Opaque(0xFFD700)),                 Named("goldenrod", Opaque(0xDAA520)),
    Named("gray", Opaque(0x808080)),                 Named("green", Opaque(0x008000)),
    Named("greenyellow", Opaque(0xADFF2F)),          Named("honeydew", Opaque(0xF0FFF0)),
    Named("hotpink", Opaque(0xFF69B4)),              Named("indianred", Opaque(0xCD5C5C)),
    Named("indigo", Opaque(0x4B0082)),               Named("ivory", Opaque(0xFFFFF0)),
    Named("khaki", Opaque(0xF0E68C)),                Named("lavender", Opaque(0xE6E6FA)),
    Named("lavenderblush", Opaque(0xFFF0F5)),        Named("lawngreen", Opaque(0x7CFC00)),
    Named("lemonchiffon", Opaque(0xFFFACD)),         Named("lightblue", Opaque(0xADD8E6)),
    Named("lightcoral", Opaque(0xF08080)),           Named("lightcyan", Opaque(0xE0FFFF)),
    Named("lightgoldenrodyellow", Opaque(0xFAFAD2)), Named("lightgray", Opaque(0xD3D3D3)),
    Named("lightgreen", Opaque(0x90EE90)),           Named("lightpink", Opaque(0xFFB6C1)),
    Named("lightsalmon", Opaque(0xFFA07A)),          Named("lightseagreen", Opaque(0x20B2AA)),
    Named("lightskyblue", Opaque(0x87CEFA)),         Named("lightslategray", Opaque(0x778899)),
    Named("lightsteelblue", Opaque(0xB0C4DE)),       Named("lightyellow", Opaque(0xFFFFE0)),
    Named("lime", Opaque(0x00FF00)),                 Named("limegreen", Opaque(0x32CD32)),
    Named("linen", Opaque(0xFAF0E6)),                Named("magenta", Opaque(0xFF00FF)),
    Named("maroon", Opaque(0x800000)),               Named("mediumaquamarine", Opaque(0x66CDAA)),
    Named("mediumblue", Opaque(0x0000CD)),           Named("mediumorchid", Opaque(0xBA55D3)),
    Named("mediumpurple", Opaque(0x9370DB)),         Named("mediumseagreen", Opaque(0x3CB371)),
    Named("mediumslateblue", Opaque(0x7B68EE)),      Named("mediumspringgreen", Opaque(0x00FA9A)),
    Named("mediumturquoise", Opaque(0x48D1CC)),      Named("mediumvioletred", Opaque(0xC71585)),
    Named("midnightblue", Opaque(0x191970)),         Named("mintcream", Opaque(0xF5FFFA)),
    Named("mistyrose", Opaque(0xFFE4E1)),            Named("moccasin", Opaque(0xFFE4B5)),
    Named("navajowhite", Opaque(0xFFDEAD)),          Named("navy", Opaque(0x000080)),
    Named("oldlace", Opaque(0xFDF5E6)),              Named("olive", Opaque(0x808000)),
    Named("olivedrab", Opaque(0x6B8E23)),            Named("orange", Opaque(0xFFA500)),
    Named("orangered", Opaque(0xFF4500)),            Named("orchid", Opaque(0xDA70D6)),
    Named("palegoldenrod", Opaque(0xEEE8AA)),        Named("palegreen", Opaque(0x98FB98)),
    Named("paleturquoise", Opaque(0xAFEEEE)),        Named("palevioletred", Opaque(0xDB7093)),
    Named("papayawhip", Opaque(0xFFEFD5)),           Named("peachpuff", Opaque(0xFFDAB9)),
    Named("peru", Opaque(0xCD853F)),                 Named("pink", Opaque(0xFFC0CB)),
    Named("plum", Opaque(0xDDA0DD)),                 Named("powderblue", Opaque(0xB0E0E6)),
    Named("purple", Opaque(0x800080)),               Named("red", Opaque(0xFF0000)),
    Named("rosybrown", Opaque(0xBC8F8F)),            Named("royalblue", Opaque(0x4169E1)),
    Named("saddlebrown", Opaque(0x8B4513)),          Named("salmon", Opaque(0xFA8072)),
    Named("sandybrown", Opaque(0xF4A460)),           Named("seagreen", Opaque(0x2E8B57)),
    Named("seashell", Opaque(0xFFF5EE)),             Named("sienna", Opaque(0xA0522D)),
    Named("silver", Opaque(0xC0C0C0)),               Named("skyblue", Opaque(0x87CEEB)),
    Named("slateblue", Opaque(0x6A5ACD)),            Named("slategray", Opaque(0x708090)),
    Named("snow", Opaque(0xFFFAFA)),                 Named("springgreen", Opaque(0x00FF7F)),
    Named("steelblue", Opaque(0x4682B4)),            Named("tan", Opaque(0xD2B48C)),
    Named("teal", Opaque(0x008080)),                 Named("thistle", Opaque(0xD8BFD8)),
    Named("tomato", Opaque(0xFF6347)),               Named("transparent", 0x00FFFFFFu),
    Named("turquoise", Opaque(0x40E0D0)),            Named("violet", Opaque(0xEE82EE)),
    Named("wheat", Opaque(0xF5DEB3)),                Named("white", Opaque(0xFFFFFF)),
    Named("whitesmoke", Opaque(0xF5F5F5)),           Named("yellow", Opaque(0xFFFF00)),
    Named("yellowgreen", Opaque(0x9ACD32)),
}};
// clang-format on

static_assert(std::ranges::is_sorted(Table, {}, View), "lookup is a binary search");

} // namespace

const NamedColors::Entry* NamedColors::Find(QStringView name)
{
    // The longest name has 20 letters; anything longer or not ASCII is no name.
    constexpr qsizetype LongestName = 20;
    if (name.isEmpty() || name.size() > LongestName)
        return nullptr;
    char lower[LongestName];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return nullptr;
        lower[i] = (c >= u'A' && c <= u'Z') ? char(c - u'A' + u'a') : char(c);
    }
    const std::string_view key(lower, size_t(name.size()));
    const auto found = std::ranges::lower_bound(Table, key, {}, View);
    return found != Table.end() && View(*found) == key ? &*found : nullptr;
}

std::span<const NamedColors::Entry> NamedColors::All()
{
    return Table;
}

} // namespace Ostrane::Core
