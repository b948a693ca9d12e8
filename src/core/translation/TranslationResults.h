#pragma once

#include <QByteArray>
#include <QString>

namespace Ostrane::Core {

struct TextTranslationResult
{
    bool Success = false;
    QString TranslatedText;
    QString ErrorCode;
    // The message for the user; may be empty.
    QString ErrorMessage;
};

struct ImageTranslationResult
{
    bool Success = false;
    // The translated picture, encoded.
    QByteArray ImageBytes;
    QString UserMessage;
};

} // namespace Ostrane::Core
