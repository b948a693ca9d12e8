#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// Member names and values are fixed: settings and the sticker archive store
// the names, so neither may be renamed or renumbered.

enum class AnnotationShapeKind : std::int32_t
{
    Stroke = 0,
    Arrow = 1,
    Rectangle = 2,
    Blur = 3,
    Spotlight = 4,
    Counter = 5,
    Erasure = 6,
};

enum class AnnotationLineStyle : std::int32_t
{
    Solid = 0,
    DashLarge = 1,
};

// Head style of an arrow, and of a counter's tail.
enum class ArrowAnnotationStyle : std::int32_t
{
    Designed = 0,
    Sharp = 1,
    Notch = 2,
    Curve = 3,
    Taper = 4,
    Chevron = 5,
    OpenTriangle = 6,
    Diamond = 7,
    OpenDiamond = 8,
    Dot = 9,
    Ring = 10,
};

enum class ShapeAnnotationKind : std::int32_t
{
    Rectangle = 0,
    Ellipse = 1,
};

enum class BlurMode : std::int32_t
{
    Blur = 0,
    Mosaic = 1,
};

enum class SpotlightShapeKind : std::int32_t
{
    Rectangle = 0,
    Ellipse = 1,
};

// How the eraser tool takes its footprint: one dragged rectangle, or circles
// along the pointer's path.
enum class EraserGestureMode : std::int32_t
{
    Rectangle = 0,
    Brush = 1,
};

enum class CounterSerialKind : std::int32_t
{
    Number = 0,
    Letter = 1,
    Roman = 2,
    Chinese = 3,
};

enum class CounterGlyphShape : std::int32_t
{
    Circle = 0,
    RoundedSquare = 1,
    Capsule = 2,
};

enum class CounterFillMode : std::int32_t
{
    Solid = 0,
    Outline = 1,
    None = 2,
};

// The stored member name ("DashLarge"); a value outside the enumeration
// gives its number as text.
QString MemberName(AnnotationShapeKind value);
QString MemberName(AnnotationLineStyle value);
QString MemberName(ArrowAnnotationStyle value);
QString MemberName(ShapeAnnotationKind value);
QString MemberName(BlurMode value);
QString MemberName(SpotlightShapeKind value);
QString MemberName(EraserGestureMode value);
QString MemberName(CounterSerialKind value);
QString MemberName(CounterGlyphShape value);
QString MemberName(CounterFillMode value);

// Reads a stored value: a member name or a member's number, ignoring case and
// surrounding white space. Empty text, unknown names and numbers that are no
// member give none, so the caller keeps what it had.
template<typename Enum> std::optional<Enum> ParseMember(QStringView text);

template<> std::optional<AnnotationShapeKind> ParseMember<AnnotationShapeKind>(QStringView text);
template<> std::optional<AnnotationLineStyle> ParseMember<AnnotationLineStyle>(QStringView text);
template<> std::optional<ArrowAnnotationStyle> ParseMember<ArrowAnnotationStyle>(QStringView text);
template<> std::optional<ShapeAnnotationKind> ParseMember<ShapeAnnotationKind>(QStringView text);
template<> std::optional<BlurMode> ParseMember<BlurMode>(QStringView text);
template<> std::optional<SpotlightShapeKind> ParseMember<SpotlightShapeKind>(QStringView text);
template<> std::optional<EraserGestureMode> ParseMember<EraserGestureMode>(QStringView text);
template<> std::optional<CounterSerialKind> ParseMember<CounterSerialKind>(QStringView text);
template<> std::optional<CounterGlyphShape> ParseMember<CounterGlyphShape>(QStringView text);
template<> std::optional<CounterFillMode> ParseMember<CounterFillMode>(QStringView text);

} // namespace Ostrane::Core::Capture::Annotations
