#include "windows/update/UpdateWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/PrivateTempFolder.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/TitleCloseButton.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/update/UpdateWindowText.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <exception>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::AppLogger;
using Core::UpdateService;

const QString Muted = QStringLiteral("OztTextTertiaryBrush");
const QString Primary = QStringLiteral("OztTextPrimaryBrush");

UpdateWindow::Environment& Hooks()
{
    static UpdateWindow::Environment hooks;
    return hooks;
}

UpdateWindow::Environment Completed(UpdateWindow::Environment environment)
{
    const UpdateWindow::Environment& hooks = Hooks();
    if (!environment.Delay)
        environment.Delay = hooks.Delay;
    if (!environment.Delay) {
        environment.Delay = [](int ms, QObject* context, std::function<void()> done) {
            QTimer::singleShot(ms, context, std::move(done));
        };
    }
    if (!environment.NowMs) {
        environment.NowMs = [] {
            static const QElapsedTimer clock = [] {
                QElapsedTimer started;
                started.start();
                return started;
            }();
            return clock.elapsed();
        };
    }
    if (!environment.ExecutablePath)
        environment.ExecutablePath = hooks.ExecutablePath;
    if (!environment.ExecutablePath)
        environment.ExecutablePath = [] { return QCoreApplication::applicationFilePath(); };
    if (!environment.TempFolder)
        environment.TempFolder = hooks.TempFolder;
    if (!environment.TempFolder)
        environment.TempFolder = [] { return Core::PrivateTempFolder::Path(); };
    if (!environment.PrepareExit)
        environment.PrepareExit = hooks.PrepareExit;
    if (!environment.Start)
        environment.Start = hooks.Start;
    if (!environment.Exit)
        environment.Exit = hooks.Exit;
    if (!environment.Exit)
        environment.Exit = [] { QCoreApplication::exit(0); };
    return environment;
}

QString MessageOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

StyledButton* Button(const QString& text, const char* name, bool primary = false)
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    StyleClasses::Set(button, QStringLiteral("updateAction"));
    StyleClasses::Set(button, primary ? QStringLiteral("primary") : QStringLiteral("secondary"));
    button->setMinimumSize(108, 34);
    if (primary) {
        QFont font = button->font();
        font.setWeight(QFont::DemiBold);
        button->setFont(font);
    }
    return button;
}

QWidget* Column(int spacing, std::initializer_list<QWidget*> children, const char* name = nullptr,
                Qt::Alignment alignment = {})
{
    auto* panel = new QWidget;
    if (name)
        panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child, 0, alignment);
    return panel;
}

QWidget* Badge(const QString& background, const QString& path, const QString& stroke)
{
    auto* badge = new Controls::ContinuousBorder;
    badge->SetBackgroundResource(background);
    badge->SetCornerRadius(Controls::CornerRadius(20));
    badge->setFixedSize(40, 40);
    auto* icon = new Controls::StyledPath;
    icon->SetData(path);
    icon->SetBoxSize(20, 20);
    icon->SetStretch(Controls::StyledPath::Stretch::Uniform);
    icon->SetStrokeResource(stroke);
    icon->SetStrokeThickness(2);
    icon->setFixedSize(20, 20);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(icon);
    badge->SetChild(holder);
    return badge;
}

QString Mb(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1);
}

} // namespace

void UpdateWindow::SetApplicationHooks(Environment hooks)
{
    Hooks() = std::move(hooks);
}

