// The export half of the preview sticker: format and progress bar choices,
// copy, quick save and save as, the encoding row and what a save ends in.
#include "core/deps/ComponentNames.h"
#include "windows/recording/VideoStickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/ActionOnDispose.h"
#include "controls/MenuEntry.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/TextBlock.h"
#include "core/deps/DependencyGate.h"
#include "core/recording/ExportService.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegPlayerSurface.h"
#include "core/recording/TempSpace.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/Win32Clipboard.h"
#include "windows/capture/ModalOverOverlay.h"
#include "windows/recording/PreviewPlaybackControls.h"
#include "windows/saved/SavedNotificationWindow.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroSignal>

#include <cmath>

namespace Ostrane::Windows {

using Controls::MenuEntry;
using Controls::StyleClasses;
using Controls::TextBlock;
using Core::AppLogger;
using Core::ExportService;
using Core::RecordFormat;

namespace {

constexpr int ErrorCut = 120;
constexpr int SavedFolderDelayMs = 30'000;
constexpr qint64 GifWarnSeconds = 30;
using Core::FfmpegComponent;

struct FormatRow
{
    RecordFormat Format;
    const char* Name;
    const char* Text;
    const char* Sub;
};
const FormatRow Formats[] = {
    {RecordFormat::Mp4, "MiFmtMp4", "MP4", "推荐 · 带声音"},
    {RecordFormat::Gif, "MiFmtGif", "GIF", "≤30s · 无声"},
    {RecordFormat::WebP, "MiFmtWebP", "WebP", "动图 · 无声"},
};

QString TextOf(RecordFormat format)
{
    return format == RecordFormat::Gif    ? QStringLiteral("GIF")
           : format == RecordFormat::WebP ? QStringLiteral("WebP")
                                          : QStringLiteral("MP4");
}

// The setting's value and the menu item's tag.
QString SettingValueOf(RecordFormat format)
{
    return format == RecordFormat::Gif    ? QStringLiteral("Gif")
           : format == RecordFormat::WebP ? QStringLiteral("WebP")
                                          : QStringLiteral("Mp4");
}

std::optional<RecordFormat> ParseFormat(const QString& text)
{
    for (const FormatRow& row : Formats)
        if (text.trimmed().compare(SettingValueOf(row.Format), Qt::CaseInsensitive) == 0)
            return row.Format;
    return std::nullopt;
}

QString WithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + extension;
}

} // namespace

