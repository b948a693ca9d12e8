#include "core/ai/AiProviderEditor.h"

#include "core/ai/AiVisionService.h"

#include <QSet>

#include <algorithm>

namespace Ostrane::Core {

namespace {

bool Blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool SameModel(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A set that ignores case: kept as folded keys.
class ModelSet
{
public:
    void Insert(const QString& id) { m_keys.insert(id.toCaseFolded()); }
    bool Contains(const QString& id) const { return m_keys.contains(id.toCaseFolded()); }
    qsizetype Size() const { return m_keys.size(); }

private:
    QSet<QString> m_keys;
};

QStringList Distinct(const QStringList& ids)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    }
    return out;
}

QString Number(qint64 value)
{
    return QString::number(value);
}

} // namespace

const QStringList& AiProviderEditor::VisionKeywords()
{
    static const QStringList keywords{
        QStringLiteral("vision"),     QStringLiteral("vl"),         QStringLiteral("4o"),
        QStringLiteral("4.5"),        QStringLiteral("sonnet"),     QStringLiteral("opus"),
        QStringLiteral("gemini-1.5"), QStringLiteral("gemini-2"),   QStringLiteral("qvq"),
        QStringLiteral("glm-4v"),     QStringLiteral("pixtral"),    QStringLiteral("omni"),
        QStringLiteral("multimodal"), QStringLiteral("claude-3-5"), QStringLiteral("claude-3-7"),
        QStringLiteral("internvl"),   QStringLiteral("minicpm"),    QStringLiteral("deepseek-vl"),
    };
    return keywords;
}

bool AiProviderEditor::IsVisionModel(QStringView modelId)
{
    for (const QString& keyword : VisionKeywords()) {
        if (modelId.contains(keyword, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> AiProviderEditor::SwitchedBaseUrl(const QString& box, bool toMessagesProtocol)
{
    const AiDefaultBaseUrls defaults;
    const QString& from = toMessagesProtocol ? defaults.ChatCompletions : defaults.Messages;
    const QString& to = toMessagesProtocol ? defaults.Messages : defaults.ChatCompletions;
    if (Blank(box) || box == from)
        return to;
    return std::nullopt;
}

AiProviderEditor::AiProviderEditor(QObject* parent)
    : QObject(parent)
{}

void AiProviderEditor::Load(const AiApiConfig& config)
{
    m_defaultText = config.DefaultModel;
    QStringList candidates = config.CachedModels.isEmpty() ? config.CustomModels : config.CachedModels;
    const QString defaultModel = config.DefaultModel.trimmed();
    if (!defaultModel.isEmpty() && std::none_of(candidates.cbegin(), candidates.cend(), [&](const QString& candidate) {
            return SameModel(candidate, defaultModel);
        }))
        candidates.prepend(defaultModel);
    Populate(candidates, config.CustomModels, defaultModel);
}

void AiProviderEditor::Populate(const QStringList& candidates, const QStringList& checked, const QString& defaultModel)
{
    m_rows.clear();
    ModelSet keep;
    for (const QString& id : checked)
        keep.Insert(id);
    if (!Blank(defaultModel))
        keep.Insert(defaultModel);
    QStringList ids;
    for (const QString& candidate : candidates) {
        if (!Blank(candidate))
            ids << candidate;
    }
    for (const QString& id : Distinct(ids)) {
        const bool isDefault = !Blank(defaultModel) && SameModel(defaultModel, id);
        m_rows << Row{id, isDefault || keep.Contains(id), isDefault};
    }
    emit RowsReset();
    ApplyFilter();
}

void AiProviderEditor::SetFilter(const QString& text)
{
    m_filter = text;
    ApplyFilter();
}

void AiProviderEditor::ApplyFilter()
{
    const QString filter = m_filter.trimmed();
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (filter.isEmpty() || m_rows[i].ModelId.contains(filter, Qt::CaseInsensitive))
            m_visible << i;
    }
    emit VisibleChanged();
    emit StatsChanged();
}

qsizetype AiProviderEditor::CheckedCount() const
{
    return std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.IsChecked; });
}

QString AiProviderEditor::StatsText() const
{
    const qsizetype checked = CheckedCount();
    if (m_filter.trimmed().isEmpty())
        return QStringLiteral("已启用 ") + Number(checked) + QStringLiteral(" / ") + Number(m_rows.size()) +
               QStringLiteral(" 个模型（仅勾选的模型会展示在识图对话下拉框中）");
    const qsizetype visibleChecked =
        std::count_if(m_visible.cbegin(), m_visible.cend(), [this](int i) { return m_rows[i].IsChecked; });
    return QStringLiteral("当前筛选出 ") + Number(m_visible.size()) + QStringLiteral(" 个模型（其中已启用 ") +
           Number(visibleChecked) + QStringLiteral(" 个）| 全量已启用 ") + Number(checked) + QStringLiteral(" / ") +
           Number(m_rows.size()) + QStringLiteral(" 个");
}

void AiProviderEditor::SetRow(int index, bool checked, bool isDefault)
{
    Row& row = m_rows[index];
    if (row.IsChecked == checked && row.IsDefault == isDefault)
        return;
    const bool tick = row.IsChecked != checked;
    row.IsChecked = checked;
    row.IsDefault = isDefault;
    emit RowChanged(index);
    if (tick)
        emit StatsChanged();
}

void AiProviderEditor::SetChecked(int index, bool checked)
{
    if (index >= 0 && index < m_rows.size())
        SetRow(index, checked, m_rows[index].IsDefault);
}

void AiProviderEditor::SelectAllVisible()
{
    for (int i : std::as_const(m_visible))
        SetChecked(i, true);
}

void AiProviderEditor::ClearVisible()
{
    const QString defaultModel = m_defaultText.trimmed();
    for (int i : std::as_const(m_visible)) {
        if (!SameModel(m_rows[i].ModelId, defaultModel))
            SetChecked(i, false);
    }
}

QString AiProviderEditor::CheckVisionModels()
{
    const QString defaultModel = m_defaultText.trimmed();
    for (int i = 0; i < m_rows.size(); ++i)
        SetChecked(i, IsVisionModel(m_rows[i].ModelId) || SameModel(m_rows[i].ModelId, defaultModel));
    emit StatsChanged();
    return QStringLiteral("视觉推荐：已为您筛选勾选 ") + Number(CheckedCount()) +
           QStringLiteral(" 个识别到的视觉/多模态模型。");
}

void AiProviderEditor::MarkDefault(const QString& modelId, bool tickDefault)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const bool isDefault = !modelId.isEmpty() && SameModel(row.ModelId, modelId);
        // Becoming the default ticks a row; ceasing to be never unticks it.
        const bool tick = isDefault && (tickDefault || !row.IsDefault);
        SetRow(i, row.IsChecked || tick, isDefault);
    }
    emit StatsChanged();
}