UpdateWindow::UpdateWindow(bool silent, std::optional<Core::UpdateInfo> info, Environment environment)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_environment(Completed(std::move(environment)))
    , m_info(std::move(info))
    , m_silent(silent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(QStringLiteral("软件更新 - Tamrix"));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(13);
    setFont(base);
    setFixedWidth(WindowWidth);
    setMinimumHeight(220);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    BuildLayout();
    StyleClasses::RestyleDescendants(this);
    UpdateThemeIcons();
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            [this] { UpdateThemeIcons(); });

    connect(BtnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(BtnLater, &QAbstractButton::clicked, this, &QWidget::close);
    connect(BtnCancel, &QAbstractButton::clicked, this, [this] { OnCancelClick(); });
    connect(BtnRetry, &QAbstractButton::clicked, this, [this] { (void)CheckAsync(); });
    connect(BtnUpdate, &QAbstractButton::clicked, this, [this] { (void)OnUpdateClick(); });
    ShowChecking();
    // Styles are settled here rather than in the first paint.
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
}

UpdateWindow::~UpdateWindow()
{
    if (m_cancel)
        m_cancel->request_stop();
}

void UpdateWindow::Start()
{
    const auto present = [this] {
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();
        raise();
        activateWindow();
    };
    if (m_info) {
        ShowAvailable();
        present();
        return;
    }
    if (!m_silent) {
        present();
        (void)CheckAsync();
        return;
    }
    // Silent: shown only when the check finds something.
    const QPointer<UpdateWindow> self(this);
    [](QPointer<UpdateWindow> window, std::function<void()> show) -> QCoro::Task<void> {
        QCoro::Task<void> checking = window->CheckAsync();
        co_await std::move(checking);
        if (window && window->m_state == State::Available)
            show();
    }(self, present);
}

