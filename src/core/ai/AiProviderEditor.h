#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiConnectionTestResult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core {

// What the provider dialog's boxes hold when the user saves.
struct AiProviderForm
{
    QString Name;
    bool IsEnabled = true;
    bool UsesMessagesProtocol = false;
    QString BaseUrl;
    QString ApiKey;
};

// The rules behind the provider dialog, free of widgets: the model check
// list (its rows, filter, counts, bulk ticks and default model), the merge
// of a fetched model list, the base address swap on a protocol switch and
// what a save writes. The dialog shows the rows and forwards the user's
// edits; every text it shows comes from here. Identifiers compare
// ordinally; "equal" and "contains" ignore case, duplicates are removed
// exactly, keeping the first. UI thread only.
class AiProviderEditor : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        QString ModelId;
        bool IsChecked = false;
        bool IsDefault = false;
    };

    // The texts that mark a model identifier as vision-capable.
    static const QStringList& VisionKeywords();
    static bool IsVisionModel(QStringView modelId);
    // The address the base box takes on a switch of the protocol, or none
    // when the box keeps what the user typed: only a blank box or the other
    // protocol's exact default address is swapped.
    static std::optional<QString> SwitchedBaseUrl(const QString& box, bool toMessagesProtocol);

    explicit AiProviderEditor(QObject* parent = nullptr);

    // The rows of a configuration: its cached models, else its enabled ones,
    // an unlisted default model put first. The default box starts as its
    // DefaultModel.
    void Load(const AiApiConfig& config);
    void Populate(const QStringList& candidates, const QStringList& checked, const QString& defaultModel);

    const QList<Row>& Rows() const { return m_rows; }
    // Indices into Rows of the rows that pass the filter, in order.
    const QList<int>& Visible() const { return m_visible; }
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& text);
    // The list has rows but none passes the filter.
    bool ShowsEmptyText() const { return m_visible.isEmpty() && !m_rows.isEmpty(); }
    QString StatsText() const;
    qsizetype CheckedCount() const;

    void SetChecked(int index, bool checked);
    void SelectAllVisible();
    // Leaves the default model's row checked.
    void ClearVisible();
    // Checks exactly the vision-capable rows and the default; the status text.
    QString CheckVisionModels();

    // The default box as typed (untrimmed).
    QString DefaultText() const { return m_defaultText; }
    // The user typed into the default box.
    void TypeDefault(const QString& text);
    // A row's "设为默认"; a blank identifier does nothing.
    void SetAsDefault(const QString& modelId);

    // Takes a finished test or fetch: rebuilds the rows from the models it
    // returned and gives the status text.
    QString ApplyResult(const AiConnectionTestResult& result, bool fetch);
    static QString FailureText(const QString& message);
    static QString ExceptionText(const QString& message);

    // Writes the form and the list into config.
    void Save(const AiProviderForm& form, AiApiConfig& config) const;

signals:
    // The rows were rebuilt.
    void RowsReset();
    // A row's check mark or default mark changed.
    void RowChanged(int index);
    void VisibleChanged();
    void StatsChanged();
    // The list wrote the default box itself (set as default, a fetch).
    void DefaultWritten(const QString& modelId);

private:
    void SetRow(int index, bool checked, bool isDefault);
    // tickDefault: the default's row is ticked even when it already was the default.
    void MarkDefault(const QString& modelId, bool tickDefault);
    void ApplyFilter();

    QList<Row> m_rows;
    QList<int> m_visible;
    QString m_filter;
    QString m_defaultText;
};

} // namespace Ostrane::Core
