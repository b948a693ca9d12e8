#include "core/capture/annotations/AnnotationRenderOptions.h"

#include "core/capture/annotations/CounterShape.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr int TailCurveSamples = 49;

} // namespace

QString AnnotationRenderOptions::GetCounterFontFamilyName(int fontKind)
{
    return fontKind == 1 ? u"Microsoft YaHei"_qs : u"Segoe UI"_qs;
}

double AnnotationRenderOptions::GetCounterTextWidth(const QString& text, double fontSize)
{
    if (text.isEmpty())
        return 0;
    double ems = 0;
    for (const QChar c : text)
        ems += c.unicode() >= 0x2E80 ? 1.0 : 0.68;
    return std::max(0.0, fontSize * ems);
}

float AnnotationRenderOptions::GetCounterNumberFontSize(const CounterShape& counter)
{
    const float r = counter.Radius();
    if (counter.Glyph() == CounterGlyphShape::Capsule)
        return r;
    const double fitted = (2.0 * r - 0.52 * r) / (0.68 * std::max<qsizetype>(1, counter.Label().size()));
    return static_cast<float>(std::min<double>(r, fitted));
}

float AnnotationRenderOptions::GetCounterNoteFontSize(const CounterShape& counter)
{
    if (counter.NoteFontSize() > 0)
        return counter.NoteFontSize();
    return std::max(12.0f, 0.9f * counter.Radius());
}

float AnnotationRenderOptions::GetCounterTailWidth(float radius)
{
    const double width = 5.0 * std::pow(std::max(1.0, static_cast<double>(radius)) / 14.0, 0.75);
    return static_cast<float>(std::clamp(width, 3.2, 18.0));
}

FloatRect AnnotationRenderOptions::GetCounterGlyphRect(const CounterShape& counter)
{
    const float r = counter.Radius();
    float width = 2 * r;
    if (counter.Glyph() == CounterGlyphShape::Capsule)
        width = std::max(width, static_cast<float>(GetCounterTextWidth(counter.Label(), r) + 0.52 * r));
    const FloatPoint c = counter.Center();
    return {c.X - width / 2, c.Y - r, width, 2 * r};
}

float AnnotationRenderOptions::GetCounterGlyphCornerRadius(const CounterShape& counter)
{
    const float r = counter.Radius();
    switch (counter.Glyph()) {
    case CounterGlyphShape::RoundedSquare:
        return 0.3f * GetCounterGlyphRect(counter).Width;
    case CounterGlyphShape::Capsule:
        return r * std::clamp(counter.CapsuleCorner(), 0.0f, 100.0f) / 100;
    case CounterGlyphShape::Circle:
        break;
    }
    return r;
}

QList<FloatPoint> AnnotationRenderOptions::GetCounterTailPoints(const CounterShape& counter)
{
    if (!counter.Tail() || !counter.TailShown())
        return {};
    const FloatPoint tail = *counter.Tail();
    const FloatPoint aim = counter.TailControl().value_or(tail);
    const FloatPoint center = counter.Center();
    const FloatPoint d = aim - center;
    const float l = d.Length();
    if (!(l > 0.001f))
        return {};
    const FloatRect glyph = GetCounterGlyphRect(counter);
    const float m = std::max(glyph.Width, glyph.Height);
    const FloatPoint start{center.X + m / 2 * d.X / l, center.Y + glyph.Height / 2 * d.Y / l};
    if (!counter.TailControl())
        return {start, tail};

    const FloatPoint k = *counter.TailControl();
    QList<FloatPoint> points;
    points.reserve(TailCurveSamples);
    for (int i = 0; i < TailCurveSamples; ++i) {
        const float s = static_cast<float>(i) / (TailCurveSamples - 1);
        const float u = 1 - s;
        points.append(start * (u * u) + k * (2 * u * s) + tail * (s * s));
    }
    return points;
}

std::optional<FloatPoint> AnnotationRenderOptions::GetCounterTailControlPoint(const CounterShape& counter)
{
    const QList<FloatPoint> points = GetCounterTailPoints(counter);
    if (points.size() < 2)
        return std::nullopt;
    if (counter.TailControl())
        return counter.TailControl();
    return Midpoint(points.front(), *counter.Tail());
}

double AnnotationRenderOptions::GetTextStrokeRenderThickness(double strokeSetting, double fontSize)
{
    const double s = strokeSetting;
    if (!(s > 0))
        return 0;
    const double raw = s <= 1 ? 1.45 * s : 1.45 + 1.15 * (s - 1);
    return std::clamp(raw, 0.75, std::max(1.0, 0.22 * fontSize));
}

} // namespace Ostrane::Core::Capture::Annotations
