// The handlers the general and interaction pages' layout wires: folders,
// history, admin mode, restoring the defaults, the interaction tabs and the
// number boxes beside the sliders.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/LayoutProperties.h"
#include "controls/annotations/NotchedSlider.h"
#include "core/actions/ActionsStore.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/saved/FileManagerOpener.h"
#include "windows/settings/SettingsBasicTexts.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

using Core::AppSettings;

constexpr int MaxTypedNumber = 100;
const QString NoAdminModeText = QStringLiteral("当前桌面不支持管理员模式");

// Each number box and the slider it commits to.
QString SliderOf(const QString& box)
{
    if (box == u"TxtDwellMs")
        return QStringLiteral("NsdElementDwellMs");
    if (box == u"TxtDwellDeadband")
        return QStringLiteral("NsdElementDwellDeadband");
    if (box == u"TxtRecMicVol")
        return QStringLiteral("NsdRecMicVol");
    return {};
}

} // namespace

// ---- general page

void SettingsWindow::BrowseFolder(const QString& title, const QString& boxName)
{
    // Opened without a nested loop; the window may close while it is up.
    auto* dialog = new QFileDialog(this, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (QLineEdit* box = Box(boxName); box && QDir(box->text()).exists())
        dialog->setDirectory(box->text());
    // Qt's own dialog sends no urlSelected; both kinds send the local path.
    connect(dialog, &QFileDialog::fileSelected, this, [this, boxName](const QString& path) {
        if (path.isEmpty()) {
            ShowError(QStringLiteral("无法获取所选目录的本地路径。"));
            return;
        }
        if (QLineEdit* box = Box(boxName)) {
            box->setText(QDir::toNativeSeparators(path));
            AutoSaveSettings();
        }
    });
    dialog->open();
}

void SettingsWindow::OpenDirectory(const QString& path, bool create)
{
    try {
        if (create && !QDir(path).exists())
            QDir().mkpath(path);
        if (!QDir(path).exists()) {
            ShowError(QStringLiteral("目录不存在：") + path);
            return;
        }
        const bool opened =
            m_environment.OpenFolder ? m_environment.OpenFolder(path) : FileManagerOpener::OpenFolder(path);
        if (!opened)
            throw std::runtime_error(QStringLiteral("系统未能打开 %1").arg(path).toStdString());
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        Core::AppLogger::Warn(QStringLiteral("SettingsWindow.OpenDirectory 失败：") + message);
        ShowError(QStringLiteral("打开目录失败：") + message);
    }
}

void SettingsWindow::OnBrowseSaveDirectoryClick(QObject*)
{
    if (!m_loading)
        BrowseFolder(QStringLiteral("选择截图保存目录"), QStringLiteral("TxtSaveDirectory"));
}

void SettingsWindow::OnBrowseRecSaveDirClick(QObject*)
{
    if (!m_loading)
        BrowseFolder(QStringLiteral("选择视频保存目录"), QStringLiteral("TxtRecSaveDir"));
}

void SettingsWindow::OnOpenSaveDirectoryClick(QObject*)
{
    QLineEdit* box = Box(QStringLiteral("TxtSaveDirectory"));
    if (m_loading || !box)
        return;
    const QString folder = box->text().trimmed();
    if (folder.isEmpty()) {
        ShowError(QStringLiteral("保存目录为空。"));
        return;
    }
    OpenDirectory(folder, true);
}

void SettingsWindow::OnOpenRecSaveDirClick(QObject*)
{
    QLineEdit* box = Box(QStringLiteral("TxtRecSaveDir"));
    if (m_loading || !box)
        return;
    OpenDirectory(AppSettings::ResolveRecordSaveDir(box->text().trimmed()), true);
}

void SettingsWindow::OnHistoryOpenClick(QObject*)
{
    if (m_loading)
        return;
    try {
        CaptureHistoryWindow::ShowHistory();
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("SettingsWindow.OnHistoryOpenClick 异常"), error);
        ShowError(QStringLiteral("打开截图历史失败：") + QString::fromUtf8(error.what()));
    }
}

void SettingsWindow::OnHistoryClearClick(QObject* sender)
{
    if (m_loading)
        return;
    // Every capture goes on one click: asked first.
    const auto* usage = Control<QLabel>(QStringLiteral("TxtHistoryUsage"));
    ShowConfirmation(
        QStringLiteral("清空历史？"), usage ? usage->text() : QString(), QStringLiteral("清空历史"),
        [this] { (void)ClearHistoryAsync(); }, qobject_cast<QWidget*>(sender));
}

