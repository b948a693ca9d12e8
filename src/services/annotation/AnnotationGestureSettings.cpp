#include "services/annotation/AnnotationGestureSettings.h"

#include <QHashFunctions>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;

namespace {

bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool Same(QRgb a, QRgb b)
{
    return a == b;
}
bool Same(float a, float b)
{
    return SameFloat(a, b);
}
bool Same(int a, int b)
{
    return a == b;
}
template<typename Enum>
requires std::is_enum_v<Enum>
bool Same(Enum a, Enum b)
{
    return a == b;
}
bool Same(const BrushProfile& a, const BrushProfile& b)
{
    return SameFloat(a.Opacity, b.Opacity) && SameFloat(a.TaperStrength, b.TaperStrength) &&
           SameFloat(a.Smoothing, b.Smoothing) && SameFloat(a.MinWidthRatio, b.MinWidthRatio);
}
bool Same(const std::optional<CounterStyleSettings>& a, const std::optional<CounterStyleSettings>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->Serial == b->Serial && a->Glyph == b->Glyph && a->Fill == b->Fill && a->StartValue == b->StartValue &&
           SameFloat(a->CapsuleCorner, b->CapsuleCorner) && a->TailHead == b->TailHead;
}

// Values equal under Same hash alike: one NaN, and no negative zero.
size_t HashOf(float value, size_t seed)
{
    if (std::isnan(value))
        value = std::numeric_limits<float>::quiet_NaN();
    else if (value == 0)
        value = 0;
    return ::qHash(value, seed);
}
size_t HashOf(QRgb value, size_t seed)
{
    return ::qHash(value, seed);
}
size_t HashOf(int value, size_t seed)
{
    return ::qHash(value, seed);
}
template<typename Enum>
requires std::is_enum_v<Enum> size_t HashOf(Enum value, size_t seed)
{
    return ::qHash(static_cast<std::int32_t>(value), seed);
}
size_t HashOf(const BrushProfile& value, size_t seed)
{
    seed = HashOf(value.Opacity, seed);
    seed = HashOf(value.TaperStrength, seed);
    seed = HashOf(value.Smoothing, seed);
    return HashOf(value.MinWidthRatio, seed);
}
size_t HashOf(const std::optional<CounterStyleSettings>& value, size_t seed)
{
    if (!value)
        return ::qHash(false, seed);
    seed = HashOf(value->Serial, seed);
    seed = HashOf(value->Glyph, seed);
    seed = HashOf(value->Fill, seed);
    seed = HashOf(value->StartValue, seed);
    seed = HashOf(value->CapsuleCorner, seed);
    return HashOf(value->TailHead, seed);
}

QString TextOf(float value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest text that reads back as this float, not as its double.
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
QString TextOf(QRgb value)
{
    return u'#' + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}
QString TextOf(int value)
{
    return QString::number(value);
}
template<typename Enum>
requires std::is_enum_v<Enum> QString TextOf(Enum value)
{
    return MemberName(value);
}
QString TextOf(const BrushProfile& value)
{
    return u"BrushProfile { Opacity = "_qs + TextOf(value.Opacity) + u", TaperStrength = "_qs +
           TextOf(value.TaperStrength) + u", Smoothing = "_qs + TextOf(value.Smoothing) + u", MinWidthRatio = "_qs +
           TextOf(value.MinWidthRatio) + u" }"_qs;
}
QString TextOf(const std::optional<CounterStyleSettings>& value)
{
    if (!value)
        return {};
    return u"CounterStyleSettings { Serial = "_qs + TextOf(value->Serial) + u", Glyph = "_qs + TextOf(value->Glyph) +
           u", Fill = "_qs + TextOf(value->Fill) + u", StartValue = "_qs + TextOf(value->StartValue) +
           u", CapsuleCorner = "_qs + TextOf(value->CapsuleCorner) + u", TailHead = "_qs + TextOf(value->TailHead) +
           u" }"_qs;
}

// Calls visit(name, field of a, field of b) for every field in declaration
// order; equality, hash and text form all walk this one list.
template<typename Visit>
void ForEachField(const AnnotationGestureSettings::Fields& a, const AnnotationGestureSettings::Fields& b, Visit&& visit)
{
#define TAMRIX_GESTURE_FIELD(name) visit(QStringView(u"" #name), a.name, b.name)
    TAMRIX_GESTURE_FIELD(Color);
    TAMRIX_GESTURE_FIELD(Thickness);
    TAMRIX_GESTURE_FIELD(Brush);
    TAMRIX_GESTURE_FIELD(BrushLineStyle);
    TAMRIX_GESTURE_FIELD(ArrowStyle);
    TAMRIX_GESTURE_FIELD(ArrowScale);
    TAMRIX_GESTURE_FIELD(ShapeKind);
    TAMRIX_GESTURE_FIELD(ShapeLineStyle);
    TAMRIX_GESTURE_FIELD(BlurMode);
    TAMRIX_GESTURE_FIELD(BlurLevel);
    TAMRIX_GESTURE_FIELD(Darkness);
    TAMRIX_GESTURE_FIELD(SpotlightKind);
    TAMRIX_GESTURE_FIELD(SpotlightThickness);
    TAMRIX_GESTURE_FIELD(CornerRadius);
    TAMRIX_GESTURE_FIELD(ShapeFillOpacity);
    TAMRIX_GESTURE_FIELD(CounterRadius);
    TAMRIX_GESTURE_FIELD(Counter);
    TAMRIX_GESTURE_FIELD(EraserDiameter);
    TAMRIX_GESTURE_FIELD(VelocityScale);
    TAMRIX_GESTURE_FIELD(EraserMode);
#undef TAMRIX_GESTURE_FIELD
}

} // namespace

AnnotationGestureSettings AnnotationGestureSettings::Fallback(float arrowScale, float velocityScale)
{
    Fields fields;
    fields.Color = 0xFFFF0000;
    fields.Thickness = 4;
    fields.Brush = BrushProfile{};
    fields.BrushLineStyle = AnnotationLineStyle::Solid;
    fields.ArrowStyle = ArrowAnnotationStyle::Designed;
    fields.ArrowScale = arrowScale;
    fields.ShapeKind = ShapeAnnotationKind::Rectangle;
    fields.ShapeLineStyle = AnnotationLineStyle::Solid;
    fields.BlurMode = BlurMode::Mosaic;
    fields.BlurLevel = 5;
    fields.Darkness = 0.5f;
    fields.SpotlightKind = SpotlightShapeKind::Rectangle;
    fields.SpotlightThickness = 3;
    fields.CornerRadius = 0;
    fields.ShapeFillOpacity = 0;
    fields.CounterRadius = 12;
    fields.Counter = CounterStyleSettings{};
    fields.EraserDiameter = 28;
    fields.VelocityScale = velocityScale;
    fields.EraserMode = EraserGestureMode::Rectangle;
    return AnnotationGestureSettings(fields);
}

QString AnnotationGestureSettings::ToString() const
{
    QString text = u"AnnotationGestureSettings { "_qs;
    bool first = true;
    ForEachField(m_fields, m_fields, [&](QStringView name, const auto& value, const auto&) {
        if (!first)
            text += u", "_qs;
        first = false;
        text += name.toString() + u" = "_qs + TextOf(value);
    });
    return text + u" }"_qs;
}

bool operator==(const AnnotationGestureSettings& a, const AnnotationGestureSettings& b)
{
    bool equal = true;
    ForEachField(a.Values(), b.Values(),
                 [&](QStringView, const auto& left, const auto& right) { equal = equal && Same(left, right); });
    return equal;
}

size_t qHash(const AnnotationGestureSettings& settings, size_t seed)
{
    ForEachField(settings.Values(), settings.Values(),
                 [&](QStringView, const auto& value, const auto&) { seed = HashOf(value, seed); });
    return seed;
}

} // namespace Ostrane::Services
