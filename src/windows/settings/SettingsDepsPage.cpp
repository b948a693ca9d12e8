#include "windows/settings/SettingsDepsPage.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "core/deps/DepManifest.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyManager.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/capture/CaptureSession.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;
using Core::DependencyManager;
using Core::DepState;

QString Stem(const QString& id)
{
    if (id == u"ocr")
        return QStringLiteral("Ocr");
    if (id == u"matting")
        return QStringLiteral("Matting");
    return QStringLiteral("Ffmpeg");
}

qint64 PackageBytes(const QString& id)
{
    const std::shared_ptr<const Core::DepManifest> manifest = DependencyManager::CurrentManifest();
    const Core::DepPackageDef* package = manifest ? manifest->Find(id) : nullptr;
    return package ? package->Size : 0;
}

// Runs a component job to its end; its outcome arrives through the manager's events.
QCoro::Task<void> RunDependencyJob(QCoro::Task<bool> job, QString id)
{
    try {
        co_await std::move(job);
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("组件任务失败：") + id, error);
    }
}

} // namespace

bool SettingsDepsPage::Controls::Complete() const
{
    return Pill && PillText && Action && Uninstall && DownloadPanel && Track && Fill && Detail && Error;
}

SettingsDepsPage::SettingsDepsPage(SettingsWindow& window)
    : m_window(window)
{}

SettingsDepsPage::~SettingsDepsPage()
{
    Unload();
}

// ---- words

QString SettingsDepsPage::EtaWords(qint64 seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" 秒");
    return QString::number((seconds + 59) / 60) + QStringLiteral(" 分");
}

QString SettingsDepsPage::FailPillWords(const QString& error)
{
    if (error.contains(u"空间"))
        return QStringLiteral("空间不足");
    if (error.contains(u"校验"))
        return QStringLiteral("校验不通过");
    for (const QString& word :
         {QStringLiteral("网络"), QStringLiteral("连接"), QStringLiteral("HTTP"), QStringLiteral("中断")})
        if (error.contains(word))
            return QStringLiteral("网络异常");
    return QStringLiteral("下载失败");
}

QString SettingsDepsPage::FormatMb(qint64 bytes)
{
    // One decimal, halves away from zero, no grouping.
    const double tenths = std::round(double(bytes) / 1048576.0 * 10.0);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(tenths / 10.0, 'f', 1) + QStringLiteral(" MB");
}

QString SettingsDepsPage::DepDisplayName(const QString& id)
{
    if (id == u"ocr")
        return QStringLiteral("OCR 识别引擎");
    if (id == u"matting")
        return QStringLiteral("抠图模型");
    return QStringLiteral("FFmpeg 录屏引擎");
}

QString SettingsDepsPage::DetailLine(const Core::DepSnapshot& snapshot)
{
    QString line = FormatMb(snapshot.DoneBytes) + QStringLiteral(" / ") +
                   (snapshot.TotalBytes > 0 ? FormatMb(snapshot.TotalBytes) : QStringLiteral("未知"));
    if (snapshot.BytesPerSecond > 1)
        line += QStringLiteral(" · ") + FormatMb(qint64(snapshot.BytesPerSecond)) + QStringLiteral("/s");
    if (const qint64 eta = snapshot.EtaSeconds(); eta >= 2)
        line += QStringLiteral(" · 剩 ") + EtaWords(eta);
    return line;
}

// ---- loading and events

void SettingsDepsPage::NavigateToDeps()
{
    m_window.NavigateToPage(SettingsPage::Deps);
    m_window.m_showsDownloadList = true;
    const QPointer<SettingsWindow> window(&m_window);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [window] {
        if (!window || window->m_closed)
            return;
        if (QWidget* card = window->Control(QStringLiteral("CardDeps"))) {
            window->m_mainScroll->ensureWidgetVisible(card);
            window->FlashHighlightTarget(card);
        }
    });
}

