#include "windows/ai/AiModelMenuRows.h"

#include <algorithm>

namespace Ostrane::Windows {

using Core::AiModelDropDownItem;
using Core::AiModelDropDownItemKind;

namespace {

AiModelDropDownItem ModelRow(const QString& configId, const QString& configName, const QString& model)
{
    AiModelDropDownItem row;
    row.ConfigId = configId;
    row.ConfigName = configName;
    row.ModelId = model;
    row.DisplayText = model;
    return row;
}

bool SameModel(const AiModelDropDownItem& row, const QString& model)
{
    return row.IsModel() && row.ModelId.compare(model, Qt::CaseInsensitive) == 0;
}

} // namespace

const QStringList& AiModelMenuRows::BuiltInModels()
{
    static const QStringList models{
        QStringLiteral("gpt-4o"),
        QStringLiteral("gpt-4o-mini"),
        QStringLiteral("chatgpt-4o-latest"),
        QStringLiteral("claude-3-5-sonnet-20241022"),
        QStringLiteral("claude-3-5-haiku-20241022"),
        QStringLiteral("gemini-2.0-flash"),
        QStringLiteral("gemini-1.5-pro"),
        QStringLiteral("deepseek-chat"),
        QStringLiteral("qwen-vl-max"),
    };
    return models;
}

QStringList AiModelMenuRows::ModelsOf(const Core::AiApiConfig& config)
{
    QStringList models;
    const QString defaultModel = config.DefaultModel.trimmed();
    if (!defaultModel.isEmpty())
        models << defaultModel;
    for (const QString& custom : config.CustomModels) {
        const QString model = custom.trimmed();
        if (!model.isEmpty() && !models.contains(model, Qt::CaseInsensitive))
            models << model;
    }
    return models;
}

QList<AiModelDropDownItem> AiModelMenuRows::Build(const QList<Core::AiApiConfig>& configs, const QString& wanted,
                                                  const QString& activeConfigId)
{
    QList<AiModelDropDownItem> rows;
    for (const Core::AiApiConfig& config : configs) {
        if (!config.IsEnabled)
            continue;
        const QStringList models = ModelsOf(config);
        if (models.isEmpty())
            continue;
        if (!rows.isEmpty()) {
            AiModelDropDownItem separator;
            separator.Kind = AiModelDropDownItemKind::Separator;
            rows << separator;
        }
        rows << AiModelDropDownItem::CreateHeader(config.Name.trimmed().isEmpty() ? UnnamedProvider : config.Name,
                                                  config.Id);
        for (const QString& model : models)
            rows << ModelRow(config.Id, config.Name, model);
    }
    if (std::none_of(rows.cbegin(), rows.cend(), [](const AiModelDropDownItem& row) { return row.IsModel(); })) {
        rows.clear();
        rows << AiModelDropDownItem::CreateHeader(BuiltInGroupName, BuiltInConfigId);
        for (const QString& model : BuiltInModels())
            rows << ModelRow(BuiltInConfigId, BuiltInGroupName, model);
    }

    const QString model = wanted.trimmed();
    if (!model.isEmpty() && std::none_of(rows.cbegin(), rows.cend(),
                                         [&](const AiModelDropDownItem& row) { return SameModel(row, model); })) {
        const auto header =
            std::find_if(rows.cbegin(), rows.cend(), [](const AiModelDropDownItem& row) { return row.IsHeader(); });
        const qsizetype at = header == rows.cend() ? 0 : header - rows.cbegin() + 1;
        rows.insert(at, ModelRow(activeConfigId, CustomGroupName, model));
    }
    return rows;
}

int AiModelMenuRows::IndexToSelect(const QList<AiModelDropDownItem>& rows, const QString& wanted)
{
    const QString model = wanted.trimmed();
    int first = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (!model.isEmpty() && SameModel(rows.at(i), model))
            return i;
        if (first < 0 && rows.at(i).IsModel())
            first = i;
    }
    return first;
}

} // namespace Ostrane::Windows