QCoro::Task<void> SettingsWindow::ClearHistoryAsync()
{
    const QPointer<SettingsWindow> self(this);
    // Deleting the files is the pool's work.
    QFuture<void> cleared = QtConcurrent::run([] { Core::CaptureHistoryStore::ClearAll(); });
    QString failure;
    try {
        co_await cleared;
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("SettingsWindow.OnHistoryClearClick 异常"), error);
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->m_closed)
        co_return;
    self->RefreshHistoryUsageUi();
    if (failure.isEmpty())
        self->ShowStatusCore(QStringLiteral("已清空截图历史。"), StatusInfo);
    else
        self->ShowError(QStringLiteral("清空截图历史失败：") + failure);
}

void SettingsWindow::RefreshHistoryUsageUi()
{
    auto* usage = Control<QLabel>(QStringLiteral("TxtHistoryUsage"));
    if (!usage)
        return;
    try {
        const AppSettings& settings = *m_settings;
        const int count = Core::CaptureHistoryStore::Count();
        usage->setText(SettingsBasicTexts::HistoryUsageLine(
            count, count > 0 ? Core::CaptureHistoryStore::TotalBytes() : 0,
            AppSettings::NormalizeCaptureHistoryMaxCount(settings.CaptureHistoryMaxCount),
            AppSettings::NormalizeCaptureHistoryMaxMegabytes(settings.CaptureHistoryMaxMegabytes)));
        if (QWidget* clear = Control(QStringLiteral("BtnHistoryClear")))
            clear->setEnabled(count > 0);
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("SettingsWindow.RefreshHistoryUsageUi 失败：") +
                              QString::fromUtf8(error.what()));
    }
}

// ---- admin mode

void SettingsWindow::WireBasicPageActions()
{
    for (const QString& name : {QStringLiteral("RadAdminModeOn"), QStringLiteral("RadAdminModeOff")}) {
        if (QAbstractButton* radio = Radio(name))
            connect(radio, &QAbstractButton::toggled, this, [this] { OnAdminModeToggleChanged(); });
    }
}

bool SettingsWindow::IsElevated() const
{
    return m_environment.IsElevated && m_environment.IsElevated();
}

void SettingsWindow::RefreshElevationUi()
{
    if (auto* hint = Control<QLabel>(QStringLiteral("TxtElevationHint")))
        hint->setText(SettingsBasicTexts::ElevationHint(IsElevated(), m_settings->RunAsAdmin));
}

void SettingsWindow::OnAdminModeToggleChanged()
{
    const QAbstractButton* on = Radio(QStringLiteral("RadAdminModeOn"));
    if (m_loading || m_adminToggleBusy || !on || on->isChecked() == m_settings->RunAsAdmin)
        return;
    (void)ToggleAdminModeAsync(on->isChecked());
}

QCoro::Task<void> SettingsWindow::ToggleAdminModeAsync(bool enable)
{
    const QPointer<SettingsWindow> self(this);
    m_adminToggleBusy = true;
    try {
        Services::AdminModeResult result{Services::AdminModeResult::Failed, {}, NoAdminModeText};
        if (m_environment.ToggleAdminMode) {
            QCoro::Task<Services::AdminModeResult> toggle =
                m_environment.ToggleAdminMode(enable, [self](const QString& text) {
                    if (self)
                        self->ShowBusy(text);
                });
            result = co_await std::move(toggle);
        }
        if (!self)
            co_return;
        switch (result.Outcome) {
        case Services::AdminModeResult::Restarting:
            m_settings->RunAsAdmin = enable;
            HideStatus();
            ShutdownFromSettings();
            break;
        case Services::AdminModeResult::Cancelled:
            RevertAdminModeSetting();
            ShowStatusCore(result.Message, StatusInfo);
            break;
        case Services::AdminModeResult::Failed:
            RevertAdminModeSetting();
            ShowError(QStringLiteral("切换管理员模式失败：") + result.Error.value_or(QStringLiteral("未知原因")));
            break;
        default:
            SyncAdminModeFromExternal();
            ShowStatusCore(result.Message, StatusInfo);
            break;
        }
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("SettingsWindow.ToggleAdminModeAsync 失败"), error);
        if (self) {
            self->ShowError(QStringLiteral("切换管理员模式失败：") + QString::fromUtf8(error.what()));
            self->RefreshElevationUi();
        }
    }
    if (self)
        self->m_adminToggleBusy = false;
}

void SettingsWindow::RevertAdminModeSetting()
{
    m_settings->RunAsAdmin = false;
    AutoSaveSettings();
    const bool loading = std::exchange(m_loading, true);
    if (QAbstractButton* off = Radio(QStringLiteral("RadAdminModeOff")))
        off->setChecked(true);
    m_loading = loading;
    RefreshElevationUi();
}

