// StickerArchiveStore: the JSON form of one archive, its shapes and text
// layers. Numbers are read from their lexemes, so 1.0 is no integer and a
// 64-bit close time stays exact.

#include "services/sticker/StickerArchiveStore.h"

#include "base/logging/AppLogger.h"
#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"

#include "core/capture/annotations/StrokeShape.h"
#include <QColor>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <typeinfo>

namespace Ostrane::Services {

using Core::AppLogger;
using Core::JsonTree;
using Core::OrderedJsonWriter;
using namespace Core::Capture::Annotations;

namespace {

// What a text layer's archive field reads as when it is missing.
struct TextReadDefaults
{
    static constexpr double FontSize = 18;
    static constexpr double FillOpacity = 1;
    static constexpr QRgb Color = 0xFF000000;
    static constexpr QRgb FillColor = 0x80808080;
    static constexpr QRgb StrokeColor = 0xFFFFFFFF;
};

// The last millisecond of 9999-12-31 UTC: no archive date lies beyond it.
constexpr qint64 MaxClosedAtMs = 253402300799999LL;

// ---- writing

void Num(OrderedJsonWriter& w, const char16_t* key, double value, double fallback)
{
    if (!std::isfinite(value)) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 非有限数值按默认值存档 ") + QString::fromUtf16(key));
        value = fallback;
    }
    w.Name(key).Double(value);
}

void Single(OrderedJsonWriter& w, const char16_t* key, float value, float fallback)
{
    if (!std::isfinite(value)) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 非有限数值按默认值存档 ") + QString::fromUtf16(key));
        value = fallback;
    }
    w.Name(key).Float(value);
}

void WriteGuid(OrderedJsonWriter& w, const QUuid& id)
{
    w.Name(u"id").String(id.toString(QUuid::WithoutBraces));
}

void WritePoint(OrderedJsonWriter& w, const char16_t* key, FloatPoint p)
{
    w.Name(key).BeginObject();
    Single(w, u"x", p.X, 0);
    Single(w, u"y", p.Y, 0);
    w.EndObject();
}

void WriteRectValue(OrderedJsonWriter& w, const FloatRect& r)
{
    w.BeginObject();
    Single(w, u"x", r.X, 0);
    Single(w, u"y", r.Y, 0);
    Single(w, u"w", r.Width, 0);
    Single(w, u"h", r.Height, 0);
    w.EndObject();
}

void WriteRect(OrderedJsonWriter& w, const char16_t* key, const FloatRect& r)
{
    w.Name(key);
    WriteRectValue(w, r);
}