void UpdateWindow::BuildLayout()
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    rows->addWidget(BuildTitleBar());

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("ImgLogo"));
    logo->setFixedSize(40, 40);
    TxtCurrentVersion = UpdateWindowText(QStringLiteral("当前版本 v") + UpdateService::CurrentVersion(), 12, Muted,
                                         "TxtCurrentVersion");
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(logo);
    headerRow->addWidget(
        Column(2, {UpdateWindowText(QStringLiteral("Tamrix"), 18, Primary, "TxtProduct", 700), TxtCurrentVersion}), 1);

    auto* busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(220, 4);
    TextBlock* checking = UpdateWindowText(QStringLiteral("正在检查更新…"), 13, Muted);
    checking->setAlignment(Qt::AlignCenter);
    PanelChecking = Column(10, {busy, checking}, "PanelChecking", Qt::AlignHCenter);

    TxtNewVersion = UpdateWindowText({}, 17, QStringLiteral("OztAccentBrush"), "TxtNewVersion", 700);
    TxtUpdateDate = UpdateWindowText({}, 12, Muted, "TxtUpdateDate");
    auto* versionRow = new QWidget;
    auto* versionLayout = new QHBoxLayout(versionRow);
    versionLayout->setContentsMargins(0, 0, 0, 0);
    versionLayout->setSpacing(8);
    versionLayout->addWidget(UpdateWindowText(QStringLiteral("发现新版本"), 16, Primary, nullptr, 600));
    versionLayout->addWidget(TxtNewVersion);
    versionLayout->addStretch(1);
    versionLayout->addWidget(TxtUpdateDate);
    TxtChangelog = new Controls::SelectableMarkdownTextBlock;
    TxtChangelog->setObjectName(QStringLiteral("TxtChangelog"));
    TxtChangelog->SetBaseFontSize(13);
    TxtChangelog->SetUseWorkspaceAppearance(true);
    auto* notesScroll = new QScrollArea;
    notesScroll->setWidgetResizable(true);
    notesScroll->setFrameShape(QFrame::NoFrame);
    notesScroll->setMaximumHeight(220);
    notesScroll->setWidget(TxtChangelog);
    // The scroller fills the widget it takes, which a see-through widget
    // paints black: the notes lie on the box.
    TxtChangelog->setAutoFillBackground(false);
    notesScroll->viewport()->setAutoFillBackground(false);
    auto* notesBox = new Controls::ContinuousBorder;
    notesBox->SetBackgroundResource(QStringLiteral("OztInputBgBrush"));
    notesBox->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    notesBox->SetBorderThickness(1);
    notesBox->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    notesBox->SetPadding(QMarginsF(10, 8, 10, 8));
    notesBox->SetChild(notesScroll);
    PanelAvailable = Column(10, {versionRow, notesBox}, "PanelAvailable");

    TxtNoUpdateHint = UpdateWindowText({}, 12, Muted, "TxtNoUpdateHint");
    PanelNoUpdate =
        Column(8,
               {Badge(QStringLiteral("OztOkBgBrush"), QStringLiteral("M4 12l5 5L20 6"), QStringLiteral("OztOkBrush")),
                UpdateWindowText(QStringLiteral("已是最新版本"), 16, Primary, nullptr, 600), TxtNoUpdateHint},
               "PanelNoUpdate", Qt::AlignHCenter);

    TxtDownloadStatus = UpdateWindowText({}, 13, Primary, "TxtDownloadStatus", 600);
    PbDownload = new QProgressBar;
    PbDownload->setObjectName(QStringLiteral("PbDownload"));
    PbDownload->setRange(0, 100);
    PbDownload->setTextVisible(false);
    PbDownload->setFixedHeight(6);
    TxtDownloadDetail = UpdateWindowText({}, 12, Muted, "TxtDownloadDetail");
    PanelDownloading = Column(8, {TxtDownloadStatus, PbDownload, TxtDownloadDetail}, "PanelDownloading");
    PanelDownloading->setMinimumHeight(96);

    TxtError = UpdateWindowText({}, 12, Muted, "TxtError");
    TxtError->setWordWrap(true);
    TxtError->setMaximumWidth(400);
    PanelError = Column(8,
                        {Badge(QStringLiteral("OztDangerBgBrush"),
                               QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 "
                                              "15h-2v-2h2v2zm0-4h-2V7h2v6z"),
                               QStringLiteral("OztDangerBrush")),
                         UpdateWindowText(QStringLiteral("更新失败"), 16, Primary, nullptr, 600), TxtError},
                        "PanelError", Qt::AlignHCenter);

    auto* body = Column(14, {header, PanelChecking, PanelAvailable, PanelNoUpdate, PanelDownloading, PanelError});
    body->layout()->setContentsMargins(20, 8, 20, 12);
    rows->addWidget(body);

    BtnCancel = Button(QStringLiteral("取消下载"), "BtnCancel");
    BtnRetry = Button(QStringLiteral("重试"), "BtnRetry");
    BtnLater = Button(QStringLiteral("关闭"), "BtnLater");
    BtnUpdate = Button(QStringLiteral("立即更新"), "BtnUpdate", true);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 4, 20, 16);
    footer->setSpacing(10);
    footer->addStretch(1);
    for (StyledButton* button : {BtnCancel, BtnRetry, BtnLater, BtnUpdate})
        footer->addWidget(button);
    rows->addLayout(footer);
}

QWidget* UpdateWindow::BuildTitleBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->setFixedHeight(34);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 2, 0);
    TextBlock* caption = UpdateWindowText(QStringLiteral("软件更新"), 12, Primary, "TxtWindowTitle", 600);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(caption, 1, Qt::AlignVCenter);
    BtnClose = Controls::MakeTitleCloseButton(QStringLiteral("BtnClose"), {QStringLiteral("closeBtn")},
                                              QStringLiteral("关闭"));
    row->addWidget(BtnClose, 0, Qt::AlignVCenter);
    bar->installEventFilter(this);
    m_titleBar = bar;
    return bar;
}

bool UpdateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleBar && m_titleMove.Filter(m_titleBar, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void UpdateWindow::UpdateThemeIcons()
{
    try {
        const bool dark = Themes::ThemeResolver::Instance().VariantOf(this) == Themes::ThemeVariant::Dark;
        const QIcon icon = Themes::AppIcon::Draw(dark);
        setWindowIcon(icon);
        if (auto* logo = findChild<QLabel*>(QStringLiteral("ImgLogo")))
            logo->setPixmap(icon.pixmap(40, 40));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("UpdateWindow.UpdateThemeIcons: ") + MessageOf(error));
    }
}

