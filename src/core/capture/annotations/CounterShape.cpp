#include "core/capture/annotations/CounterShape.h"

#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/CounterLabel.h"
#include "core/capture/annotations/ShapeClamps.h"

namespace Ostrane::Core::Capture::Annotations {

struct CounterShape::Fields
{
    FloatPoint Center;
    int Number;
    float Radius;
    QRgb FillColor;
    QRgb TextColor;
    QUuid Id;
    CounterSerialKind Serial;
    CounterGlyphShape Glyph;
    CounterFillMode Fill;
    float OutlineThickness;
    bool IsBold;
    int FontKind;
    QString Note;
    float NoteFontSize;
    std::optional<FloatPoint> Tail;
    ArrowAnnotationStyle TailHead;
    bool TailShown;
    float CapsuleCorner;
    std::optional<FloatPoint> TailControl;
};

CounterShape::CounterShape(FloatPoint center, int number, float radius, QRgb fillColor, QRgb textColor, const QUuid& id,
                           CounterSerialKind serial, CounterGlyphShape glyph, CounterFillMode fill,
                           float outlineThickness, bool isBold, int fontKind, QString note, float noteFontSize,
                           std::optional<FloatPoint> tail, ArrowAnnotationStyle tailHead, bool tailShown,
                           float capsuleCorner, std::optional<FloatPoint> tailControl)
    : AnnotationShape(id)
    , m_center(center)
    , m_number(ShapeClamps::AtLeast(number, 1))
    , m_radius(ShapeClamps::AtLeast(radius, MinRadius))
    , m_fillColor(fillColor)
    , m_textColor(textColor)
    , m_serial(serial)
    , m_glyph(glyph)
    , m_fill(fill)
    , m_outlineThickness(ShapeClamps::Between(outlineThickness, 0.0f, MaxOutlineThickness))
    , m_isBold(isBold)
    , m_fontKind(fontKind)
    , m_note(std::move(note))
    , m_noteFontSize(ShapeClamps::AtLeast(noteFontSize, 0.0f))
    , m_tail(tail)
    , m_tailHead(tailHead)
    , m_tailShown(tailShown)
    , m_capsuleCorner(ShapeClamps::Between(capsuleCorner, 0.0f, 100.0f))
    , m_tailControl(tail ? tailControl : std::nullopt)
    , m_label(CounterLabel::Format(m_number, m_serial))
    , m_bounds(ComputeBounds())
{}

AnnotationShapePtr CounterShape::Clone() const
{
    return Copy();
}

std::shared_ptr<const CounterShape> CounterShape::Copy() const
{
    return std::make_shared<const CounterShape>(*this);
}

FloatRect CounterShape::NoteRect() const
{
    if (m_note.isEmpty())
        return {};
    const float noteSize = AnnotationRenderOptions::GetCounterNoteFontSize(*this);
    const FloatRect glyph = AnnotationRenderOptions::GetCounterGlyphRect(*this);
    return {glyph.Right() + 9, m_center.Y - 0.75f * noteSize,
            static_cast<float>(AnnotationRenderOptions::GetCounterTextWidth(m_note, noteSize)), 1.5f * noteSize};
}

QRgb CounterShape::TextColorFor(CounterFillMode fill, QRgb fillColor)
{
    return fill == CounterFillMode::Solid ? White : fillColor;
}

FloatRect CounterShape::ComputeBounds() const
{
    FloatRect bounds = AnnotationRenderOptions::GetCounterGlyphRect(*this);
    if (!m_note.isEmpty())
        bounds = bounds.United(NoteRect());
    if (m_tail && m_tailShown) {
        const float pad = 3 * AnnotationRenderOptions::GetCounterTailWidth(m_radius) + m_radius;
        const auto square = [pad](FloatPoint c) { return FloatRect{c.X - pad, c.Y - pad, 2 * pad, 2 * pad}; };
        bounds = bounds.United(square(*m_tail));
        if (m_tailControl)
            bounds = bounds.United(square(*m_tailControl));
    }
    return bounds;
}

CounterShape::Fields CounterShape::CurrentFields() const
{
    return {m_center, m_number,   m_radius,           m_fillColor,     m_textColor,  Id(),   m_serial,
            m_glyph,  m_fill,     m_outlineThickness, m_isBold,        m_fontKind,   m_note, m_noteFontSize,
            m_tail,   m_tailHead, m_tailShown,        m_capsuleCorner, m_tailControl};
}

std::shared_ptr<const CounterShape> CounterShape::Make(const Fields& f)
{
    return std::make_shared<const CounterShape>(
        f.Center, f.Number, f.Radius, f.FillColor, f.TextColor, f.Id, f.Serial, f.Glyph, f.Fill, f.OutlineThickness,
        f.IsBold, f.FontKind, f.Note, f.NoteFontSize, f.Tail, f.TailHead, f.TailShown, f.CapsuleCorner, f.TailControl);
}

template<class T> std::shared_ptr<const CounterShape> CounterShape::WithField(T Fields::*field, T value) const
{
    Fields fields = CurrentFields();
    fields.*field = std::move(value);
    return Make(fields);
}

std::shared_ptr<const CounterShape> CounterShape::WithNumber(int number) const
{
    return WithField<int>(&Fields::Number, number);
}

std::shared_ptr<const CounterShape> CounterShape::WithSerial(CounterSerialKind serial) const
{
    return WithField<CounterSerialKind>(&Fields::Serial, serial);
}

std::shared_ptr<const CounterShape> CounterShape::WithRadius(float radius) const
{
    return WithField<float>(&Fields::Radius, radius);
}

std::shared_ptr<const CounterShape> CounterShape::WithNote(const QString& note) const
{
    return WithField<QString>(&Fields::Note, note);
}

std::shared_ptr<const CounterShape> CounterShape::WithCapsuleCorner(float capsuleCorner) const
{
    return WithField<float>(&Fields::CapsuleCorner, capsuleCorner);
}

std::shared_ptr<const CounterShape> CounterShape::WithTailHead(ArrowAnnotationStyle tailHead) const
{
    return WithField<ArrowAnnotationStyle>(&Fields::TailHead, tailHead);
}

std::shared_ptr<const CounterShape> CounterShape::WithTailShown(bool tailShown) const
{
    return WithField<bool>(&Fields::TailShown, tailShown);
}

std::shared_ptr<const CounterShape> CounterShape::WithTail(std::optional<FloatPoint> tail) const
{
    Fields f = CurrentFields();
    f.Tail = tail;
    return Make(f);
}

std::shared_ptr<const CounterShape> CounterShape::WithTail(std::optional<FloatPoint> tail,
                                                           std::optional<FloatPoint> tailControl) const
{
    Fields f = CurrentFields();
    f.Tail = tail;
    f.TailControl = tailControl;
    return Make(f);
}

std::shared_ptr<const CounterShape> CounterShape::WithTailControl(std::optional<FloatPoint> tailControl) const
{
    Fields f = CurrentFields();
    f.TailControl = tailControl;
    return Make(f);
}

std::shared_ptr<const CounterShape> CounterShape::WithStyle(CounterGlyphShape glyph, CounterFillMode fill) const
{
    Fields f = CurrentFields();
    f.Glyph = glyph;
    f.Fill = fill;
    f.TextColor = TextColorFor(fill, f.FillColor);
    return Make(f);
}

std::shared_ptr<const CounterShape> CounterShape::WithAnnotationColor(QRgb color) const
{
    Fields f = CurrentFields();
    f.FillColor = color;
    f.TextColor = TextColorFor(f.Fill, color);
    return Make(f);
}

std::shared_ptr<const CounterShape> CounterShape::Translated(float dx, float dy) const
{
    const FloatPoint d{dx, dy};
    Fields f = CurrentFields();
    f.Center = f.Center + d;
    if (f.Tail)
        f.Tail = *f.Tail + d;
    if (f.TailControl)
        f.TailControl = *f.TailControl + d;
    return Make(f);
}

} // namespace Ostrane::Core::Capture::Annotations
