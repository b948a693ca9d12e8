#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Ostrane::Core {
class AiProviderEditor;
}

namespace Ostrane::Windows {

// One row of the provider dialog's model check list as its row controls
// bind it: reads and writes the row of the editor's list and tells of each
// change by PropertyChanged ("IsChecked", "IsDefault"), then, after a change
// of the check mark, calls CheckedChangedCallback. UI thread only.
class AiSelectableModelItem : public QObject
{
    Q_OBJECT

public:
    AiSelectableModelItem(Core::AiProviderEditor& editor, int index, QObject* parent = nullptr);

    QString ModelId() const { return m_modelId; }
    QString DisplayName() const { return m_modelId; }
    bool IsChecked() const { return m_checked; }
    // An equal value does nothing.
    void SetIsChecked(bool checked);
    bool IsDefault() const { return m_default; }

    std::function<void()> CheckedChangedCallback;

signals:
    void PropertyChanged(const QString& name);

private:
    void OnRowChanged(int index);

    QPointer<Core::AiProviderEditor> m_editor;
    int m_index;
    QString m_modelId;
    bool m_checked = false;
    bool m_default = false;
};

} // namespace Ostrane::Windows
