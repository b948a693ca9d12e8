#include "core/translation/providers/KeyedServiceJson.h"
#include "core/translation/TranslationLanguage.h"

#include <limits>
#include <stdexcept>

namespace Ostrane::Core {

namespace {

[[noreturn]] void Fault(const QString& description)
{
    throw std::runtime_error(description.toStdString());
}

} // namespace

JsonTree KeyedServiceJson::ParseObject(const QString& body)
{
    JsonTree tree = JsonTree::Parse(body.toUtf8());
    if (!tree.IsObject())
        Fault(QStringLiteral("响应不是 JSON 对象"));
    return tree;
}

QString KeyedServiceJson::OptionalString(const JsonTree& object, QStringView name)
{
    const JsonTree* member = object.Member(name);
    if (!member || member->IsNull())
        return {};
    if (!member->IsString())
        Fault(QStringLiteral("成员 \"%1\" 不是字符串").arg(name));
    // A present empty string stays distinguishable from an absent one.
    return member->Text().isNull() ? QStringLiteral("") : member->Text();
}

QString KeyedServiceJson::CodeText(const JsonTree& value, QStringView name)
{
    switch (value.Kind()) {
    case JsonTree::Type::Null:
        return QStringLiteral("UNKNOWN");
    case JsonTree::Type::String:
        return value.Text();
    case JsonTree::Type::Number: {
        const std::optional<qint64> number = value.Int64();
        if (number && *number >= std::numeric_limits<qint32>::min() && *number <= std::numeric_limits<qint32>::max())
            return QString::number(*number);
        Fault(QStringLiteral("成员 \"%1\" 不是 32 位整数: %2").arg(name, value.Text()));
    }
    default:
        Fault(QStringLiteral("成员 \"%1\" 既不是数字也不是字符串").arg(name));
    }
}

QByteArray KeyedServiceJson::DecodeBase64(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        Fault(QStringLiteral("图片数据不是有效的 Base64"));
    return *decoded;
}

ImageTranslationResult KeyedServiceJson::ParsePictureReply(const QString& body, qint64 elapsedMs,
                                                           const PictureReplyShape& shape)
{
    try {
        const JsonTree root = ParseObject(body);
        if (const JsonTree* errorCode = root.Member(shape.ErrorCode)) {
            const QString code = CodeText(*errorCode, shape.ErrorCode);
            if (code != u"0") {
                const QString detail = OptionalString(root, shape.ErrorDetail);
                return ImageTranslationResult::Fail(
                    shape.MapFailure(code), QStringLiteral("[") + code + QStringLiteral("] ") + detail, elapsedMs);
            }
        }
        QString detected = OptionalString(root, shape.DetectedLanguage);
        if (!detected.isEmpty())
            detected = TranslationLanguage::ToInternalCode(detected, shape.Provider);
        const JsonTree* picture = root.Member(shape.Picture);
        if (picture && picture->IsString() && !picture->Text().isEmpty())
            return ImageTranslationResult::Ok(DecodeBase64(picture->Text()), detected, elapsedMs, 0);
        const JsonTree* regions = root.Member(shape.Regions);
        if (regions && regions->IsArray() && !regions->Elements().isEmpty())
            return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, shape.MissingPicture, elapsedMs);
        return ImageTranslationResult::Fail(ImageTranslationFailure::NoText, shape.NoRegions, elapsedMs);
    } catch (const std::exception& fault) {
        return ImageTranslationResult::Fail(ImageTranslationFailure::Unknown,
                                            QStringLiteral("解析图片翻译响应失败: ") + QString::fromUtf8(fault.what()),
                                            elapsedMs);
    }
}

} // namespace Ostrane::Core
