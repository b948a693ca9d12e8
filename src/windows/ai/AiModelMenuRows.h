#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiModelDropDownItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Windows {

// The rows of an AI model menu, the same in every window that offers one:
// one group per enabled provider with models, else the built-in group, and
// the wanted model under the first header when no row lists it.
class AiModelMenuRows
{
public:
    AiModelMenuRows() = delete;

    static inline const QString BuiltInConfigId = QStringLiteral("builtin");
    static inline const QString BuiltInGroupName = QStringLiteral("预设模型");
    static inline const QString CustomGroupName = QStringLiteral("自定义模型");
    static inline const QString UnnamedProvider = QStringLiteral("API 服务商");

    static const QStringList& BuiltInModels();
    // A provider's models: DefaultModel, then CustomModels, trimmed, blank
    // and repeated ones (ignoring case) left out.
    static QStringList ModelsOf(const Core::AiApiConfig& config);
    // Disabled providers are skipped; wanted is trimmed first; an unlisted
    // wanted model belongs to activeConfigId.
    static QList<Core::AiModelDropDownItem> Build(const QList<Core::AiApiConfig>& configs, const QString& wanted,
                                                  const QString& activeConfigId);
    // The first model row of wanted (ignoring case), else the first model
    // row; -1 without one.
    static int IndexToSelect(const QList<Core::AiModelDropDownItem>& rows, const QString& wanted);
};

} // namespace Ostrane::Windows