QString VideoStickerWindow::SuggestedName(RecordFormat format, const QDateTime& localTime)
{
    return QStringLiteral("录屏_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           ExportService::ExtensionFor(format);
}

QString VideoStickerWindow::SuggestedName(RecordFormat format) const
{
    return SuggestedName(format, m_clock ? m_clock() : QDateTime::currentDateTime());
}

QString VideoStickerWindow::DefaultSaveDir()
{
    const QString folder = Core::AppSettings::ResolveRecordSaveDir(Core::AppSettings::Current()->RecSaveDirectory);
    QDir().mkpath(folder);
    return folder;
}

QString VideoStickerWindow::ClipboardDir()
{
    const QString folder = Core::TempSpace::Root() + QStringLiteral("/clipboard");
    QDir().mkpath(folder);
    return folder;
}

QString VideoStickerWindow::FreePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString stem = path.left(path.size() - suffix.size());
    for (int i = 1;; ++i) {
        const QString candidate = stem + QStringLiteral("_%1").arg(i) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString VideoStickerWindow::EncodingLabel(RecordFormat format)
{
    if (format == RecordFormat::Gif)
        return QStringLiteral("正在转换为 GIF…");
    if (format == RecordFormat::WebP)
        return QStringLiteral("正在转换为 WebP…");
    return QStringLiteral("正在添加进度条…");
}

QString VideoStickerWindow::FailureText(const QString& message)
{
    const QString shown = message.size() > ErrorCut ? message.left(ErrorCut) + QStringLiteral("…") : message;
    return QStringLiteral("转换失败：") + shown;
}

QString VideoStickerWindow::PercentText(double fraction)
{
    return QString::number(qint64(std::nearbyint(fraction * 100))) + QStringLiteral("%");
}

QMenu* VideoStickerWindow::FormatMenu()
{
    if (!m_formatMenu)
        BuildFormatMenu();
    return m_formatMenu.get();
}

void VideoStickerWindow::BuildFormatMenu()
{
    m_formatMenu = std::make_unique<QMenu>();
    m_formatMenu->setObjectName(QStringLiteral("FormatMenu"));
    for (const FormatRow& row : Formats) {
        auto* header = new QWidget;
        auto* layout = new QHBoxLayout(header);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto* title = new TextBlock(QString::fromUtf8(row.Text));
        title->SetFontSize(13);
        auto* sub = new TextBlock(QString::fromUtf8(row.Sub));
        StyleClasses::Set(sub, QStringLiteral("menuSub"));
        sub->SetFontSize(12);
        if (row.Format == RecordFormat::Gif) {
            sub->setObjectName(QStringLiteral("TxtFmtGifSub"));
            m_txtFmtGifSub = sub;
        }
        layout->addWidget(title);
        layout->addStretch(1);
        layout->addWidget(sub);
        auto* item = new MenuEntry(header);
        item->setObjectName(QString::fromUtf8(row.Name));
        item->setProperty("Tag", SettingValueOf(row.Format));
        connect(item, &MenuEntry::Clicked, this, [this, item] { OnFormatItemClick(item); });
        MenuEntry::AddTo(m_formatMenu.get(), item);
        m_formatItems.append(item);
    }
    UpdateFormatMenu();
}

void VideoStickerWindow::ReadExportChoices()
{
    const auto settings = Core::AppSettings::Current();
    const QString last = settings->RecLastFormat.trimmed().isEmpty() ? settings->RecFormat : settings->RecLastFormat;
    m_format = ParseFormat(last).value_or(RecordFormat::Mp4);
    const QSignalBlocker quiet(m_chkBurn);
    m_chkBurn->setChecked(settings->RecBurnProgressBar);
    UpdateFormatUi();
}

void VideoStickerWindow::OnFormatItemClick(MenuEntry* item)
{
    const std::optional<RecordFormat> format = ParseFormat(item->property("Tag").toString());
    if (!format)
        return;
    m_format = *format;
    UpdateFormatUi();
    PersistFormat(m_format);
}

void VideoStickerWindow::UpdateFormatUi()
{
    m_txtFormat->setText(TextOf(m_format));
    UpdateFormatMenu();
}

void VideoStickerWindow::UpdateFormatMenu()
{
    if (!m_formatMenu)
        return;
    for (MenuEntry* item : m_formatItems)
        StyleClasses::Set(item, QStringLiteral("current"),
                          item->property("Tag").toString() == SettingValueOf(m_format));
    const bool longClip = m_durationSec > GifWarnSeconds;
    m_txtFmtGifSub->setText(longClip ? QStringLiteral("超30秒 · 建议裁剪") : QStringLiteral("≤30s · 无声"));
    StyleClasses::Set(m_formatItems[1], QStringLiteral("warn"), longClip);
}

void VideoStickerWindow::PersistFormat(RecordFormat format)
{
    try {
        const auto settings = Core::AppSettings::Current();
        const QString value = SettingValueOf(format);
        if (settings->RecLastFormat == value)
            return;
        settings->RecLastFormat = value;
        if (!settings->Save())
            throw std::runtime_error("settings.ini 未能写入");
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("VideoStickerWindow: 保存导出格式失败：") + QString::fromUtf8(error.what()));
    }
}

void VideoStickerWindow::PersistBurn(bool on)
{
    try {
        const auto settings = Core::AppSettings::Current();
        if (settings->RecBurnProgressBar == on)
            return;
        settings->RecBurnProgressBar = on;
        if (!settings->Save())
            throw std::runtime_error("settings.ini 未能写入");
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("VideoStickerWindow: 保存进度条勾选失败：") + QString::fromUtf8(error.what()));
    }
}

bool VideoStickerWindow::BurnChecked() const
{
    return m_chkBurn->checkState() == Qt::Checked;
}

QCoro::Task<> VideoStickerWindow::QuickSaveAsync()
{
    if (m_encoding)
        co_return;
    QCoro::Task<> save = SaveCoreAsync(FreePath(DefaultSaveDir() + QLatin1Char('/') + SuggestedName(m_format)), false);
    co_await std::move(save);
}

QCoro::Task<> VideoStickerWindow::CopyAsync()
{
    if (m_encoding)
        co_return;
    QCoro::Task<> save = SaveCoreAsync(FreePath(ClipboardDir() + QLatin1Char('/') + SuggestedName(m_format)), true);
    co_await std::move(save);
}