void SettingsDepsPage::EnsureDepsLoaded()
{
    if (!depsLoaded) {
        depsLoaded = true;
        Core::DependencyEvents* events = DependencyManager::Events();
        m_subscriptions << QObject::connect(
            events, &Core::DependencyEvents::Changed, &m_window, [this](const QString& id) { OnDependencyChanged(id); },
            Qt::DirectConnection);
        m_subscriptions << QObject::connect(
            events, &Core::DependencyEvents::ProgressTick, &m_window,
            [this](const QString& id) { OnDependencyProgress(id); }, Qt::DirectConnection);
        for (const QString& id : SettingsWindow::DependencyIds()) {
            if (auto* track =
                    m_window.Control<Ostrane::Controls::ContinuousBorder>(QStringLiteral("TrackDep") + Stem(id)))
                QObject::connect(track, &Ostrane::Controls::ContinuousBorder::SizeChanged, &m_window,
                                 [this, id] { ApplyTrackFill(id); });
        }
    }
    RefreshDepsUi();
    (void)FetchDepsManifestAsync();
}

QCoro::Task<void> SettingsDepsPage::FetchDepsManifestAsync()
{
    const QPointer<SettingsWindow> window(&m_window);
    bool current = false;
    try {
        QCoro::Task<bool> refresh = DependencyManager::RefreshManifestAsync(false);
        current = co_await std::move(refresh);
    } catch (const std::exception&) {
        // The page keeps what it showed; the manager logged the failure.
    }
    if (!current || !window)
        co_return;
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [window] {
        if (window && window->m_depsPage && window->m_depsPage->depsLoaded)
            window->m_depsPage->RefreshDepsUi();
    });
}

void SettingsDepsPage::OnDependencyChanged(const QString& id)
{
    PostDepRefresh(id, true);
}

void SettingsDepsPage::OnDependencyProgress(const QString& id)
{
    PostDepRefresh(id, false);
}

void SettingsDepsPage::PostDepRefresh(const QString& id, bool store)
{
    if (!depsLoaded)
        return;
    const QPointer<SettingsWindow> window(&m_window);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [window, id, store] {
        if (!window || !window->m_depsPage || !window->m_depsPage->depsLoaded)
            return;
        window->m_depsPage->PaintDepRow(id);
        if (store)
            window->m_depsPage->RefreshDepsStore();
    });
}

void SettingsDepsPage::Unload()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
    m_subscriptions.clear();
    depsLoaded = false;
}

// ---- painting

void SettingsDepsPage::RefreshDepsUi()
{
    for (const QString& id : SettingsWindow::DependencyIds())
        PaintDepRow(id);
    RefreshDepsStore();
}

SettingsDepsPage::Controls SettingsDepsPage::DepControls(const QString& id) const
{
    const QString stem = Stem(id);
    return {m_window.Control(QStringLiteral("PillDep") + stem),
            m_window.Control<QLabel>(QStringLiteral("TxtDep") + stem + QStringLiteral("Pill")),
            m_window.Control<QAbstractButton>(QStringLiteral("BtnDep") + stem),
            m_window.Control<QAbstractButton>(QStringLiteral("BtnDepUninstall") + stem),
            m_window.Control(QStringLiteral("PnlDep") + stem + QStringLiteral("Dl")),
            m_window.Control(QStringLiteral("TrackDep") + stem),
            m_window.Control(QStringLiteral("FillDep") + stem),
            m_window.Control<QLabel>(QStringLiteral("TxtDep") + stem + QStringLiteral("Dl")),
            m_window.Control<QLabel>(QStringLiteral("TxtDep") + stem + QStringLiteral("Err"))};
}

void SettingsDepsPage::PaintDepRow(const QString& id)
{
    PaintDepRow(id, DependencyManager::Get(id), PackageBytes(id));
}