void UpdateWindow::HideAllPanels()
{
    for (QWidget* panel : {PanelChecking, PanelAvailable, PanelNoUpdate, PanelDownloading, PanelError})
        panel->hide();
    for (QWidget* button : {BtnCancel, BtnRetry, BtnLater, BtnUpdate})
        button->hide();
}

void UpdateWindow::ShowChecking()
{
    HideAllPanels();
    m_state = State::Checking;
    PanelChecking->show();
}

void UpdateWindow::ShowAvailable()
{
    HideAllPanels();
    m_state = State::Available;
    TxtNewVersion->setText(u'v' + m_info->Version);
    TxtUpdateDate->setText(m_info->UpdatedAt.isEmpty() ? QString() : m_info->UpdatedAt + QStringLiteral(" 发布"));
    TxtChangelog->SetMarkdown(m_info->Changelog.trimmed().isEmpty() ? QStringLiteral("本次更新内容请见发布说明。")
                                                                    : m_info->Changelog);
    BtnLater->setText(m_silent ? QStringLiteral("稍后提醒") : QStringLiteral("关闭"));
    PanelAvailable->show();
    BtnLater->show();
    BtnUpdate->show();
}

void UpdateWindow::ShowNoUpdate()
{
    HideAllPanels();
    m_state = State::NoUpdate;
    TxtNoUpdateHint->setText(QStringLiteral("当前 v") + UpdateService::CurrentVersion() +
                             QStringLiteral(" 已是官方最新版本"));
    BtnLater->setText(QStringLiteral("关闭"));
    PanelNoUpdate->show();
    BtnLater->show();
}

void UpdateWindow::ShowDownloading()
{
    HideAllPanels();
    m_state = State::Downloading;
    PbDownload->setValue(0);
    TxtDownloadStatus->setText(QStringLiteral("正在下载更新…"));
    TxtDownloadDetail->setText(QStringLiteral("正在连接下载服务器…"));
    PanelDownloading->show();
    BtnCancel->show();
}

void UpdateWindow::ShowError(const QString& message)
{
    HideAllPanels();
    m_state = State::Error;
    TxtError->setText(message);
    BtnLater->setText(QStringLiteral("关闭"));
    PanelError->show();
    BtnRetry->show();
    BtnLater->show();
}

void UpdateWindow::CloseUnseen()
{
    emit ClosedUnseen();
    close();
}