void SettingsWindow::ShutdownFromSettings()
{
    try {
        if (m_environment.Shutdown)
            m_environment.Shutdown();
        else
            QCoreApplication::exit(0);
    } catch (...) {
        // The program ends either way.
    }
}

// ---- restoring the defaults

void SettingsWindow::OnRestoreDefaultsClick(QObject* sender)
{
    if (m_loading)
        return;
    // Every setting and action goes on one click: asked first.
    ShowConfirmation(
        QStringLiteral("恢复默认设置？"), QStringLiteral("将各项设置恢复为初始状态。"), QStringLiteral("恢复默认设置"),
        [this] { RestoreDefaults(); }, qobject_cast<QWidget*>(sender));
}

void SettingsWindow::RestoreDefaults()
{
    try {
        auto defaults = std::make_shared<AppSettings>();
        defaults->RunOnStartup = m_settings->RunOnStartup;
        defaults->RunAsAdmin = m_settings->RunAsAdmin;
        if (!defaults->Save())
            throw std::runtime_error("settings.ini could not be written");
        const QList<Core::ActionDefinition> actions = Core::ActionsStore::CreateDefaults(defaults.get());
        if (!Core::ActionsStore::Save(actions, Core::ActionsStore::DefaultPath()))
            throw std::runtime_error("actions.ini could not be written");
        ReloadAllFromDisk(false, false);
        emit ActionsChanged();
        ShowStatusCore(QStringLiteral("已恢复默认设置，立即生效。"), StatusInfo);
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("SettingsWindow.OnRestoreDefaultsClick 失败"), error);
        ShowError(QStringLiteral("恢复默认设置失败：") + QString::fromUtf8(error.what()));
    }
}

// ---- interaction page

void SettingsWindow::OnInteractTabSelectionChanged(QObject*)
{
    const std::pair<const char16_t*, const char16_t*> tabs[] = {
        {u"RadInteractTabCapture", u"PnlInteractCapture"},
        {u"RadInteractTabSticker", u"PnlInteractSticker"},
        {u"RadInteractTabRecord", u"PnlInteractRecord"},
        {u"RadInteractTabMatting", u"PnlInteractMatting"},
    };
    // Only once all four panels exist.
    for (const auto& [tab, panel] : tabs) {
        if (!Radio(QString::fromUtf16(tab)) || !Control(QString::fromUtf16(panel)))
            return;
    }
    for (const auto& [tab, panel] : tabs)
        Controls::LayoutProperties::SetVisible(Control(QString::fromUtf16(panel)),
                                               Radio(QString::fromUtf16(tab))->isChecked());
}

void SettingsWindow::OnRadAutoDetectElementCheckedChanged(QObject* sender)
{
    const auto* element = qobject_cast<QAbstractButton*>(sender);
    if (QWidget* dwell = Control(QStringLiteral("PnlElementDwell")); element && dwell)
        Controls::LayoutProperties::SetVisible(dwell, element->isChecked());
}

void SettingsWindow::RefuseNonNumber(QObject* sender, TextInputEventArgs& args) const
{
    // Typing is held to 100 whatever the slider's range; a commit clamps.
    if (const auto* box = qobject_cast<QLineEdit*>(sender);
        box && !SettingsBasicTexts::FilterNumericInput(box->text(), args.Text, MaxTypedNumber))
        args.Handled = true;
}

void SettingsWindow::CommitOnEnter(QObject* sender, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    event->accept();
    CommitNumberBox(sender);
    // The focus loss that follows commits nothing more.
    m_committingByKey = true;
    if (auto* box = qobject_cast<QWidget*>(sender))
        box->clearFocus();
    m_committingByKey = false;
}

void SettingsWindow::CommitNumberBox(QObject* sender)
{
    auto* box = qobject_cast<QLineEdit*>(sender);
    if (m_loading || m_committingByKey || !box)
        return;
    auto* slider = Control<Controls::NotchedSlider>(SliderOf(box->objectName()));
    if (!slider)
        return;
    bool number = false;
    const double typed = QLocale().toDouble(box->text().trimmed(), &number);
    const double value = number && std::isfinite(typed) ? typed : slider->Value();
    const double clamped = std::clamp(static_cast<double>(std::lround(value)), slider->Minimum(), slider->Maximum());
    slider->SetValue(clamped);
    box->setText(QLocale().toString(static_cast<int>(std::lround(slider->Value()))));
    AutoSaveSettings();
}

} // namespace Ostrane::Windows