QString ColorText(QRgb argb)
{
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

void WriteGdiColor(OrderedJsonWriter& w, const char16_t* key, QRgb color)
{
    w.Name(key).String(ColorText(color));
}

void WriteAvaColor(OrderedJsonWriter& w, const char16_t* key, QRgb color)
{
    w.Name(key).String(ColorText(color));
}

template<typename Enum> void WriteEnum(OrderedJsonWriter& w, const char16_t* key, Enum value)
{
    w.Name(key).String(MemberName(value));
}

void WriteShape(OrderedJsonWriter& w, const AnnotationShape& shape)
{
    const auto begin = [&](const char16_t* kind) {
        w.BeginObject();
        w.Name(u"kind").String(QString::fromUtf16(kind));
        WriteGuid(w, shape.Id());
    };
    if (const auto* erasure = dynamic_cast<const ErasureShape*>(&shape)) {
        begin(u"erasure");
        const auto ids = [&](const char16_t* key, const QList<QUuid>& list) {
            w.Name(key).BeginArray();
            for (const QUuid& id : list)
                w.String(id.toString(QUuid::WithoutBraces));
            w.EndArray();
        };
        ids(u"targetShapes", erasure->TargetShapeIds());
        ids(u"targetTexts", erasure->TargetTextIds());
        w.Name(u"marks").BeginArray();
        for (const ErasureMark& mark : erasure->Marks()) {
            w.BeginObject();
            WriteRect(w, u"bounds", mark.Bounds);
            w.Name(u"circle").Bool(mark.IsCircle);
            w.EndObject();
        }
        w.EndArray();
    } else if (const auto* rect = dynamic_cast<const RectangleShape*>(&shape)) {
        begin(u"rect");
        WriteRect(w, u"rect", rect->Rect());
        WriteGdiColor(w, u"strokeColor", rect->Color());
        Single(w, u"strokeThickness", rect->Thickness(), 3);
        WriteEnum(w, u"shapeKind", rect->ShapeKind());
        WriteEnum(w, u"lineStyle", rect->LineStyle());
        Single(w, u"cornerRadius", rect->CornerRadius(), 0);
        Single(w, u"fillOpacity", rect->FillOpacity(), 0);
    } else if (const auto* arrow = dynamic_cast<const ArrowShape*>(&shape)) {
        begin(u"arrow");
        WritePoint(w, u"start", arrow->Start());
        WritePoint(w, u"end", arrow->End());
        WritePoint(w, u"control", arrow->Control());
        WriteGdiColor(w, u"color", arrow->Color());
        Single(w, u"thickness", arrow->Thickness(), 3);
        Single(w, u"scale", arrow->Scale(), 1);
        WriteEnum(w, u"style", arrow->Style());
    } else if (const auto* stroke = dynamic_cast<const StrokeShape*>(&shape)) {
        begin(u"stroke");
        WriteGdiColor(w, u"color", stroke->Color());
        Single(w, u"thickness", stroke->Thickness(), 3);
        WriteEnum(w, u"lineStyle", stroke->LineStyle());
        const BrushProfile& profile = stroke->Profile();
        w.Name(u"profile").BeginObject();
        Single(w, u"opacity", profile.Opacity, 1);
        Single(w, u"taperStrength", profile.TaperStrength, 0);
        Single(w, u"smoothing", profile.Smoothing, 0);
        Single(w, u"minWidthRatio", profile.MinWidthRatio, 1);
        w.EndObject();
        w.Name(u"samples").BeginArray();
        for (const StrokePoint& point : stroke->Points()) {
            w.BeginArray();
            w.Float(std::isfinite(point.X) ? point.X : 0.0f);
            w.Float(std::isfinite(point.Y) ? point.Y : 0.0f);
            w.Double(std::isfinite(point.T) ? point.T : 0.0);
            w.EndArray();
        }
        w.EndArray();
    } else if (const auto* counter = dynamic_cast<const CounterShape*>(&shape)) {
        begin(u"counter");
        WritePoint(w, u"center", counter->Center());
        w.Name(u"number").Int(counter->Number());
        Single(w, u"radius", counter->Radius(), 16);
        WriteGdiColor(w, u"fillColor", counter->FillColor());
        WriteGdiColor(w, u"textColor", counter->TextColor());
        WriteEnum(w, u"serial", counter->Serial());
        WriteEnum(w, u"glyph", counter->Glyph());
        WriteEnum(w, u"fill", counter->Fill());
        WriteEnum(w, u"tailHead", counter->TailHead());
        Single(w, u"capsuleCorner", counter->CapsuleCorner(), 100);
        w.Name(u"note").String(counter->Note());
        if (counter->Tail())
            WritePoint(w, u"tail", *counter->Tail());
        if (!counter->TailShown())
            w.Name(u"tailShown").Bool(false);
        if (counter->TailControl())
            WritePoint(w, u"tailControl", *counter->TailControl());
    } else if (const auto* spotlight = dynamic_cast<const SpotlightShape*>(&shape)) {
        begin(u"spotlight");
        WriteRect(w, u"rect", spotlight->Rect());
        Single(w, u"darkness", spotlight->Darkness(), 0.5f);
        WriteEnum(w, u"shapeKind", spotlight->ShapeKind());
        WriteGdiColor(w, u"strokeColor", spotlight->StrokeColor());
        Single(w, u"strokeThickness", spotlight->StrokeThickness(), 3);
        Single(w, u"cornerRadius", spotlight->CornerRadius(), 0);
    } else if (const auto* blur = dynamic_cast<const BlurShape*>(&shape)) {
        begin(u"blur");
        WriteRect(w, u"rect", blur->Rect());
        WriteEnum(w, u"mode", blur->Mode());
        w.Name(u"uiLevel").Int(blur->UiLevel());
    } else {
        AppLogger::Warn(QStringLiteral("StickerArchive: 未登记的标注类型，跳过存档。") +
                        QString::fromLatin1(typeid(shape).name()));
        return;
    }
    w.EndObject();
}

void WriteText(OrderedJsonWriter& w, const TextLayerSnapshot& layer)
{
    w.BeginObject();
    WriteGuid(w, layer.Id);
    w.Name(u"text").String(layer.Text);
    Num(w, u"left", layer.Left, 0);
    Num(w, u"top", layer.Top, 0);
    Num(w, u"maxWidth", layer.MaxWidth, 0);
    Num(w, u"fontSize", layer.FontSize, TextReadDefaults::FontSize);
    w.Name(u"isBold").Bool(layer.IsBold);
    w.Name(u"isItalic").Bool(layer.IsItalic);
    w.Name(u"hasStroke").Bool(layer.HasStroke);
    w.Name(u"hasBackground").Bool(layer.HasBackground);
    w.Name(u"fontFamily").String(layer.FontFamily);
    WriteAvaColor(w, u"color", layer.Color);
    WriteAvaColor(w, u"fillColor", layer.FillColor);
    WriteAvaColor(w, u"strokeColor", layer.StrokeColor);
    Num(w, u"strokeThickness", layer.StrokeThickness, 0);
    Num(w, u"fillOpacity", layer.FillOpacity, TextReadDefaults::FillOpacity);
    Num(w, u"fillCornerRadius", layer.FillCornerRadius, 0);
    Num(w, u"fillPadding", layer.FillPadding, 0);
    Num(w, u"rotationAngle", layer.RotationAngle, 0);
    Num(w, u"measuredWidth", layer.MeasuredWidth, 0);
    Num(w, u"measuredHeight", layer.MeasuredHeight, 0);
    Num(w, u"lineHeight", layer.LineHeight, 0);
    w.EndObject();
}

// ---- reading

QString GetString(const JsonTree& e, QStringView key, const QString& fallback)
{
    const JsonTree* v = e.Member(key);
    return v && v->IsString() ? v->Text() : fallback;
}

int GetInt(const JsonTree& e, QStringView key, int fallback)
{
    const JsonTree* v = e.Member(key);
    const std::optional<qint64> n = v ? v->Int64() : std::nullopt;
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return fallback;
    return int(*n);
}

double GetDouble(const JsonTree& e, QStringView key, double fallback)
{
    const JsonTree* v = e.Member(key);
    return v ? v->Double().value_or(fallback) : fallback;
}

// A number a float cannot hold counts as missing.
float GetFloat(const JsonTree& e, QStringView key, float fallback)
{
    const double value = GetDouble(e, key, fallback);
    return std::abs(value) <= double(std::numeric_limits<float>::max()) ? float(value) : fallback;
}

bool GetBool(const JsonTree& e, QStringView key, bool fallback)
{
    const JsonTree* v = e.Member(key);
    return v && v->IsBool() ? v->BoolValue() : fallback;
}

std::optional<QString> ColorString(const JsonTree& e, QStringView key)
{
    const JsonTree* v = e.Member(key);
    if (!v || !v->IsString() || v->Text().size() != 9 || !v->Text().startsWith(u'#'))
        return std::nullopt;
    return v->Text();
}

QRgb ReadGdiColor(const JsonTree& e, QStringView key, QRgb fallback)
{
    const std::optional<QString> text = ColorString(e, key);
    if (!text)
        return fallback;
    bool ok = false;
    const uint value = QStringView(*text).mid(1).toUInt(&ok, 16);
    return ok && !text->contains(u'+') && !text->contains(u'-') ? QRgb(value) : fallback;
}

QRgb ReadAvaColor(const JsonTree& e, QStringView key, QRgb fallback)
{
    const std::optional<QString> text = ColorString(e, key);
    if (!text)
        return fallback;
    const QColor color = QColor::fromString(*text);
    return color.isValid() ? color.rgba() : fallback;
}

template<typename Enum> Enum EnumOr(const JsonTree& e, QStringView key, Enum fallback)
{
    const JsonTree* v = e.Member(key);
    if (!v || !v->IsString())
        return fallback;
    if (const std::optional<Enum> named = ParseMember<Enum>(v->Text()))
        return *named;
    bool ok = false;
    const int number = v->Text().toInt(&ok);
    if (!ok)
        return fallback;
    const Enum candidate = static_cast<Enum>(number);
    return ParseMember<Enum>(MemberName(candidate)) ? candidate : fallback;
}

FloatRect RectOf(const JsonTree* v)
{
    if (!v || !v->IsObject())
        return {};
    return {GetFloat(*v, u"x", 0), GetFloat(*v, u"y", 0), GetFloat(*v, u"w", 0), GetFloat(*v, u"h", 0)};
}

FloatRect ReadRect(const JsonTree& e, QStringView key)
{
    return RectOf(e.Member(key));
}

std::optional<FloatPoint> PointOf(const JsonTree* v)
{
    if (!v || !v->IsObject())
        return std::nullopt;
    return FloatPoint(GetFloat(*v, u"x", 0), GetFloat(*v, u"y", 0));
}

FloatPoint ReadPoint(const JsonTree& e, QStringView key)
{
    return PointOf(e.Member(key)).value_or(FloatPoint());
}

QUuid TryParseGuid(const QString& text)
{
    QString candidate = text.trimmed();
    if (candidate.size() == 38 && candidate.startsWith(u'(') && candidate.endsWith(u')'))
        candidate = u'{' + candidate.mid(1, 36) + u'}';
    if (candidate.size() == 32)
        candidate = candidate.left(8) + u'-' + candidate.mid(8, 4) + u'-' + candidate.mid(12, 4) + u'-' +
                    candidate.mid(16, 4) + u'-' + candidate.mid(20);
    return QUuid::fromString(candidate);
}

QUuid ReadGuid(const JsonTree& e)
{
    const JsonTree* v = e.Member(u"id");
    return v && v->IsString() ? TryParseGuid(v->Text()) : QUuid();
}

QList<QUuid> Ids(const JsonTree& e, QStringView key)
{
    QList<QUuid> ids;
    const JsonTree* v = e.Member(key);
    if (!v || !v->IsArray())
        return ids;
    for (const JsonTree& element : v->Elements()) {
        if (!element.IsString())
            continue;
        const QUuid id = TryParseGuid(element.Text());
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

double SampleValue(const JsonTree& element)
{
    if (!element.IsNumber())
        return 0;
    const std::optional<double> value = element.Double();
    if (!value)
        throw std::out_of_range("笔迹采样点超出数值范围");
    return *value;
}

float SampleCoordinate(const JsonTree& element)
{
    const double value = SampleValue(element);
    return std::abs(value) <= double(std::numeric_limits<float>::max()) ? float(value) : 0.0f;
}

AnnotationShapePtr ReadShape(const JsonTree& e)
{
    if (!e.IsObject())
        return nullptr;
    const QString kind = GetString(e, u"kind", QString());
    const QUuid id = ReadGuid(e); // the null id gives a fresh one
    if (kind == u"rect")
        return std::make_shared<const RectangleShape>(
            ReadRect(e, u"rect"), ReadGdiColor(e, u"strokeColor", 0xFF000000), GetFloat(e, u"strokeThickness", 3),
            EnumOr(e, u"shapeKind", ShapeAnnotationKind::Rectangle),
            EnumOr(e, u"lineStyle", AnnotationLineStyle::Solid), GetFloat(e, u"cornerRadius", 0),
            GetFloat(e, u"fillOpacity", 0), id);
    if (kind == u"blur")
        return std::make_shared<const BlurShape>(ReadRect(e, u"rect"), EnumOr(e, u"mode", BlurMode::Blur),
                                                 GetInt(e, u"uiLevel", 5), id);
    if (kind == u"arrow")
        return std::make_shared<const ArrowShape>(
            ReadPoint(e, u"start"), ReadPoint(e, u"end"), ReadPoint(e, u"control"),
            ReadGdiColor(e, u"color", 0xFFFF0000), std::max(1.0f, GetFloat(e, u"thickness", 3)),
            std::clamp(GetFloat(e, u"scale", 1), ArrowShape::MinScale, ArrowShape::MaxScale),
            EnumOr(e, u"style", ArrowAnnotationStyle::Designed), id);
    if (kind == u"stroke") {
        BrushProfile profile{1, 0, 0, 1};
        if (const JsonTree* p = e.Member(u"profile"); p && p->IsObject()) {
            profile.Opacity = std::clamp(GetFloat(*p, u"opacity", 1), 0.0f, 1.0f);
            profile.TaperStrength = std::clamp(GetFloat(*p, u"taperStrength", 0), 0.0f, 1.0f);
            profile.Smoothing = std::clamp(GetFloat(*p, u"smoothing", 0), 0.0f, 1.0f);
            profile.MinWidthRatio = std::clamp(GetFloat(*p, u"minWidthRatio", 1), 0.05f, 1.0f);
        }
        QList<StrokePoint> points;
        if (const JsonTree* samples = e.Member(u"samples"); samples && samples->IsArray()) {
            for (const JsonTree& sample : samples->Elements()) {
                if (!sample.IsArray())
                    continue;
                const QList<JsonTree>& v = sample.Elements();
                StrokePoint point;
                point.X = v.size() > 0 ? SampleCoordinate(v.at(0)) : 0.0f;
                point.Y = v.size() > 1 ? SampleCoordinate(v.at(1)) : 0.0f;
                point.T = v.size() > 2 ? SampleValue(v.last()) : 0.0;
                points.append(point);
            }
        }
        return std::make_shared<const StrokeShape>(points, ReadGdiColor(e, u"color", 0xFFFF0000),
                                                   GetFloat(e, u"thickness", 3), profile,
                                                   EnumOr(e, u"lineStyle", AnnotationLineStyle::Solid), id);
    }
    if (kind == u"counter") {
        const std::optional<FloatPoint> tail = PointOf(e.Member(u"tail"));
        const std::optional<FloatPoint> control = tail ? PointOf(e.Member(u"tailControl")) : std::nullopt;
        return std::make_shared<const CounterShape>(
            ReadPoint(e, u"center"), GetInt(e, u"number", 1), GetFloat(e, u"radius", 16),
            ReadGdiColor(e, u"fillColor", 0xFFFF0000), ReadGdiColor(e, u"textColor", 0xFFFFFFFF), id,
            EnumOr(e, u"serial", CounterSerialKind::Number), EnumOr(e, u"glyph", CounterGlyphShape::Circle),
            EnumOr(e, u"fill", CounterFillMode::Solid), 2.0f, true, 0, GetString(e, u"note", QString()), 0.0f, tail,
            EnumOr(e, u"tailHead", ArrowAnnotationStyle::Sharp), GetBool(e, u"tailShown", true),
            GetFloat(e, u"capsuleCorner", 100), control);
    }
    if (kind == u"erasure") {
        QList<ErasureMark> marks;
        if (const JsonTree* list = e.Member(u"marks"); list && list->IsArray()) {
            for (const JsonTree& mark : list->Elements()) {
                if (mark.IsObject())
                    marks.append(ErasureMark{ReadRect(mark, u"bounds"), GetBool(mark, u"circle", false)});
            }
        }
        return std::make_shared<const ErasureShape>(Ids(e, u"targetShapes"), Ids(e, u"targetTexts"), marks, id);
    }
    if (kind == u"spotlight")
        return std::make_shared<const SpotlightShape>(
            ReadRect(e, u"rect"), GetFloat(e, u"darkness", 0.5f),
            EnumOr(e, u"shapeKind", SpotlightShapeKind::Rectangle),
            ReadGdiColor(e, u"strokeColor", SpotlightShape::DefaultStrokeColor), GetFloat(e, u"strokeThickness", 3),
            GetFloat(e, u"cornerRadius", 0), id);
    AppLogger::Warn(QStringLiteral("StickerArchive: 存档里有未登记的图元类型，跳过。kind=") + kind);
    return nullptr;
}

std::optional<TextLayerSnapshot> ReadText(const JsonTree& e)
{
    if (!e.IsObject())
        return std::nullopt;
    TextLayerSnapshot t;
    if (const QUuid id = ReadGuid(e); !id.isNull())
        t.Id = id;
    t.Text = GetString(e, u"text", QString());
    t.Left = GetDouble(e, u"left", 0);
    t.Top = GetDouble(e, u"top", 0);
    t.MaxWidth = GetDouble(e, u"maxWidth", 0);
    t.FontSize = GetDouble(e, u"fontSize", TextReadDefaults::FontSize);
    t.IsBold = GetBool(e, u"isBold", false);
    t.IsItalic = GetBool(e, u"isItalic", false);
    t.HasStroke = GetBool(e, u"hasStroke", false);
    t.HasBackground = GetBool(e, u"hasBackground", false);
    t.FontFamily = GetString(e, u"fontFamily", t.FontFamily);
    t.Color = ReadAvaColor(e, u"color", TextReadDefaults::Color);
    t.FillColor = ReadAvaColor(e, u"fillColor", TextReadDefaults::FillColor);
    t.StrokeColor = ReadAvaColor(e, u"strokeColor", TextReadDefaults::StrokeColor);
    t.StrokeThickness = GetDouble(e, u"strokeThickness", 0);
    t.FillOpacity = GetDouble(e, u"fillOpacity", TextReadDefaults::FillOpacity);
    t.FillCornerRadius = GetDouble(e, u"fillCornerRadius", 0);
    t.FillPadding = GetDouble(e, u"fillPadding", 0);
    t.RotationAngle = GetDouble(e, u"rotationAngle", 0);
    t.MeasuredWidth = GetDouble(e, u"measuredWidth", 0);
    t.MeasuredHeight = GetDouble(e, u"measuredHeight", 0);
    t.LineHeight = GetDouble(e, u"lineHeight", 0);
    return t;
}

} // namespace

void StickerArchiveStore::WriteArchive(OrderedJsonWriter& w, const StickerArchive& a)
{
    const StickerArchive::StateFields& s = a.State;
    w.BeginObject();
    w.Name(u"v").Int(1);
    w.Name(u"id").String(a.HistoryId);
    w.Name(u"kind").String(a.Kind);
    if (a.Text && !a.Text->isEmpty())
        w.Name(u"text").String(*a.Text);
    w.Name(u"closedAt").Int(a.ClosedAt.isValid() ? a.ClosedAt.toMSecsSinceEpoch() : 0);
    w.Name(u"state").BeginObject();
    w.Name(u"x").Int(s.X);
    w.Name(u"y").Int(s.Y);
    w.Name(u"w").Int(s.W);
    w.Name(u"h").Int(s.H);
    Num(w, u"scale", s.Scale, 1);
    w.Name(u"locked").Bool(s.Locked);
    w.Name(u"penetrate").Bool(s.Penetrate);
    w.Name(u"shadow").Bool(s.Shadow);
    w.Name(u"shadowManual").Bool(s.ShadowManual);
    if (s.CaptureShadowIntent)
        w.Name(u"captureShadowIntent").Bool(*s.CaptureShadowIntent);
    w.Name(u"thumbnail").Bool(s.Thumbnail);
    Num(w, u"thumbVpX", s.ThumbVpX, 0);
    Num(w, u"thumbVpY", s.ThumbVpY, 0);
    w.EndObject();
    w.Name(u"card").BeginObject();
    Num(w, u"contentRadiusPx", a.Card.ContentRadiusPx, 0);
    Num(w, u"strokeWidthPx", a.Card.StrokeWidthPx, 0);
    w.Name(u"bakedShadow").Bool(a.Card.BakedShadow);
    w.EndObject();
    w.Name(u"shapes").BeginArray();
    for (const AnnotationShapePtr& shape : a.Shapes) {
        if (shape)
            WriteShape(w, *shape);
    }
    w.EndArray();
    w.Name(u"texts").BeginArray();
    for (const TextLayerSnapshot& layer : a.Texts)
        WriteText(w, layer);
    w.EndArray();
    w.EndObject();
}

QByteArray StickerArchiveStore::Serialize(const StickerArchive& archive)
{
    OrderedJsonWriter::Options options;
    options.UnicodeEscaped = QStringLiteral("\"&'+<>`\b\f\n\r\t");
    OrderedJsonWriter writer(options);
    WriteArchive(writer, archive);
    return writer.ToUtf8();
}

std::optional<StickerArchive> StickerArchiveStore::ReadArchive(const JsonTree& e, const QString& fallbackId)
{
    if (!e.IsObject())
        return std::nullopt;
    const JsonTree* version = e.Member(u"v");
    if (!version || version->Int64() != 1) {
        AppLogger::Warn(QStringLiteral("StickerArchive: 存档版本不认识，跳过。id=") + fallbackId);
        return std::nullopt;
    }
    StickerArchive a;
    a.HistoryId = GetString(e, u"id", fallbackId);
    if (a.HistoryId.isEmpty())
        a.HistoryId = fallbackId;
    a.Kind = GetString(e, u"kind", a.Kind);
    if (const JsonTree* text = e.Member(u"text"); text && text->IsString())
        a.Text = text->Text();
    if (const JsonTree* closed = e.Member(u"closedAt")) {
        if (const std::optional<qint64> ms = closed->Int64(); ms && *ms > 0) {
            if (*ms > MaxClosedAtMs)
                throw std::out_of_range("closedAt 超出日期范围");
            a.ClosedAt = QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
        }
    }
    if (const JsonTree* state = e.Member(u"state"); state && state->IsObject()) {
        StickerArchive::StateFields& s = a.State;
        s.X = GetInt(*state, u"x", 0);
        s.Y = GetInt(*state, u"y", 0);
        s.W = GetInt(*state, u"w", 0);
        s.H = GetInt(*state, u"h", 0);
        s.Scale = GetDouble(*state, u"scale", 1);
        s.Locked = GetBool(*state, u"locked", false);
        s.Penetrate = GetBool(*state, u"penetrate", false);
        s.Shadow = GetBool(*state, u"shadow", true);
        s.ShadowManual = GetBool(*state, u"shadowManual", false);
        if (const JsonTree* intent = state->Member(u"captureShadowIntent"); intent && intent->IsBool())
            s.CaptureShadowIntent = intent->BoolValue();
        s.Thumbnail = GetBool(*state, u"thumbnail", false);
        s.ThumbVpX = GetDouble(*state, u"thumbVpX", 0);
        s.ThumbVpY = GetDouble(*state, u"thumbVpY", 0);
    }
    if (const JsonTree* card = e.Member(u"card"); card && card->IsObject()) {
        a.Card.ContentRadiusPx = GetDouble(*card, u"contentRadiusPx", 0);
        a.Card.StrokeWidthPx = GetDouble(*card, u"strokeWidthPx", 0);
        a.Card.BakedShadow = GetBool(*card, u"bakedShadow", false);
    }
    if (const JsonTree* shapes = e.Member(u"shapes"); shapes && shapes->IsArray()) {
        for (const JsonTree& element : shapes->Elements()) {
            if (AnnotationShapePtr shape = ReadShape(element))
                a.Shapes.append(std::move(shape));
        }
    }
    if (const JsonTree* texts = e.Member(u"texts"); texts && texts->IsArray()) {
        for (const JsonTree& element : texts->Elements()) {
            if (std::optional<TextLayerSnapshot> layer = ReadText(element))
                a.Texts.append(std::move(*layer));
        }
    }
    return a;
}

} // namespace Ostrane::Services