QCoro::Task<void> UpdateWindow::CheckAsync()
{
    ShowChecking();
    const QPointer<UpdateWindow> self(this);
    std::optional<Core::UpdateInfo> found;
    QString failure;
    try {
        QCoro::Task<Core::UpdateInfo> checking = UpdateService::CheckAsync();
        Core::UpdateInfo info = co_await std::move(checking);
        found = std::move(info);
    } catch (const std::exception& error) {
        failure = MessageOf(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty() && UpdateService::HasNewer(found)) {
        m_info = std::move(found);
        ShowAvailable();
    } else if (m_silent) {
        CloseUnseen();
    } else if (failure.isEmpty()) {
        ShowNoUpdate();
    } else {
        ShowError(QStringLiteral("无法连接更新服务器，请检查网络后重试。\n") + failure);
    }
}

QCoro::Task<void> UpdateWindow::OnUpdateClick()
{
    if (!m_info || m_cancel)
        co_return;
    ShowDownloading();
    const QPointer<UpdateWindow> self(this);
    const Core::UpdateInfo info = *m_info;
    const QString executable = m_environment.ExecutablePath();
    const QString folder = m_environment.TempFolder();
    QString tempPath;
    if (!folder.isEmpty())
        tempPath = QDir(folder).filePath(TempPrefix + QUuid::createUuid().toString(QUuid::Id128));
    m_tempPath = tempPath;
    // The partial or finished download goes however this ends; the ".new" copy stays.
    const std::shared_ptr<void> removeTemp(nullptr, [tempPath](void*) {
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
    });
    std::stop_source cancel;
    m_cancel = cancel;
    const std::function<qint64()> now = m_environment.NowMs;
    const qint64 started = now();
    const auto report = [self, now, started](qint64 done, qint64 total) {
        if (self)
            self->ShowProgress(done, total, now() - started);
    };
    QString failure;
    bool canceled = false;
    try {
        if (executable.isEmpty())
            throw std::runtime_error(QStringLiteral("无法定位当前程序路径。").toStdString());
        if (tempPath.isEmpty())
            throw std::runtime_error(QStringLiteral("无法使用临时文件夹。").toStdString());
        QCoro::Task<void> downloading = UpdateService::DownloadAsync(info, tempPath, report, cancel.get_token());
        co_await std::move(downloading);
        const QString fresh = executable + QStringLiteral(".new");
        QFile::remove(fresh);
        if (!QFile::copy(tempPath, fresh))
            throw std::runtime_error(QStringLiteral("无法写入 %1").arg(fresh).toStdString());
        if (self)
            self->m_newExecutablePath = fresh;
    } catch (const Core::OperationCanceledError&) {
        canceled = true;
    } catch (const std::exception& error) {
        canceled = cancel.stop_requested();
        failure = MessageOf(error);
    }
    if (!self)
        co_return;
    m_cancel.reset();
    m_tempPath.clear();
    if (canceled) {
        ShowAvailable();
        co_return;
    }
    if (!failure.isEmpty()) {
        AppLogger::Error(QStringLiteral("UpdateWindow: 下载更新失败: ") + failure);
        ShowError(QStringLiteral("下载更新失败：\n") + failure);
        co_return;
    }
    BtnCancel->hide();
    TxtDownloadStatus->setText(QStringLiteral("下载完成，正在重启软件…"));
    PbDownload->setValue(100);
    TxtDownloadDetail->setText(QStringLiteral("即将自动启动新版本…"));
    m_environment.Delay(RestartDelayMs, this, [self] {
        if (self)
            self->RestartAndApplyUpdate();
    });
}

void UpdateWindow::ShowProgress(qint64 done, qint64 total, qint64 elapsedMs)
{
    if (total > 0) {
        PbDownload->setValue(static_cast<int>(done * 100 / total));
        const double seconds = static_cast<double>(elapsedMs) / 1000.0;
        const double speed = seconds > 0.3 ? (static_cast<double>(done) / 1048576.0) / seconds : 0.0;
        TxtDownloadDetail->setText(Mb(done) + QStringLiteral(" / ") + Mb(total) + QStringLiteral(" MB（") +
                                   QString::number(speed, 'f', 1) + QStringLiteral(" MB/s）"));
    } else {
        PbDownload->setValue(0);
        TxtDownloadDetail->setText(Mb(done) + QStringLiteral(" MB 已下载"));
    }
}

void UpdateWindow::OnCancelClick()
{
    if (m_cancel)
        m_cancel->request_stop();
}

void UpdateWindow::RestartAndApplyUpdate()
{
    if (m_newExecutablePath.isEmpty())
        return;
    const QString executable = m_environment.ExecutablePath();
    try {
        UpdateService::LaunchSelfReplace(executable, m_environment.Start);
    } catch (const std::exception& error) {
        // The old executable still runs here; leaving would leave the user
        // without a program.
        AppLogger::Error(QStringLiteral("UpdateWindow: 启动自替换失败: ") + MessageOf(error));
        m_newExecutablePath.clear();
        ShowError(QStringLiteral("下载更新失败：\n") + MessageOf(error));
        return;
    }
    m_newExecutablePath.clear();
    if (m_environment.PrepareExit)
        m_environment.PrepareExit();
    m_environment.Exit();
}

void UpdateWindow::closeEvent(QCloseEvent* event)
{
    OnCancelClick();
    QWidget::closeEvent(event);
}

} // namespace Ostrane::Windows
