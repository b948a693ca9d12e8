// The handlers the general and interaction pages' layout wires: folders,
// history, the interaction tabs, the number boxes beside the sliders and the
// new recording preset.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/LayoutProperties.h"
#include "controls/annotations/NotchedSlider.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/recording/RecordPresets.h"
#include "core/settings/AppSettings.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/recording/RecordPresetEditWindow.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

using Core::AppSettings;

constexpr int MaxTypedNumber = 100;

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

QString SizeText(qint64 bytes)
{
    constexpr double Mib = 1024.0 * 1024.0;
    if (bytes >= Mib)
        return QString::number(bytes / Mib, 'f', 1) + QStringLiteral(" MB");
    return QString::number(std::llround(bytes / 1024.0)) + QStringLiteral(" KB");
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
    connect(dialog, &QFileDialog::urlSelected, this, [this, boxName](const QUrl& url) {
        if (!url.isLocalFile()) {
            ShowError(QStringLiteral("无法获取所选目录的本地路径。"));
            return;
        }
        if (QLineEdit* box = Box(boxName)) {
            box->setText(QDir::toNativeSeparators(url.toLocalFile()));
            AutoSaveSettings();
        }
    });
    dialog->open();
}

void SettingsWindow::OpenFolder(const QString& folder, bool create)
{
    if (create)
        QDir().mkpath(folder);
    if (!QDir(folder).exists()) {
        ShowError(QStringLiteral("目录不存在：") + folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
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
    OpenFolder(folder, true);
}

void SettingsWindow::OnOpenRecSaveDirClick(QObject*)
{
    QLineEdit* box = Box(QStringLiteral("TxtRecSaveDir"));
    if (m_loading || !box)
        return;
    OpenFolder(AppSettings::ResolveRecordSaveDir(box->text().trimmed()), true);
}

void SettingsWindow::OnHistoryOpenClick(QObject*)
{
    if (!m_loading)
        CaptureHistoryWindow::ShowHistory();
}

void SettingsWindow::OnHistoryClearClick(QObject*)
{
    if (!m_loading)
        (void)ClearHistoryAsync();
}

QCoro::Task<void> SettingsWindow::ClearHistoryAsync()
{
    const QPointer<SettingsWindow> self(this);
    // Deleting the files is the pool's work.
    QFuture<void> cleared = QtConcurrent::run([] { Core::CaptureHistoryStore::ClearAll(); });
    try {
        co_await cleared;
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("清空截图历史失败"), error);
    }
    if (!self || self->m_closed)
        co_return;
    self->RefreshHistoryUsageUi();
    self->ShowStatusCore(QStringLiteral("已清空截图历史。"), StatusInfo);
}

void SettingsWindow::RefreshHistoryUsageUi()
{
    const AppSettings& settings = *m_settings;
    const int limit = AppSettings::NormalizeCaptureHistoryMaxCount(settings.CaptureHistoryMaxCount);
    const int megabytes = AppSettings::NormalizeCaptureHistoryMaxMegabytes(settings.CaptureHistoryMaxMegabytes);
    const int count = Core::CaptureHistoryStore::Count();
    if (auto* usage = Control<QLabel>(QStringLiteral("TxtHistoryUsage"))) {
        if (count == 0)
            usage->setText(QStringLiteral("暂无历史记录 · 上限 %1 张 / %2 MB").arg(limit).arg(megabytes));
        else
            usage->setText(QStringLiteral("共 %1 张 · 占用 %2 · 上限 %3 张 / %4 MB（任一超限从最旧删起）")
                               .arg(count)
                               .arg(SizeText(Core::CaptureHistoryStore::TotalBytes()))
                               .arg(limit)
                               .arg(megabytes));
    }
    if (QWidget* clear = Control(QStringLiteral("BtnHistoryClear")))
        clear->setEnabled(count > 0);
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
    const auto* box = qobject_cast<QLineEdit*>(sender);
    const bool digits = !args.Text.isEmpty() && std::all_of(args.Text.cbegin(), args.Text.cend(),
                                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool whole = false;
    const qlonglong value = box ? QString(box->text() + args.Text).toLongLong(&whole) : 0;
    // Typing is held to 100 whatever the slider's range; a commit clamps.
    if (!digits || !whole || value > MaxTypedNumber)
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
    const double typed = box->text().trimmed().toDouble(&number);
    const double value = number && std::isfinite(typed) ? typed : slider->Value();
    const double clamped = std::clamp(static_cast<double>(std::lround(value)), slider->Minimum(), slider->Maximum());
    slider->SetValue(clamped);
    box->setText(QString::number(std::lround(slider->Value())));
    AutoSaveSettings();
}

void SettingsWindow::OnRecPresetAddClick(QObject*)
{
    if (m_loading)
        return;
    const QList<Core::RecordPreset> presets = Core::RecordPresets::Load();
    const auto users = std::count_if(presets.cbegin(), presets.cend(), [](const Core::RecordPreset& preset) {
        return !Core::RecordPresets::IsBuiltInId(preset.Id);
    });
    if (users >= Core::RecordPresets::MaxUserPresets)
        return;
    const Core::RecordPreset standard = Core::RecordPresets::Resolve(QStringLiteral("Standard"));
    Core::RecordPreset preset;
    preset.Id = Core::RecordPresets::NewUserId();
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("自定义") + QString::number(n);
        if (std::none_of(presets.cbegin(), presets.cend(), [&name](const auto& p) { return p.Name == name; })) {
            preset.Name = name;
            break;
        }
    }
    preset.Fps = standard.Fps;
    preset.MaxHeight = standard.MaxHeight;
    preset.BitrateKbps = standard.BitrateKbps;
    preset.Visible = true;
    // Opened without a nested loop; the result is read when it closes.
    auto* editor = new RecordPresetEditWindow(preset, true, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::finished, this, [editor] {
        if (!editor->Saved())
            return;
        QList<Core::RecordPreset> current = Core::RecordPresets::Load();
        current.append(editor->Preset());
        // The store logs a failed write.
        Core::RecordPresets::Save(current);
    });
    editor->open();
}

} // namespace Ostrane::Windows
