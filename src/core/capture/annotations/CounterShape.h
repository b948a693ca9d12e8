#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/FloatPoint.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// A numbered marker with an optional note to its right and an optional tail
// that points at something.
class CounterShape final : public AnnotationShape
{
public:
    static constexpr float MinRadius = 8.0f;
    static constexpr float MaxOutlineThickness = 12.0f;
    static constexpr QRgb White = 0xFFFFFFFF;

    CounterShape(FloatPoint center, int number, float radius, QRgb fillColor, QRgb textColor, const QUuid& id,
                 CounterSerialKind serial = CounterSerialKind::Number,
                 CounterGlyphShape glyph = CounterGlyphShape::Circle, CounterFillMode fill = CounterFillMode::Solid,
                 float outlineThickness = 2.0f, bool isBold = true, int fontKind = 0, QString note = {},
                 float noteFontSize = 0.0f, std::optional<FloatPoint> tail = std::nullopt,
                 ArrowAnnotationStyle tailHead = ArrowAnnotationStyle::Sharp, bool tailShown = true,
                 float capsuleCorner = 100.0f, std::optional<FloatPoint> tailControl = std::nullopt);

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Counter; }
    FloatRect Bounds() const override { return m_bounds; }
    AnnotationShapePtr Clone() const override;
    std::shared_ptr<const CounterShape> Copy() const;

    FloatPoint Center() const { return m_center; }
    int Number() const { return m_number; }
    float Radius() const { return m_radius; }
    QRgb FillColor() const { return m_fillColor; }
    QRgb TextColor() const { return m_textColor; }
    CounterSerialKind Serial() const { return m_serial; }
    CounterGlyphShape Glyph() const { return m_glyph; }
    CounterFillMode Fill() const { return m_fill; }
    float OutlineThickness() const { return m_outlineThickness; }
    bool IsBold() const { return m_isBold; }
    int FontKind() const { return m_fontKind; }
    const QString& Note() const { return m_note; }
    float NoteFontSize() const { return m_noteFontSize; } // 0: automatic
    const std::optional<FloatPoint>& Tail() const { return m_tail; }
    ArrowAnnotationStyle TailHead() const { return m_tailHead; }
    bool TailShown() const { return m_tailShown; }
    float CapsuleCorner() const { return m_capsuleCorner; }
    const std::optional<FloatPoint>& TailControl() const { return m_tailControl; }

    const QString& Label() const { return m_label; }
    // An estimate of the note box for bounds and hit tests; empty without a note.
    FloatRect NoteRect() const;

    // White on a solid glyph, the annotation colour on the picture.
    static QRgb TextColorFor(CounterFillMode fill, QRgb fillColor);

    std::shared_ptr<const CounterShape> WithNumber(int number) const;
    std::shared_ptr<const CounterShape> WithSerial(CounterSerialKind serial) const;
    std::shared_ptr<const CounterShape> WithRadius(float radius) const;
    std::shared_ptr<const CounterShape> WithNote(const QString& note) const;
    std::shared_ptr<const CounterShape> WithCapsuleCorner(float capsuleCorner) const;
    std::shared_ptr<const CounterShape> WithTailHead(ArrowAnnotationStyle tailHead) const;
    std::shared_ptr<const CounterShape> WithTailShown(bool tailShown) const;
    // Keeps TailShown and the control point.
    std::shared_ptr<const CounterShape> WithTail(std::optional<FloatPoint> tail) const;
    std::shared_ptr<const CounterShape> WithTail(std::optional<FloatPoint> tail,
                                                 std::optional<FloatPoint> tailControl) const;
    std::shared_ptr<const CounterShape> WithTailControl(std::optional<FloatPoint> tailControl) const;
    std::shared_ptr<const CounterShape> WithStyle(CounterGlyphShape glyph, CounterFillMode fill) const;
    std::shared_ptr<const CounterShape> WithAnnotationColor(QRgb color) const;
    std::shared_ptr<const CounterShape> Translated(float dx, float dy) const;

private:
    struct Fields;
    Fields CurrentFields() const;
    static std::shared_ptr<const CounterShape> Make(const Fields& fields);
    // A copy with one field changed, built through the constructor's clamps.
    template<class T> std::shared_ptr<const CounterShape> WithField(T Fields::*field, T value) const;
    FloatRect ComputeBounds() const;

    FloatPoint m_center;
    int m_number;
    float m_radius;
    QRgb m_fillColor;
    QRgb m_textColor;
    CounterSerialKind m_serial;
    CounterGlyphShape m_glyph;
    CounterFillMode m_fill;
    float m_outlineThickness;
    bool m_isBold;
    int m_fontKind;
    QString m_note;
    float m_noteFontSize;
    std::optional<FloatPoint> m_tail;
    ArrowAnnotationStyle m_tailHead;
    bool m_tailShown;
    float m_capsuleCorner;
    std::optional<FloatPoint> m_tailControl;
    QString m_label;
    FloatRect m_bounds;
};

} // namespace Ostrane::Core::Capture::Annotations
