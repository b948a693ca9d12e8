#pragma once

#include "base/util/JsonTree.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Ostrane::Core {

// Reads the replies of key-based translation services. Every fault throws
// std::runtime_error with a description for the user's message.
class KeyedServiceJson
{
public:
    KeyedServiceJson() = delete;

    // The body as one JSON object.
    static JsonTree ParseObject(const QString& body);
    // A string member; null when absent or JSON null.
    static QString OptionalString(const JsonTree& object, QStringView name);
    // An error code as text: a number as its 32-bit decimal, a string as it
    // is, JSON null as "UNKNOWN".
    static QString CodeText(const JsonTree& value, QStringView name);
    // Standard padded Base64.
    static QByteArray DecodeBase64(const QString& text);

    // Where a service's picture reply keeps its parts, and how it names them
    // in its messages.
    struct PictureReplyShape
    {
        TranslationProvider Provider;
        QStringView ErrorCode;
        QStringView ErrorDetail;
        QStringView DetectedLanguage;
        QStringView Picture;
        QStringView Regions;
        QString MissingPicture;
        QString NoRegions;
        ImageTranslationFailure (*MapFailure)(const QString& code);
    };
    // A picture reply as a result; a reply that does not read is an Unknown failure.
    static ImageTranslationResult ParsePictureReply(const QString& body, qint64 elapsedMs,
                                                    const PictureReplyShape& shape);
};

} // namespace Ostrane::Core
