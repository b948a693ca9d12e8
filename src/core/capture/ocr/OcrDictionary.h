#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::Core::Capture {

// The recognition model's character classes, one entry per class after the
// blank.
class OcrDictionary
{
public:
    // The non-empty lines of the UTF-8 file, untrimmed; a missing or empty
    // file falls back to ExtractDictFromInferenceYml.
    static QStringList LoadDictionary(const QString& path);
    // The character_dict list of the component's legacy model description,
    // or an empty list when there is none.
    static QStringList ExtractDictFromInferenceYml();
    // Entries of a model description's character_dict list.
    static QStringList ParseInferenceYml(const QString& text);
    static QString LegacyInferenceYmlPath();
};

} // namespace Ostrane::Core::Capture
