#include "windows/cloudsync/CloudVersionsWindow.h"

#include "base/util/OperationCanceledError.h"
#include "controls/ContinuousBorder.h"
#include "controls/DisabledDimming.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudRequestTimeoutException.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/cloudsync/CloudVersionRowDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <QCoroSignal>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::CloudSync::CloudRevision;
using Core::CloudSync::CloudSnapshot;
using Core::CloudSync::CloudSyncChoice;
using Core::CloudSync::CloudSyncState;

namespace {

constexpr int KeptVersions = 30;
const QList<int> ColumnWidths{
    CloudVersionRowDelegate::VersionWidth, CloudVersionRowDelegate::DeviceWidth, 0, 0, 0, 0}; // 0: a share of the rest

TextBlock* Text(const QString& text, const QString& styleClass = {}, double size = 13, QWidget* parent = nullptr)
{
    auto* block = new TextBlock(text, parent);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    if (!styleClass.isEmpty())
        StyleClasses::Set(block, styleClass);
    return block;
}

StyledButton* Button(const QString& text, const QString& styleClass, const char* name)
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    button->setText(text);
    if (!styleClass.isEmpty())
        StyleClasses::Set(button, styleClass);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A panel that dims its button while the button is disabled.
QWidget* Panel(QWidget* child, const char* name)
{
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    StyleClasses::Set(panel, QStringLiteral("dimWhenDisabled"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    Controls::DisabledDimming::Attach(panel);
    return panel;
}

// The table's columns: two fixed, four sharing the rest, 14 px at both ends.
QGridLayout* Columns(QWidget* host)
{
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(CloudVersionRowDelegate::SideMargin, 0, CloudVersionRowDelegate::SideMargin, 0);
    grid->setHorizontalSpacing(0);
    for (int column = 0; column < ColumnWidths.size(); ++column) {
        if (ColumnWidths[column] > 0)
            grid->setColumnMinimumWidth(column, ColumnWidths[column]);
        grid->setColumnStretch(column, ColumnWidths[column] > 0 ? 0 : 1);
    }
    return grid;
}

// A line of the table whose texts are made once, when first asked for.
class VersionItem : public QListWidgetItem
{
public:
    explicit VersionItem(std::function<CloudVersionLine()> make)
        : m_make(std::move(make))
    {}

    QVariant data(int role) const override
    {
        if (role != CloudVersionLine::Role && role != Qt::AccessibleTextRole)
            return QListWidgetItem::data(role);
        if (!m_line)
            m_line = m_make();
        // Read out as the line is painted.
        if (role == Qt::AccessibleTextRole)
            return m_line->Texts().join(u' ');
        return QVariant::fromValue(*m_line);
    }

private:
    std::function<CloudVersionLine()> m_make;
    mutable std::optional<CloudVersionLine> m_line;
};

bool IsTimeout(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Core::CloudSync::CloudRequestTimeoutException&) {
        return true;
    } catch (const Core::OperationCanceledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

CloudVersionsWindow::CloudVersionsWindow(Core::CloudSync::CloudAutoSyncService* service, SaveSettings saveSettings,
                                         QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_service(service)
    , m_saveSettings(std::move(saveSettings))
{
    setWindowTitle(QStringLiteral("云端版本管理 - Tamrix"));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(14);
    setFont(base);
    setFixedWidth(940);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    BuildLayout();
    StyleClasses::RestyleDescendants(this);
    qApp->installEventFilter(this);

    connect(BtnClose, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(BtnRefresh, &QAbstractButton::clicked, this, [this] {
        m_resultMessage.reset();
        (void)RefreshAsync();
    });
    connect(LstVersions, &QListWidget::itemSelectionChanged, this, &CloudVersionsWindow::OnVersionSelected);
    connect(BtnUseVersion, &QAbstractButton::clicked, this, &CloudVersionsWindow::OnUseVersionClick);
    connect(BtnCancel, &QAbstractButton::clicked, this, &CloudVersionsWindow::OnCancelChoiceClick);
    connect(BtnConfirm, &QAbstractButton::clicked, this, [this] { (void)ConfirmAsync(); });
    if (m_service)
        connect(m_service, &Core::CloudSync::CloudAutoSyncService::Changed, this,
                &CloudVersionsWindow::OnReportChanged);
    UpdateAction();
    // Its own size before a native window exists: a window created smaller
    // and grown at the show leaves the window manager reporting both, late.
    adjustSize();
}

CloudVersionsWindow::~CloudVersionsWindow()
{
    qApp->removeEventFilter(this);
    m_windowLifetime.request_stop();
}

QCoro::Task<void> CloudVersionsWindow::ShowAsync(Core::CloudSync::CloudAutoSyncService* service,
                                                 SaveSettings saveSettings, QWidget* owner)
{
    // Deleted after the wait, not on close: a dialog that deletes itself is
    // gone before the resumption its finished signal queues.
    QPointer<CloudVersionsWindow> window = new CloudVersionsWindow(service, std::move(saveSettings), owner);
    window->open();
    if (window)
        co_await qCoro(window.data(), &QDialog::finished);
    if (window)
        window->deleteLater();
}

void CloudVersionsWindow::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    LayoutRoot = new QWidget;
    LayoutRoot->setObjectName(QStringLiteral("LayoutRoot"));
    outer->addWidget(LayoutRoot);
    auto* root = new QVBoxLayout(LayoutRoot);
    root->setContentsMargins(0, 0, 0, 18);
    root->setSpacing(10);
    root->addWidget(BuildTitleBar());

    auto* body = new QVBoxLayout;
    body->setContentsMargins(22, 4, 22, 0);
    body->setSpacing(10);
    root->addLayout(body);

    TxtStatus = Text(QStringLiteral("正在读取云端版本…"), QStringLiteral("fieldLabel"), 13.5);
    TxtStatus->setObjectName(QStringLiteral("TxtStatus"));
    TxtMode = Text(QStringLiteral("云端版本记录 · 旧历史自动清理。"), QStringLiteral("fieldHint"));
    TxtMode->setObjectName(QStringLiteral("TxtMode"));
    BtnRefresh = Button(QStringLiteral("刷新记录"), QStringLiteral("secondary"), "BtnRefresh");
    PnlRefresh = Panel(BtnRefresh, "PnlRefresh");
    auto* statusColumn = new QVBoxLayout;
    statusColumn->setSpacing(4);
    statusColumn->addWidget(TxtStatus);
    statusColumn->addWidget(TxtMode);
    auto* statusRow = new QHBoxLayout;
    statusRow->addLayout(statusColumn, 1);
    statusRow->addWidget(PnlRefresh, 0, Qt::AlignVCenter);
    body->addLayout(statusRow);

    auto* table = new Controls::ContinuousBorder;
    StyleClasses::Set(table, QStringLiteral("versionTable"));
    table->SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    table->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    table->SetBorderThickness(1);
    table->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    auto* tableContent = new QWidget;
    auto* tableLayout = new QVBoxLayout(tableContent);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    HdrVersions = new QWidget;
    HdrVersions->setObjectName(QStringLiteral("HdrVersions"));
    HdrVersions->setFixedHeight(36);
    StyleClasses::Set(HdrVersions, QStringLiteral("versionTableHead"));
    QGridLayout* header = Columns(HdrVersions);
    const QStringList titles{QStringLiteral("版本"),       QStringLiteral("设备"),       QStringLiteral("用户设置"),
                             QStringLiteral("动作与脚本"), QStringLiteral("窗口快捷键"), QStringLiteral("录屏预设")};
    for (int column = 0; column < titles.size(); ++column) {
        TextBlock* title = Text(titles[column]);
        title->SetForegroundResource(QStringLiteral("OztTextSecondaryBrush"));
        header->addWidget(title, 0, column);
    }
    tableLayout->addWidget(HdrVersions);
    LstVersions = new QListWidget;
    LstVersions->setObjectName(QStringLiteral("LstVersions"));
    StyleClasses::Set(LstVersions, QStringLiteral("versionTable"));
    LstVersions->setFrameShape(QFrame::NoFrame);
    LstVersions->setSelectionMode(QAbstractItemView::SingleSelection);
    LstVersions->setMaximumHeight(430);
    // The lines are painted, all of one height.
    LstVersions->setUniformItemSizes(true);
    LstVersions->setItemDelegate(new CloudVersionRowDelegate(LstVersions));
    LstVersions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LstVersions, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QListWidgetItem* item = LstVersions->itemAt(position);
        const int index = item ? LstVersions->row(item) : -1;
        if (index < 0 || index >= m_rows.size() || !m_rows[index].Revision)
            return;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QString id = m_rows[index].Revision->Id();
        menu->addAction(QStringLiteral("复制版本号"), this, [this, id] { CopyVersionId(id); });
        menu->popup(LstVersions->viewport()->mapToGlobal(position));
    });
    tableLayout->addWidget(LstVersions);
    table->SetChild(tableContent);
    body->addWidget(table);

    TxtNote = Text(QString(), QStringLiteral("versionNote"));
    TxtNote->setObjectName(QStringLiteral("TxtNote"));
    TxtNote->SetForegroundResource(QStringLiteral("OztTextTertiaryBrush"));
    body->addWidget(TxtNote);

    TxtSelectionHint = Text(QString(), QStringLiteral("fieldHint"));
    TxtSelectionHint->setObjectName(QStringLiteral("TxtSelectionHint"));
    TxtConfirm = Text(QString(), QStringLiteral("fieldHint"));
    TxtConfirm->setObjectName(QStringLiteral("TxtConfirm"));
    TxtConfirm->hide();
    BtnUseVersion = Button(QStringLiteral("请选择版本"), QStringLiteral("primary"), "BtnUseVersion");
    BtnUseVersion->SetMinWidth(112);
    PnlUseVersion = Panel(BtnUseVersion, "PnlUseVersion");
    BtnCancel = Button(QStringLiteral("取消"), QString(), "BtnCancel");
    PnlCancel = Panel(BtnCancel, "PnlCancel");
    BtnConfirm = Button(QStringLiteral("确认使用"), QStringLiteral("primary"), "BtnConfirm");
    PnlConfirmAction = Panel(BtnConfirm, "PnlConfirmAction");
    PnlConfirm = new QWidget;
    PnlConfirm->setObjectName(QStringLiteral("PnlConfirm"));
    auto* confirmRow = new QHBoxLayout(PnlConfirm);
    confirmRow->setContentsMargins(0, 0, 0, 0);
    confirmRow->setSpacing(8);
    confirmRow->addWidget(PnlCancel);
    confirmRow->addWidget(PnlConfirmAction);
    PnlConfirm->hide();
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(TxtSelectionHint, 1);
    actionRow->addWidget(TxtConfirm, 1);
    actionRow->addWidget(PnlUseVersion);
    actionRow->addWidget(PnlConfirm);
    body->addLayout(actionRow);
}

QWidget* CloudVersionsWindow::BuildTitleBar()
{
    auto* bar = new Controls::ContinuousBorder;
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->SetBackgroundResource(QStringLiteral("OztTitleBarBrush"));
    bar->setFixedHeight(40);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 0, 4, 0);
    TextBlock* title = Text(QStringLiteral("云端版本管理"), QString(), 13.5);
    title->SetFontWeight(600);
    row->addWidget(title, 1);
    BtnClose = Button(QStringLiteral("✕"), QStringLiteral("closeBtn"), "BtnClose");
    BtnClose->setToolTip(QStringLiteral("关闭"));
    BtnClose->setAccessibleName(QStringLiteral("关闭"));
    row->addWidget(BtnClose);
    bar->SetChild(content);
    return bar;
}

CloudVersionsWindow::SettingsLines CloudVersionsWindow::LinesOf(const CloudSnapshot& snapshot)
{
    // A snapshot's settings are canonical: one "key=value" line per key, the
    // keys lower-cased and unique, so the lines compare as written.
    SettingsLines lines;
    for (QStringView line : QStringView(snapshot.Sections()[0]).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(u'=');
        lines.insert(line.left(equals), line.mid(equals + 1));
    }
    return lines;
}

std::array<QString, 4> CloudVersionsWindow::DiffCells(const CloudSnapshot& local, const CloudSnapshot& line,
                                                      bool localLine)
{
    return DiffCells(LinesOf(local), local, line, localLine);
}

std::array<QString, 4> CloudVersionsWindow::DiffCells(const SettingsLines& localLines, const CloudSnapshot& local,
                                                      const CloudSnapshot& line, bool localLine)
{
    const QString base = QStringLiteral("基准");
    if (localLine)
        return {base, base, base, base};
    std::array<QString, 4> cells;
    qsizetype different = 0;
    qsizetype shared = 0;
    for (QStringView entry : QStringView(line.Sections()[0]).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        const auto mine = localLines.constFind(entry.left(equals));
        if (mine == localLines.cend()) {
            ++different;
            continue;
        }
        ++shared;
        if (*mine != entry.mid(equals + 1))
            ++different;
    }
    different += localLines.size() - shared;
    cells[0] = different == 0 ? QStringLiteral("一致") : QString::number(different) + QStringLiteral(" 项不同");
    for (int section = 1; section < 4; ++section)
        cells[size_t(section)] = local.Sections()[size_t(section)] == line.Sections()[size_t(section)]
                                     ? QStringLiteral("一致")
                                     : QStringLiteral("内容不同");
    return cells;
}

QString CloudVersionsWindow::TimeText(const CloudRevision& revision)
{
    if (revision.PublishedAt().Time == Core::UtcTimestamp::MinValue())
        return QStringLiteral("旧版手动备份");
    const qint64 unixEpochTicks = 621355968000000000LL;
    const qint64 ms = (revision.PublishedAt().Time.Ticks() - unixEpochTicks) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CloudVersionLine CloudVersionsWindow::LineOf(const VersionRow& row, bool last, const LocalSide& local)
{
    CloudVersionLine line;
    const bool localLine = !row.Revision;
    line.Time = localLine ? QStringLiteral("当前本机配置") : TimeText(*row.Revision);
    line.Mark = localLine  ? CloudVersionLine::Badge::Local
                : row.Head ? CloudVersionLine::Badge::Head
                           : CloudVersionLine::Badge::None;
    line.TimeToolTip =
        localLine ? QStringLiteral("此设备当前保存的四份共享配置")
                  : line.Time + u'\n' + row.Revision->Device() + QStringLiteral("\n版本 ") + row.Revision->Id();
    line.Device = localLine ? QStringLiteral("此设备") : row.Revision->Device();
    line.Cells = DiffCells(local.Lines, local.Snapshot, row.Snapshot, localLine);
    line.Last = last;
    return line;
}

QCoro::Task<void> CloudVersionsWindow::RefreshAsync()
{
    if (m_loading || m_applying || m_closed)
        co_return;
    QPointer<CloudVersionsWindow> self(this);
    m_loadError.reset();
    m_loading = true;
    ShowChoicePanels(false);
    UpdateAction();
    RenderStatus();
    TxtNote->setText(QStringLiteral("正在读取云端记录…"));

    auto refresh = std::make_shared<std::stop_source>();
    m_currentRefresh = refresh;
    std::stop_callback<std::function<void()>> linked(m_windowLifetime.get_token(),
                                                     [refresh] { refresh->request_stop(); });
    if (m_saveSettings)
        m_saveSettings();
    std::exception_ptr failure;
    std::optional<Core::CloudSync::CloudSyncHistory> history;
    try {
        if (!m_service)
            throw std::runtime_error("自动同步服务未就绪。");
        history = co_await m_service->ReadHistoryAsync(refresh->get_token());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool current = m_currentRefresh == refresh;
    if (!refresh->stop_requested()) {
        if (!failure) {
            m_history = std::move(history);
            if (m_service)
                m_report = m_service->Report();
            RenderVersions();
            RenderStatus();
        } else if (current) {
            m_history.reset();
            RenderVersions();
            m_loadError = IsTimeout(failure) ? QStringLiteral("读取超时，请重试。")
                                             : QStringLiteral("读取未完成：") + MessageOf(failure);
        }
    }
    if (current) {
        m_currentRefresh.reset();
        m_loading = false;
        UpdateAction();
        RenderStatus();
    }
}

void CloudVersionsWindow::RenderVersions()
{
    ShowChoicePanels(false);
    LstVersions->clear();
    m_rows.clear();
    m_selected.reset();
    if (m_history) {
        m_rows.append({std::nullopt, m_history->Local, false});
        for (const CloudRevision& revision : m_history->Revisions) {
            const bool secrets = m_history->Local.IncludeSecrets() && revision.Snapshot().IncludeSecrets();
            // Built again only when the secrets must go: building parses and hashes.
            CloudSnapshot snapshot = secrets == revision.Snapshot().IncludeSecrets()
                                         ? revision.Snapshot()
                                         : CloudSnapshot(revision.Snapshot().Sections(), secrets);
            m_rows.append({revision, std::move(snapshot), m_history->Heads.contains(revision.Id())});
        }
        const auto local = std::make_shared<const LocalSide>(m_history->Local);
        for (qsizetype index = 0; index < m_rows.size(); ++index) {
            // A line's texts are made when it is first painted.
            LstVersions->addItem(new VersionItem(
                [row = m_rows[index], last = index == m_rows.size() - 1, local] { return LineOf(row, last, *local); }));
        }
    }
    LstVersions->clearSelection();
    if (!m_history)
        TxtNote->setText(QStringLiteral("暂时无法读取云端记录"));
    else if (m_history->Revisions.isEmpty())
        TxtNote->setText(QStringLiteral("云端还没有记录"));
    else
        TxtNote->setText(QStringLiteral("云端 ") + QString::number(m_history->Revisions.size()) +
                         QStringLiteral(" 条 · 本机置顶、按发布时间排列"));
    FitListHeight();
}

void CloudVersionsWindow::RenderStatus()
{
    QString status;
    QString mode;
    const QString kept = QStringLiteral("保留最近 ") + QString::number(KeptVersions);
    if (m_applying) {
        status = QStringLiteral("正在应用所选配置，请稍候…");
        mode = QStringLiteral("完成前请保持窗口打开。");
    } else if (m_loading) {
        status = QStringLiteral("正在读取云端版本…");
        mode = QStringLiteral("仅查询历史，不会上传或恢复配置。");
    } else if (m_loadError) {
        status = *m_loadError;
        mode = QStringLiteral("刷新记录后再选择版本。");
    } else if (m_resultMessage) {
        status = *m_resultMessage;
        mode = kept + QStringLiteral(" 个版本 · 旧历史自动清理。");
    } else {
        status = m_report.Message;
        if (m_report.State == CloudSyncState::Synced && m_report.LastSuccess) {
            const qint64 ms = (m_report.LastSuccess->Ticks() - 621355968000000000LL) / 10000;
            status = QStringLiteral("已同步 · ") +
                     QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("MM-dd HH:mm"));
        } else if (m_report.State == CloudSyncState::Disabled && m_history) {
            status = QStringLiteral("云端版本记录已加载 · 自动同步已关闭。");
        }
        mode = m_report.State == CloudSyncState::Conflict
                   ? QStringLiteral("分叉未解决时保留双方历史，解决后自动清理旧版本。")
                   : kept + QStringLiteral(" 个版本 · 恢复会发布新版本。");
    }
    TxtStatus->setText(status);
    TxtMode->setText(mode);
}

bool CloudVersionsWindow::LocalDiffers() const
{
    if (m_report.State == CloudSyncState::Conflict)
        return true;
    if (!m_history)
        return false;
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [this](const VersionRow& row) {
        return row.Revision && row.Head && row.Snapshot.Hash() != m_history->Local.Hash();
    });
}

bool CloudVersionsWindow::Usable(const VersionRow& row) const
{
    if (!m_history)
        return false;
    if (!row.Revision)
        return LocalDiffers();
    return row.Snapshot.Hash() != m_history->Local.Hash() || m_report.State == CloudSyncState::Conflict;
}

void CloudVersionsWindow::UpdateAction()
{
    const bool busy = m_loading || m_applying || m_report.State == CloudSyncState::Checking;
    // A panel takes its button's state; the button alone would read the
    // panel's once the panel was disabled.
    const auto enable = [](QWidget* panel, QWidget* button, bool enabled) {
        button->setEnabled(enabled);
        if (panel)
            panel->setEnabled(enabled);
    };
    enable(PnlRefresh, BtnRefresh, !m_loading && !m_applying);
    enable(nullptr, LstVersions, !m_applying);
    enable(PnlCancel, BtnCancel, !m_applying);
    enable(nullptr, BtnClose, !m_applying);
    enable(PnlConfirmAction, BtnConfirm, !busy);
    BtnConfirm->setText(m_applying ? QStringLiteral("应用中…") : QStringLiteral("确认使用"));

    if (!m_selected)
        BtnUseVersion->setText(QStringLiteral("请选择版本"));
    else if (!m_selected->Revision)
        BtnUseVersion->setText(QStringLiteral("使用本机版本"));
    else
        BtnUseVersion->setText(m_selected->Head ? QStringLiteral("使用此版本") : QStringLiteral("恢复此版本"));
    const bool usable = m_selected && Usable(*m_selected);
    enable(PnlUseVersion, BtnUseVersion, !busy && m_service && usable);

    if (!m_service)
        TxtSelectionHint->setText(QStringLiteral("云同步服务未就绪，请重启应用后重试。"));
    else if (!m_selected)
        TxtSelectionHint->setText(QStringLiteral("在上方表格里选择一行记录。"));
    else if (!m_selected->Revision && !LocalDiffers())
        TxtSelectionHint->setText(QStringLiteral("当前本机配置已保留，无需重复发布。"));
    else
        TxtSelectionHint->setText(usable ? QStringLiteral("将整份使用所选配置，当前云端连接与设备路径保留本机。")
                                         : QStringLiteral("此版本与本机配置一致。"));
}

void CloudVersionsWindow::ShowChoicePanels(bool confirming)
{
    PnlUseVersion->setVisible(!confirming);
    TxtSelectionHint->setVisible(!confirming);
    PnlConfirm->setVisible(confirming);
    TxtConfirm->setVisible(confirming);
}

void CloudVersionsWindow::OnVersionSelected()
{
    if (m_applying)
        return;
    const QList<QListWidgetItem*> items = LstVersions->selectedItems();
    const int index = items.isEmpty() ? -1 : LstVersions->row(items.constFirst());
    m_selected = index >= 0 && index < m_rows.size() ? std::optional<VersionRow>(m_rows[index]) : std::nullopt;
    ShowChoicePanels(false);
    UpdateAction();
}

void CloudVersionsWindow::OnUseVersionClick()
{
    if (!BtnUseVersion->isEnabled() || !m_selected)
        return;
    m_resultMessage.reset();
    TxtConfirm->setText(!m_selected->Revision ? QStringLiteral("确认使用当前本机配置？")
                                              : QStringLiteral("确认使用「") + TimeText(*m_selected->Revision) +
                                                    QStringLiteral("」的配置？"));
    ShowChoicePanels(true);
}

void CloudVersionsWindow::OnCancelChoiceClick()
{
    if (m_applying)
        return;
    ShowChoicePanels(false);
    UpdateAction();
}

QCoro::Task<void> CloudVersionsWindow::ConfirmAsync()
{
    if (!m_selected || !m_history || m_applying || !BtnUseVersion->isEnabled() || !m_service)
        co_return;
    QPointer<CloudVersionsWindow> self(this);
    const CloudSyncChoice choice{m_history->ChoiceToken, m_selected->Revision
                                                             ? std::optional<QString>(m_selected->Revision->Id())
                                                             : std::nullopt};
    m_applying = true;
    UpdateAction();
    RenderStatus();
    try {
        if (m_saveSettings)
            m_saveSettings();
        co_await m_service->SynchronizeAsync(choice);
        if (!self)
            co_return;
        if (m_service) {
            m_report = m_service->Report();
            m_resultMessage = m_report.Message;
        }
        ShowChoicePanels(false);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_resultMessage = QStringLiteral("使用版本未完成：") + QString::fromUtf8(error.what());
    }
    m_applying = false;
    UpdateAction();
    RenderStatus();
    (void)RefreshAsync();
}

void CloudVersionsWindow::OnReportChanged()
{
    if (m_closed || !m_service)
        return;
    m_report = m_service->Report();
    RenderStatus();
    UpdateAction();
}

void CloudVersionsWindow::CopyVersionId(const QString& id)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(id);
}

void CloudVersionsWindow::reject()
{
    if (m_applying)
        return;
    QDialog::reject();
}

void CloudVersionsWindow::done(int result)
{
    if (m_applying)
        return;
    m_closed = true;
    m_windowLifetime.request_stop();
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    QDialog::done(result);
}

void CloudVersionsWindow::closeEvent(QCloseEvent* event)
{
    if (m_applying) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool CloudVersionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is seen before the focused control, which may keep it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && isActiveWindow()) {
            reject();
            return true;
        }
    }
    if (event->type() == QEvent::Expose && watched == windowHandle() && !m_onScreen && windowHandle()->isExposed()) {
        // While the window manager maps the window it may report places from
        // before the window's own; none of them was the user's doing.
        m_onScreen = true;
        KeepPlacement();
    }
    return QDialog::eventFilter(watched, event);
}

void CloudVersionsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CloudVersionsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_closed || m_opened)
        return;
    m_opened = true;
    if (parentWidget() && parentWidget()->window()->isVisible()) {
        const QWidget* owner = parentWidget()->window();
        m_anchor = owner->frameGeometry().center();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_anchor = screen->availableGeometry().center();
    }
    FitListHeight();
    KeepPlacement();
    (void)RefreshAsync();
}

void CloudVersionsWindow::mousePressEvent(QMouseEvent* event)
{
    // The title bar drags the window; from then on it stays where it is put.
    if (event->button() == Qt::LeftButton && event->position().y() < 40) {
        m_anchor.reset();
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
        FitListHeight();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CloudVersionsWindow::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (!m_placing && m_onScreen) {
        m_anchor.reset();
        FitListHeight();
    }
}

void CloudVersionsWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitListHeight();
    KeepPlacement();
}

void CloudVersionsWindow::KeepPlacement()
{
    if (!m_anchor || height() <= 0)
        return;
    QPoint target = *m_anchor - QPoint(width() / 2, height() / 2);
    const QScreen* screen = QGuiApplication::screenAt(*m_anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        target.setX(target.x() < area.left() ? area.left() : std::min(target.x(), area.right() + 1 - width()));
        target.setY(target.y() < area.top() ? area.top() : std::min(target.y(), area.bottom() + 1 - height()));
        target.setX(std::max(target.x(), area.left()));
        target.setY(std::max(target.y(), area.top()));
    }
    if (target == pos())
        return;
    m_placing = true;
    move(target);
    m_placing = false;
}

void CloudVersionsWindow::FitListHeight()
{
    const QScreen* screen = this->screen();
    if (!screen || !LayoutRoot)
        return;
    const double available = screen->availableGeometry().height();
    const int chrome = LayoutRoot->height() - LstVersions->height();
    if (chrome <= 0)
        return;
    const double fitted = std::max(0.0, std::min(available * 0.55, available - chrome - 32));
    if (std::abs(fitted - LstVersions->maximumHeight()) > 0.5)
        LstVersions->setMaximumHeight(int(fitted));
}
} // namespace Ostrane::Windows