QCoro::Task<QString> VideoStickerWindow::PickSavePathAsync()
{
    const QPointer<VideoStickerWindow> guard(this);
    const QPointer<QFileDialog> dialog = new QFileDialog(this, QStringLiteral("录屏另存为"));
    ModalOverOverlay::UseOwnFileDialog(*dialog);
    dialog->setObjectName(QStringLiteral("SaveAsDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(
        {QStringLiteral("MP4 视频 (*.mp4)"), QStringLiteral("GIF 动图 (*.gif)"), QStringLiteral("WebP 动图 (*.webp)")});
    dialog->selectFile(SuggestedName(m_format));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QString path;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().constFirst();
    if (dialog)
        dialog->deleteLater();
    co_return guard ? path : QString();
}

QCoro::Task<bool> VideoStickerWindow::ConfirmReplaceAsync(QString path)
{
    const QPointer<QMessageBox> question =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("录屏另存为"),
                        QFileInfo(path).fileName() + QStringLiteral(" 已存在。\n要替换它吗？"),
                        QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName(QStringLiteral("ReplaceQuestion"));
    question->setDefaultButton(QMessageBox::No);
    question->open();
    co_await qCoro(question.data(), &QDialog::finished);
    if (!question)
        co_return false;
    const bool replace = question->standardButton(question->clickedButton()) == QMessageBox::Yes;
    question->deleteLater();
    co_return replace;
}

QCoro::Task<> VideoStickerWindow::SaveAsAsync()
{
    if (m_encoding)
        co_return;
    const QPointer<VideoStickerWindow> guard(this);
    // Topmost stays off until the whole save as is over, export included.
    std::unique_ptr<Core::ActionOnDispose> suspension = SuspendTopmostForDialog();
    try {
        QCoro::Task<QString> pick = PickSavePathAsync();
        QString path = co_await std::move(pick);
        if (!guard || m_closed || path.isEmpty())
            co_return;
        const QString extension = ExportService::ExtensionFor(m_format);
        if (!path.endsWith(extension, Qt::CaseInsensitive)) {
            // The picker asked about the name it showed, not this one.
            path = WithExtension(path, extension);
            if (QFileInfo::exists(path)) {
                QCoro::Task<bool> confirm = ConfirmReplaceAsync(path);
                const bool replace = co_await std::move(confirm);
                if (!guard || m_closed || !replace)
                    co_return;
            }
        }
        QCoro::Task<> save = SaveCoreAsync(path, false);
        co_await std::move(save);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("VideoStickerWindow: 另存为失败：") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> VideoStickerWindow::SaveCoreAsync(QString target, bool copyToClipboard)
{
    if (m_encoding)
        co_return;
    const QPointer<VideoStickerWindow> guard(this);
    m_lastTarget = target;
    const bool burn = BurnChecked();
    if (m_format == RecordFormat::Mp4 && !burn) {
        QCoro::Task<std::optional<QString>> copy =
            ExportService::ExportAsync(m_masterPath, target, RecordFormat::Mp4, false, m_presetId, {}, {}, {}, false);
        const std::optional<QString> error = co_await std::move(copy);
        if (!guard || m_closed)
            co_return;
        if (error) {
            QString message = *error;
            message.remove(QStringLiteral("复制母带失败："));
            StickerToastWindow::Show(QStringLiteral("保存失败：") + message);
            co_return;
        }
        OnSaved(target, copyToClipboard);
        co_return;
    }

    EnterEncodingMode(EncodingLabel(m_format));
    const QString configured = Core::AppSettings::Current()->RecFfmpegPath;
    const bool needsFfmpeg = !(m_format == RecordFormat::Gif && m_windowsEngine);
    if (needsFfmpeg) {
        QFuture<std::optional<QString>> lookup =
            QtConcurrent::run([configured] { return Core::FfmpegLocator::TryFind(configured); });
        const std::optional<QString> found = co_await lookup;
        if (!guard || m_closed)
            co_return;
        if (!found) {
            bool ready = false;
            QString failure;
            try {
                const std::unique_ptr<Core::ActionOnDispose> suspension = SuspendTopmostForDialog();
                QCoro::Task<bool> ensure = Core::DependencyGate::EnsureAsync(FfmpegComponent);
                ready = co_await std::move(ensure);
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
                if (failure.isEmpty())
                    failure = QStringLiteral("未知错误");
            }
            if (!guard || m_closed)
                co_return;
            if (!failure.isEmpty()) {
                ExitEncodingMode();
                ShowEncodingFailure(QStringLiteral("FFmpeg 组件准备失败：") + failure);
                co_return;
            }
            if (!ready) {
                m_encoding = false;
                m_encRow->hide();
                ShowActionGroup(true);
                co_return;
            }
        }
    }

    auto cancel = std::make_unique<std::stop_source>();
    const std::stop_token token = cancel->get_token();
    m_exportCancel = std::move(cancel);
    const Core::ExportProgress progress(this, [this](double fraction) { OnProgress(fraction); });
    QCoro::Task<std::optional<QString>> run = ExportService::ExportAsync(
        m_masterPath, target, m_format, burn, m_presetId, progress, configured, token, m_windowsEngine);
    const std::optional<QString> error = co_await std::move(run);
    if (!guard)
        co_return;
    m_exportCancel.reset();
    if (m_closed)
        co_return;
    m_encoding = false;
    m_encRow->hide();
    ShowActionGroup(true);
    if (error)
        ShowEncodingFailure(*error);
    else
        OnSaved(target, copyToClipboard);
}

void VideoStickerWindow::EnterEncodingMode(const QString& label)
{
    m_encoding = true;
    m_txtEncLabel->setText(label);
    m_txtEncPct->setText(QStringLiteral("0%"));
    m_encFill->setFixedWidth(0);
    m_encFailRow->hide();
    m_encRow->show();
    ShowActionGroup(false);
    try {
        if (m_player && m_player->IsPlaying())
            m_player->Pause();
    } catch (...) {
    }
}

void VideoStickerWindow::OnProgress(double fraction)
{
    if (m_closed)
        return;
    m_txtEncPct->setText(PercentText(fraction));
    const int width = m_encTrack->width();
    if (width > 0)
        m_encFill->setFixedWidth(int(std::lround(width * std::clamp(fraction, 0.0, 1.0))));
}

void VideoStickerWindow::ShowEncodingFailure(const QString& message)
{
    RestoreFromTaskbar();
    m_txtEncLabel->setText({});
    m_txtEncPct->setText({});
    m_encFailRow->show();
    m_txtEncErr->setText(FailureText(message));
    m_encRow->show();
    ShowActionGroup(false);
}

void VideoStickerWindow::OnEncRetryClick()
{
    const QString target =
        m_lastTarget.isEmpty() ? DefaultSaveDir() + QLatin1Char('/') + SuggestedName(m_format) : m_lastTarget;
    ExitEncodingModeSilently();
    SaveCoreAsync(target, false);
}

void VideoStickerWindow::OnEncMp4Click()
{
    const QString last =
        m_lastTarget.isEmpty() ? DefaultSaveDir() + QLatin1Char('/') + SuggestedName(m_format) : m_lastTarget;
    const QString target = WithExtension(last, QStringLiteral(".mp4"));
    ExitEncodingModeSilently();
    m_format = RecordFormat::Mp4;
    UpdateFormatUi();
    PersistFormat(RecordFormat::Mp4);
    SaveCoreAsync(target, false);
}

void VideoStickerWindow::ExitEncodingModeSilently()
{
    RestoreFromTaskbar();
    m_encoding = false;
    m_encFailRow->hide();
    m_encRow->hide();
    ShowActionGroup(true);
}

void VideoStickerWindow::ExitEncodingMode()
{
    m_encoding = false;
    m_encRow->hide();
    ShowActionGroup(true);
}

void VideoStickerWindow::OnSaved(const QString& path, bool copyToClipboard)
{
    if (copyToClipboard) {
        try {
            if (m_writeFileDrop)
                m_writeFileDrop({path});
            else
                Platform::Win32Clipboard::WriteFileDrop({path});
            StickerToastWindow::Show(QStringLiteral("视频文件已复制到剪贴板"));
        } catch (const std::exception& error) {
            StickerToastWindow::Show(QStringLiteral("复制失败：") + QString::fromUtf8(error.what()));
            return;
        }
    }
    m_saved = true;
    AppLogger::Info(QStringLiteral("VideoStickerWindow: 已保存 ") + path);
    if (!m_sessionDir.isEmpty()) {
        try {
            Core::TempSpace::DeleteDelayed(m_sessionDir, SavedFolderDelayMs);
        } catch (...) {
        }
    }
    if (!copyToClipboard) {
        try {
            auto* notification = new SavedNotificationWindow(path, QStringLiteral("视频已保存"));
            notification->show();
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("VideoStickerWindow: 保存通知弹出失败：") + QString::fromUtf8(error.what()));
        }
    }
    close();
}

} // namespace Ostrane::Windows
