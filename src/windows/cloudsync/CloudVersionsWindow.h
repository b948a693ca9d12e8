#pragma once

#include "core/cloudsync/CloudRevision.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncHistory.h"
#include "core/cloudsync/CloudSyncReport.h"
#include "windows/cloudsync/CloudVersionLine.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace Ostrane::Core::CloudSync {
class CloudAutoSyncService;
}

namespace Ostrane::Controls {
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The configuration history of the current sync target: this device's
// configuration and every cloud version, how each differs from the local one
// section by section, and the choice of the one to keep, which the automatic
// sync service applies and publishes. Opened with open() and awaited;
// refuses to close while a choice is being applied. UI thread.
class CloudVersionsWindow : public QDialog
{
    Q_OBJECT

public:
    using SaveSettings = std::function<void()>;

    // One line of the table; no revision: the local configuration.
    struct VersionRow
    {
        std::optional<Core::CloudSync::CloudRevision> Revision;
        Core::CloudSync::CloudSnapshot Snapshot;
        bool Head = false;
    };

    CloudVersionsWindow(Core::CloudSync::CloudAutoSyncService* service, SaveSettings saveSettings,
                        QWidget* owner = nullptr);
    ~CloudVersionsWindow() override;

    // Opens it owned by owner and completes when it has closed.
    static QCoro::Task<void> ShowAsync(Core::CloudSync::CloudAutoSyncService* service, SaveSettings saveSettings,
                                       QWidget* owner);

    // "基准" four times for the local line; else the settings count
    // ("一致", "n 项不同") and "一致" or "内容不同" for the other three.
    static std::array<QString, 4> DiffCells(const Core::CloudSync::CloudSnapshot& local,
                                            const Core::CloudSync::CloudSnapshot& line, bool localLine);
    // "旧版手动备份" without publication time, else local "yyyy-MM-dd HH:mm:ss".
    static QString TimeText(const Core::CloudSync::CloudRevision& revision);

    bool IsLoading() const { return m_loading; }
    bool IsApplying() const { return m_applying; }
    bool HasAnchor() const { return m_anchor.has_value(); }

    QWidget* LayoutRoot = nullptr;
    Controls::StyledButton* BtnClose = nullptr;
    Controls::TextBlock* TxtStatus = nullptr;
    Controls::TextBlock* TxtMode = nullptr;
    QWidget* PnlRefresh = nullptr;
    Controls::StyledButton* BtnRefresh = nullptr;
    QWidget* HdrVersions = nullptr;
    QListWidget* LstVersions = nullptr;
    Controls::TextBlock* TxtNote = nullptr;
    Controls::TextBlock* TxtSelectionHint = nullptr;
    Controls::TextBlock* TxtConfirm = nullptr;
    QWidget* PnlUseVersion = nullptr;
    Controls::StyledButton* BtnUseVersion = nullptr;
    QWidget* PnlConfirm = nullptr;
    QWidget* PnlCancel = nullptr;
    Controls::StyledButton* BtnCancel = nullptr;
    QWidget* PnlConfirmAction = nullptr;
    Controls::StyledButton* BtnConfirm = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    // A snapshot's settings, value by key, viewing its text.
    using SettingsLines = QHash<QStringView, QStringView>;
    // The local snapshot and its settings, shared by the lines of a table.
    struct LocalSide
    {
        explicit LocalSide(Core::CloudSync::CloudSnapshot snapshot)
            : Snapshot(std::move(snapshot))
            , Lines(LinesOf(Snapshot))
        {}
        // Lines views Snapshot's text, so neither changes.
        const Core::CloudSync::CloudSnapshot Snapshot;
        const SettingsLines Lines;
    };
    static SettingsLines LinesOf(const Core::CloudSync::CloudSnapshot& snapshot);
    // The same with the local lines taken once for all lines of the table.
    static std::array<QString, 4> DiffCells(const SettingsLines& localLines,
                                            const Core::CloudSync::CloudSnapshot& local,
                                            const Core::CloudSync::CloudSnapshot& line, bool localLine);
    void BuildLayout();
    QWidget* BuildTitleBar();
    static CloudVersionLine LineOf(const VersionRow& row, bool last, const LocalSide& local);
    QCoro::Task<void> RefreshAsync();
    QCoro::Task<void> ConfirmAsync();
    void RenderVersions();
    void RenderStatus();
    void UpdateAction();
    void ShowChoicePanels(bool confirming);
    void OnVersionSelected();
    void OnUseVersionClick();
    void OnCancelChoiceClick();
    void OnReportChanged();
    void CopyVersionId(const QString& id);
    void KeepPlacement();
    void FitListHeight();
    bool LocalDiffers() const;
    bool Usable(const VersionRow& row) const;

    QPointer<Core::CloudSync::CloudAutoSyncService> m_service;
    SaveSettings m_saveSettings;
    std::stop_source m_windowLifetime;
    std::shared_ptr<std::stop_source> m_currentRefresh;
    std::optional<Core::CloudSync::CloudSyncHistory> m_history;
    Core::CloudSync::CloudSyncReport m_report{Core::CloudSync::CloudSyncState::Disabled,
                                              QStringLiteral("自动同步已关闭。"), std::nullopt, std::nullopt,
                                              QString()};
    std::optional<VersionRow> m_selected;
    QList<VersionRow> m_rows;
    std::optional<QString> m_loadError;
    std::optional<QString> m_resultMessage;
    bool m_loading = false;
    bool m_applying = false;
    bool m_placing = false;
    bool m_closed = false;
    bool m_opened = false;
    std::optional<QPoint> m_anchor;
    // Exposed once: from then on a move not made here is the user's.
    bool m_onScreen = false;
};

} // namespace Ostrane::Windows