void SettingsDepsPage::PaintDepRow(const QString& id, const Core::DepSnapshot& snapshot, qint64 packageBytes)
{
    const Controls row = DepControls(id);
    if (!row.Complete())
        return;
    for (const QString& name : {QStringLiteral("ok"), QStringLiteral("bad"), QStringLiteral("busy")})
        StyleClasses::Set(row.Pill, name, false);
    StyleClasses::Set(row.Action, QStringLiteral("primary"), false);
    StyleClasses::Set(row.Action, QStringLiteral("secondary"), true);
    row.Uninstall->setVisible(snapshot.State == DepState::Ready);
    row.Error->setVisible(false);
    std::optional<double> fraction;
    switch (snapshot.State) {
    case DepState::Queued:
        StyleClasses::Set(row.Pill, QStringLiteral("busy"), true);
        row.PillText->setText(QStringLiteral("排队中"));
        row.Action->setText(QStringLiteral("取消"));
        row.Detail->setText(QStringLiteral("排在其他组件之后"));
        fraction = 0;
        break;
    case DepState::Downloading:
        StyleClasses::Set(row.Pill, QStringLiteral("busy"), true);
        row.PillText->setText(snapshot.TotalBytes > 0 ? QStringLiteral("下载中 %1%").arg(snapshot.Percent())
                                                      : QStringLiteral("下载中"));
        row.Action->setText(QStringLiteral("取消"));
        row.Detail->setText(DetailLine(snapshot));
        fraction = snapshot.TotalBytes > 0 ? double(snapshot.DoneBytes) / double(snapshot.TotalBytes) : 1.0;
        break;
    case DepState::Verifying:
        StyleClasses::Set(row.Pill, QStringLiteral("busy"), true);
        row.PillText->setText(QStringLiteral("校验中"));
        row.Action->setText(QStringLiteral("取消"));
        row.Detail->setText(QStringLiteral("逐文件校验 SHA-256 并落位"));
        fraction = 1;
        break;
    case DepState::Ready:
        StyleClasses::Set(row.Pill, QStringLiteral("ok"), true);
        row.PillText->setText(QStringLiteral("已就绪 ") + FormatMb(snapshot.InstalledBytes));
        row.Action->setText(QStringLiteral("重新下载"));
        break;
    case DepState::Failed:
        StyleClasses::Set(row.Pill, QStringLiteral("bad"), true);
        row.PillText->setText(FailPillWords(snapshot.Error));
        row.Action->setText(QStringLiteral("重试"));
        row.Error->setText(snapshot.Error.isEmpty() ? QStringLiteral("上一次下载没有完成。") : snapshot.Error);
        row.Error->setVisible(true);
        break;
    default:
        row.PillText->setText(packageBytes > 0 ? QStringLiteral("未下载 ") + FormatMb(packageBytes)
                                               : QStringLiteral("未下载"));
        row.Action->setText(QStringLiteral("下载"));
        StyleClasses::Set(row.Action, QStringLiteral("secondary"), false);
        StyleClasses::Set(row.Action, QStringLiteral("primary"), true);
        break;
    }
    row.DownloadPanel->setVisible(fraction.has_value());
    if (fraction) {
        depFillFractions.insert(id, *fraction);
        ApplyTrackFill(id);
    }
}

void SettingsDepsPage::ApplyTrackFill(const QString& id)
{
    QWidget* track = m_window.Control(QStringLiteral("TrackDep") + Stem(id));
    QWidget* fill = m_window.Control(QStringLiteral("FillDep") + Stem(id));
    if (!track || !fill)
        return;
    const int width = track->width();
    const double fraction = depFillFractions.value(id, 0.0);
    const double filled = width > 0 ? std::clamp(fraction * width, 0.0, double(width)) : 0.0;
    Ostrane::Controls::LayoutProperties::SetWidth(fill, filled);
    // The track stretches its child; the limit keeps the fill at its width, on the left.
    fill->setMaximumWidth(qRound(filled));
}

void SettingsDepsPage::ApplyTrackFill(const QString& id, double fraction)
{
    depFillFractions.insert(id, fraction);
    ApplyTrackFill(id);
}

void SettingsDepsPage::RefreshDepsStore()
{
    auto* store = m_window.Control<QLabel>(QStringLiteral("TxtDepsStore"));
    if (!store)
        return;
    const QString root = QDir(Core::AppSettings::SettingsDirectory()).filePath(QStringLiteral("deps"));
    store->setText(QDir::toNativeSeparators(root) + QStringLiteral(" · 已占用 ") +
                   FormatMb(DependencyManager::DirBytes(root, QStringLiteral("_download"))));
}

// ---- buttons

QString SettingsDepsPage::IdOfButton(const QObject* sender, const QString& prefix) const
{
    for (const QString& id : SettingsWindow::DependencyIds())
        if (sender && sender == m_window.Control(prefix + Stem(id)))
            return id;
    return {};
}

void SettingsDepsPage::OnDepActionClick(QObject* sender)
{
    const QString id = IdOfButton(sender, QStringLiteral("BtnDep"));
    if (m_window.m_loading || id.isEmpty())
        return;
    switch (DependencyManager::Get(id).State) {
    case DepState::Queued:
    case DepState::Downloading:
    case DepState::Verifying:
        DependencyManager::Cancel(id);
        break;
    case DepState::Ready:
        (void)RunDependencyJob(DependencyManager::RedownloadAsync(id), id);
        break;
    default:
        (void)RunDependencyJob(DependencyManager::EnsureReadyAsync(id), id);
        break;
    }
}

