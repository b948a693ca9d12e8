#pragma once

#include "core/deps/DepSnapshot.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <optional>

class QAbstractButton;
class QLabel;
class QObject;
class QWidget;

namespace Ostrane::Windows {

class SettingsWindow;

// The components page of the settings window: one row per downloadable
// component with its pill, progress and buttons, the store line, the
// folder and the offline import. The window owns it; UI thread only.
class SettingsDepsPage
{
public:
    // The nine controls of one component's row.
    struct Controls
    {
        QWidget* Pill = nullptr;
        QLabel* PillText = nullptr;
        QAbstractButton* Action = nullptr;
        QAbstractButton* Uninstall = nullptr;
        QWidget* DownloadPanel = nullptr;
        QWidget* Track = nullptr;
        QWidget* Fill = nullptr;
        QLabel* Detail = nullptr;
        QLabel* Error = nullptr;
        bool Complete() const;
    };

    explicit SettingsDepsPage(SettingsWindow& window);
    ~SettingsDepsPage();

    void NavigateToDeps();
    void EnsureDepsLoaded();
    QCoro::Task<void> FetchDepsManifestAsync();
    // Any thread.
    void OnDependencyChanged(const QString& id);
    void OnDependencyProgress(const QString& id);
    void PostDepRefresh(const QString& id, bool store);
    void RefreshDepsUi();
    void PaintDepRow(const QString& id);
    // The row drawn from a snapshot and the package size (0: unknown).
    void PaintDepRow(const QString& id, const Core::DepSnapshot& snapshot, qint64 packageBytes);
    void ApplyTrackFill(const QString& id);
    // Stores the fraction, then fills.
    void ApplyTrackFill(const QString& id, double fraction);
    void RefreshDepsStore();
    Controls DepControls(const QString& id) const;
    void OnDepActionClick(QObject* sender);
    void OnDepUninstallClick(QObject* sender);
    QCoro::Task<void> DoUninstallDep();
    void OnOpenDepsDirClick();
    QCoro::Task<void> OnImportDepPackageClick();
    // The window's close.
    void Unload();

    bool DepsLoaded() const { return depsLoaded; }
    double FillFraction(const QString& id) const { return depFillFractions.value(id); }

    static QString EtaWords(qint64 seconds);
    static QString FailPillWords(const QString& error);
    // Megabytes with one decimal in the current culture, " MB" after.
    static QString FormatMb(qint64 bytes);
    static QString DepDisplayName(const QString& id);
    static QString DetailLine(const Core::DepSnapshot& snapshot);

private:
    QString IdOfButton(const QObject* sender, const QString& prefix) const;

    SettingsWindow& m_window;
    bool depsLoaded = false;
    QHash<QString, double> depFillFractions;
    std::optional<QString> pendingUninstallId;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace Ostrane::Windows
