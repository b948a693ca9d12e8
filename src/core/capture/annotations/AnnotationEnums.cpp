#include "core/capture/annotations/AnnotationEnums.h"

#include <array>
#include <cstddef>

namespace Ostrane::Core::Capture::Annotations {

namespace {

// Names indexed by member value; every enumeration here numbers its members
// 0, 1, 2, ... without gaps.
template<typename Enum, std::size_t Count> struct NameTable
{
    std::array<const char16_t*, Count> Names;

    QString NameOf(Enum value) const
    {
        const auto index = static_cast<std::int32_t>(value);
        if (index >= 0 && static_cast<std::size_t>(index) < Count)
            return QString::fromUtf16(Names[static_cast<std::size_t>(index)]);
        return QString::number(index);
    }

    std::optional<Enum> Parse(QStringView text) const
    {
        const QStringView trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        for (std::size_t i = 0; i < Count; ++i) {
            if (trimmed.compare(QStringView(Names[i]), Qt::CaseInsensitive) == 0)
                return static_cast<Enum>(i);
        }
        bool isNumber = false;
        const qlonglong number = trimmed.toLongLong(&isNumber);
        if (isNumber && number >= 0 && static_cast<qulonglong>(number) < Count)
            return static_cast<Enum>(number);
        return std::nullopt;
    }
};

constexpr NameTable<AnnotationShapeKind, 7> ShapeKindNames{
    {u"Stroke", u"Arrow", u"Rectangle", u"Blur", u"Spotlight", u"Counter", u"Erasure"}};
constexpr NameTable<AnnotationLineStyle, 2> LineStyleNames{{u"Solid", u"DashLarge"}};
constexpr NameTable<ArrowAnnotationStyle, 11> ArrowStyleNames{{u"Designed", u"Sharp", u"Notch", u"Curve", u"Taper",
                                                               u"Chevron", u"OpenTriangle", u"Diamond", u"OpenDiamond",
                                                               u"Dot", u"Ring"}};
constexpr NameTable<ShapeAnnotationKind, 2> ShapeAnnotationKindNames{{u"Rectangle", u"Ellipse"}};
constexpr NameTable<BlurMode, 2> BlurModeNames{{u"Blur", u"Mosaic"}};
constexpr NameTable<SpotlightShapeKind, 2> SpotlightKindNames{{u"Rectangle", u"Ellipse"}};
constexpr NameTable<EraserGestureMode, 2> EraserModeNames{{u"Rectangle", u"Brush"}};
constexpr NameTable<CounterSerialKind, 4> SerialKindNames{{u"Number", u"Letter", u"Roman", u"Chinese"}};
constexpr NameTable<CounterGlyphShape, 3> GlyphNames{{u"Circle", u"RoundedSquare", u"Capsule"}};
constexpr NameTable<CounterFillMode, 3> FillModeNames{{u"Solid", u"Outline", u"None"}};

} // namespace

#define TAMRIX_ANNOTATION_ENUM_NAMES(Enum, table)                                                                      \
    QString MemberName(Enum value)                                                                                     \
    {                                                                                                                  \
        return table.NameOf(value);                                                                                    \
    }                                                                                                                  \
    template<> std::optional<Enum> ParseMember<Enum>(QStringView text)                                                 \
    {                                                                                                                  \
        return table.Parse(text);                                                                                      \
    }

TAMRIX_ANNOTATION_ENUM_NAMES(AnnotationShapeKind, ShapeKindNames)
TAMRIX_ANNOTATION_ENUM_NAMES(AnnotationLineStyle, LineStyleNames)
TAMRIX_ANNOTATION_ENUM_NAMES(ArrowAnnotationStyle, ArrowStyleNames)
TAMRIX_ANNOTATION_ENUM_NAMES(ShapeAnnotationKind, ShapeAnnotationKindNames)
TAMRIX_ANNOTATION_ENUM_NAMES(BlurMode, BlurModeNames)
TAMRIX_ANNOTATION_ENUM_NAMES(SpotlightShapeKind, SpotlightKindNames)
TAMRIX_ANNOTATION_ENUM_NAMES(EraserGestureMode, EraserModeNames)
TAMRIX_ANNOTATION_ENUM_NAMES(CounterSerialKind, SerialKindNames)
TAMRIX_ANNOTATION_ENUM_NAMES(CounterGlyphShape, GlyphNames)
TAMRIX_ANNOTATION_ENUM_NAMES(CounterFillMode, FillModeNames)

#undef TAMRIX_ANNOTATION_ENUM_NAMES

} // namespace Ostrane::Core::Capture::Annotations