void SettingsDepsPage::OnDepUninstallClick(QObject* sender)
{
    const QString id = IdOfButton(sender, QStringLiteral("BtnDepUninstall"));
    if (m_window.m_loading || id.isEmpty())
        return;
    const qint64 size = DependencyManager::UninstallBytes(id);
    pendingUninstallId = id;
    const QPointer<SettingsWindow> window(&m_window);
    m_window.ShowConfirmation(
        QStringLiteral("卸载 ") + DepDisplayName(id) + QStringLiteral("？"),
        QStringLiteral("将删掉本机这一项的全部文件（约 ") + FormatMb(size) +
            QStringLiteral("）与就绪登记，无法撤销。这一行会回到「未下载」，要用时点「下载」即可装回来。"),
        QStringLiteral("卸载"),
        [window] {
            if (window && window->m_depsPage)
                (void)window->m_depsPage->DoUninstallDep();
        },
        qobject_cast<QWidget*>(sender));
}

QCoro::Task<void> SettingsDepsPage::DoUninstallDep()
{
    const std::optional<QString> pending = std::exchange(pendingUninstallId, std::nullopt);
    if (!pending || pending->isEmpty())
        co_return;
    const QString id = *pending;
    if (DependencyManager::Get(id).State != DepState::Ready) {
        m_window.ShowStatusCore(QStringLiteral("这一项的状态已经变了，卸载没有执行。"), SettingsWindow::StatusInfo);
        co_return;
    }
    const QPointer<SettingsWindow> window(&m_window);
    DependencyManager::UninstallResult result;
    try {
        if (id == u"ocr") {
            // The engine goes on a worker: a running recognition holds its lock.
            QFuture<void> shutdown = QtConcurrent::run([] { Services::CaptureSession::ShutdownSharedOcr(); });
            co_await shutdown;
        }
        QCoro::Task<DependencyManager::UninstallResult> uninstall = DependencyManager::UninstallAsync(id);
        result = co_await std::move(uninstall);
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("卸载组件失败：") + id, error);
        result.Error = QString::fromUtf8(error.what());
    }
    if (!window || window->m_closed)
        co_return;
    RefreshDepsUi();
    if (result.Error.isEmpty())
        m_window.ShowStatusCore(QStringLiteral("已卸载 ") + DepDisplayName(id) + QStringLiteral("，释放 ") +
                                    FormatMb(result.FreedBytes) + QStringLiteral("。"),
                                SettingsWindow::StatusInfo);
    else
        m_window.ShowError(QStringLiteral("只删掉 ") + FormatMb(result.FreedBytes) +
                           QStringLiteral("，其余正被占用：") + result.Error);
}

void SettingsDepsPage::OnOpenDepsDirClick()
{
    if (!m_window.m_loading)
        m_window.OpenDirectory(QDir(Core::AppSettings::SettingsDirectory()).filePath(QStringLiteral("deps")), true);
}

QCoro::Task<void> SettingsDepsPage::OnImportDepPackageClick()
{
    const QPointer<SettingsWindow> window(&m_window);
    auto* dialog = new QFileDialog(&m_window, QStringLiteral("选择依赖包压缩包"));
    dialog->setObjectName(QStringLiteral("DepPackageFileDialog"));
    dialog->setNameFilter(QStringLiteral("压缩包 (*.zip)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard || !window)
        co_return;
    const QList<QUrl> chosen = guard->selectedUrls();
    guard->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || !chosen.constFirst().isLocalFile())
        co_return;
    try {
        QCoro::Task<QString> import = DependencyManager::ImportPackageAsync(chosen.constFirst().toLocalFile());
        const QString error = co_await std::move(import);
        if (!window)
            co_return;
        if (error.isEmpty())
            m_window.ShowStatusCore(QStringLiteral("导入完成。"), SettingsWindow::StatusInfo);
        else
            m_window.ShowError(error);
        RefreshDepsUi();
    } catch (const std::exception& failure) {
        if (!window)
            co_return;
        const QString message = QString::fromUtf8(failure.what());
        Core::AppLogger::Warn(QStringLiteral("SettingsWindow.OnImportDepPackageClick 失败：") + message);
        m_window.ShowError(QStringLiteral("导入失败：") + message);
    }
}

} // namespace Ostrane::Windows
