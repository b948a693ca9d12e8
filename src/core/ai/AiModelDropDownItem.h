#pragma once

#include <QString>

namespace Ostrane::Core {

enum class AiModelDropDownItemKind
{
    Header = 0,
    Model = 1,
    Separator = 2,
};

// One row of the AI model menus.
struct AiModelDropDownItem
{
    // The provider's id; "builtin" for the built-in model list.
    QString ConfigId = QStringLiteral("");
    // The group of the row.
    QString ConfigName = QStringLiteral("");
    // What a request carries when this row is picked.
    QString ModelId = QStringLiteral("");
    QString DisplayText = QStringLiteral("");
    AiModelDropDownItemKind Kind = AiModelDropDownItemKind::Model;

    // A group title row of that provider.
    static AiModelDropDownItem CreateHeader(const QString& text, const QString& configId);

    bool IsHeader() const { return Kind == AiModelDropDownItemKind::Header; }
    bool IsModel() const { return Kind == AiModelDropDownItemKind::Model; }
    bool IsSeparator() const { return Kind == AiModelDropDownItemKind::Separator; }

    // "-- title --", "---" or the model's text.
    QString ToString() const;
};

} // namespace Ostrane::Core