void AiProviderEditor::TypeDefault(const QString& text)
{
    m_defaultText = text;
    MarkDefault(text.trimmed(), false);
}

void AiProviderEditor::SetAsDefault(const QString& modelId)
{
    if (Blank(modelId))
        return;
    m_defaultText = modelId;
    emit DefaultWritten(modelId);
    MarkDefault(modelId, true);
}

QString AiProviderEditor::ApplyResult(const AiConnectionTestResult& result, bool fetch)
{
    if (!result.IsSuccess)
        return FailureText(result.Message);
    const QString latency = Number(result.LatencyMs);
    if (result.Models.isEmpty())
        return fetch ? QStringLiteral("成功：") + result.Message + QStringLiteral("，但上游未返回任何模型")
                     : QStringLiteral("成功：连接成功（耗时 ") + latency + QStringLiteral("ms），地址与密钥可用");

    QStringList ids;
    for (const AiModelItem& model : result.Models) {
        if (!Blank(model.Id))
            ids << model.Id;
    }
    const QStringList fetched = Distinct(ids);
    ModelSet keep;
    for (const Row& row : std::as_const(m_rows)) {
        if (row.IsChecked)
            keep.Insert(row.ModelId);
    }
    const QString defaultModel = m_defaultText.trimmed();
    if (!defaultModel.isEmpty())
        keep.Insert(defaultModel);
    // No real choice made yet: pre-check for the user.
    const bool smart = keep.Size() <= 1;

    m_rows.clear();
    for (const QString& id : fetched) {
        const bool isDefault = !defaultModel.isEmpty() && SameModel(id, defaultModel);
        const bool checked =
            smart ? IsVisionModel(id) || fetched.size() <= 8 || isDefault : keep.Contains(id) || isDefault;
        m_rows << Row{id, checked, isDefault};
    }
    if (defaultModel.isEmpty() && !m_rows.isEmpty()) {
        const auto first = std::find_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.IsChecked; });
        Row& chosen = first != m_rows.end() ? *first : m_rows.front();
        chosen.IsChecked = true;
        chosen.IsDefault = true;
        m_defaultText = chosen.ModelId;
        emit DefaultWritten(chosen.ModelId);
    }
    emit RowsReset();
    ApplyFilter();

    const QString count = Number(fetched.size());
    if (!fetch)
        return QStringLiteral("成功：连接成功（耗时 ") + latency + QStringLiteral("ms），地址与密钥可用，共 ") + count +
               QStringLiteral(" 个模型");
    if (smart && fetched.size() > 8)
        return QStringLiteral("成功：") + result.Message + QStringLiteral("（共拉取 ") + count +
               QStringLiteral(" 个模型，已智能为您预勾选 ") + Number(CheckedCount()) +
               QStringLiteral(" 个视觉模型，可按需勾选或过滤）");
    return QStringLiteral("成功：") + result.Message + QStringLiteral("（共拉取 ") + count +
           QStringLiteral(" 个模型，已载入勾选列表）");
}

QString AiProviderEditor::FailureText(const QString& message)
{
    return QStringLiteral("失败：") + message;
}

QString AiProviderEditor::ExceptionText(const QString& message)
{
    return QStringLiteral("失败：发生异常: ") + message;
}

void AiProviderEditor::Save(const AiProviderForm& form, AiApiConfig& config) const
{
    const QString defaultModel = m_defaultText.trimmed();
    QStringList checked;
    QStringList all;
    for (const Row& row : m_rows) {
        all << row.ModelId;
        if (row.IsChecked)
            checked << row.ModelId;
    }
    QStringList enabled = Distinct(checked);
    if (!defaultModel.isEmpty() &&
        std::none_of(enabled.cbegin(), enabled.cend(), [&](const QString& id) { return SameModel(id, defaultModel); }))
        enabled.prepend(defaultModel);
    const QString name = form.Name.trimmed();
    config.Name = name.isEmpty() ? QStringLiteral("API 服务商") : name;
    config.IsEnabled = form.IsEnabled;
    config.Protocol = form.UsesMessagesProtocol ? QStringLiteral("Anthropic") : QStringLiteral("OpenAI");
    config.BaseUrl = form.BaseUrl.trimmed();
    config.ApiKey = form.ApiKey.trimmed();
    config.DefaultModel = defaultModel;
    config.CustomModels = enabled;
    QStringList cached = Distinct(all);
    config.CachedModels = cached.isEmpty() && !enabled.isEmpty() ? enabled : cached;
}

} // namespace Ostrane::Core
