#include "core/history/OcrBoxFile.h"

#include "base/util/OrderedJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Ostrane::Core {

QByteArray OcrBoxFile::Serialize(const QList<Capture::OcrLineRegion>& lines)
{
    OrderedJsonWriter json;
    json.BeginObject().Name(u"v").Int(1).Name(u"lines").BeginArray();
    for (const Capture::OcrLineRegion& line : lines) {
        json.BeginObject().Name(u"t");
        if (line.Text.isNull())
            json.Null();
        else
            json.String(line.Text);
        json.Name(u"x").Float(static_cast<float>(line.Bounds.x()));
        json.Name(u"y").Float(static_cast<float>(line.Bounds.y()));
        json.Name(u"w").Float(static_cast<float>(line.Bounds.width()));
        json.Name(u"h").Float(static_cast<float>(line.Bounds.height()));
        json.EndObject();
    }
    json.EndArray().EndObject();
    return json.ToUtf8();
}

std::optional<QList<Capture::OcrLineRegion>> OcrBoxFile::Deserialize(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue linesValue = document.object().value(QStringLiteral("lines"));
    if (!linesValue.isArray() || linesValue.toArray().isEmpty())
        return std::nullopt;
    QList<Capture::OcrLineRegion> lines;
    int index = 0;
    for (const QJsonValue& value : linesValue.toArray()) {
        const QJsonObject object = value.toObject();
        Capture::OcrLineRegion line;
        const QJsonValue text = object.value(QStringLiteral("t"));
        line.Text = text.isString() ? text.toString() : QString();
        const auto number = [&object](const char16_t* name) {
            return static_cast<float>(object.value(QString::fromUtf16(name)).toDouble());
        };
        line.Bounds = QRectF(number(u"x"), number(u"y"), number(u"w"), number(u"h"));
        line.Index = index++;
        line.Confidence = 1.0f;
        lines.append(line);
    }
    return lines;
}

} // namespace Ostrane::Core
