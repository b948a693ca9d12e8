#include "windows/deps/DepProgressWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/TitleCloseButton.h"
#include "core/deps/DependencyEvents.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/deps/DepProgressBar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::AppLogger;
using Core::DependencyManager;
using Core::DepSnapshot;
using Core::DepState;

namespace {

constexpr int TitleBarHeight = 32;
constexpr qsizetype ShortReasonLength = 20;

TextBlock* Text(const QString& text, double size, const char* brushKey, const char* name = nullptr, int weight = 0)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    if (weight > 0)
        block->SetFontWeight(weight);
    block->SetForegroundResource(QString::fromLatin1(brushKey));
    if (name)
        block->setObjectName(QString::fromLatin1(name));
    return block;
}

StyledButton* Button(const QString& text, const char* name)
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    button->setText(text);
    StyleClasses::Set(button, QStringLiteral("secondary"));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QWidget* Stack(int spacing, std::initializer_list<QWidget*> children, const char* name)
{
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child);
    return panel;
}

QString Mb(qint64 bytes)
{
    return QLocale().toString(static_cast<double>(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

} // namespace

DepProgressWindow::DepProgressWindow(QString componentId, SettingsOpener openSettings, Scheduler scheduler)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_componentId(std::move(componentId))
    , m_openSettings(std::move(openSettings))
    , m_scheduler(std::move(scheduler))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("运行组件 - Tamrix"));
    setWindowIcon(Themes::AppIcon::ForWindow(false));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(13);
    setFont(base);
    setFixedWidth(CardWidth);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    BuildLayout();
    StyleClasses::RestyleDescendants(this);

    connect(BtnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(BtnCancel, &QAbstractButton::clicked, this, [this] { DependencyManager::Cancel(m_componentId); });
    connect(BtnRetry, &QAbstractButton::clicked, this, &DepProgressWindow::OnRetryClick);
    connect(BtnSettings, &QAbstractButton::clicked, this, &DepProgressWindow::OnSettingsClick);
    // The manager signals on its worker; the card renders on its own thread.
    Core::DependencyEvents* events = DependencyManager::Events();
    connect(events, &Core::DependencyEvents::Changed, this, &DepProgressWindow::OnDepSignal, Qt::QueuedConnection);
    connect(events, &Core::DependencyEvents::ProgressTick, this, &DepProgressWindow::OnDepSignal, Qt::QueuedConnection);
    RenderCurrent();
    // Placed before the first show: a move after it would cost the window
    // manager a second configure.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void DepProgressWindow::BuildLayout()
{
    // The 1-pixel border and the fills are painted by the card itself.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    rows->addWidget(BuildTitleBar());

    TxtTitle = Text(QString(), 12.5, "OztTextPrimaryBrush", "TxtTitle", 600);
    Pb = new DepProgressBar;
    Pb->setObjectName(QStringLiteral("Pb"));
    TxtDetail = Text(QString(), 11.5, "OztTextTertiaryBrush", "TxtDetail");
    TxtDetail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TxtEta = Text(QString(), 11.5, "OztTextTertiaryBrush", "TxtEta");
    auto* detailRow = new QWidget;
    m_detailRow = detailRow;
    auto* detailLayout = new QHBoxLayout(detailRow);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(8);
    detailLayout->addWidget(TxtDetail, 1);
    detailLayout->addWidget(TxtEta, 0);
    PanelRunning = Stack(8, {TxtTitle, Pb, detailRow}, "PanelRunning");

    TxtFailTitle = Text(QString(), 12.5, "OztDangerBrush", "TxtFailTitle", 600);
    TxtFailTitle->setWordWrap(true);
    TxtFailWhy = Text(QString(), 11.5, "OztTextTertiaryBrush", "TxtFailWhy");
    TxtFailWhy->setWordWrap(true);
    PanelFailed = Stack(6, {TxtFailTitle, TxtFailWhy}, "PanelFailed");
    PanelFailed->hide();

    auto* body = Stack(8, {PanelRunning, PanelFailed}, "Body");
    m_body = body;
    body->layout()->setContentsMargins(16, 12, 16, 10);
    rows->addWidget(body);

    BtnCancel = Button(QStringLiteral("取消下载"), "BtnCancel");
    BtnRetry = Button(QStringLiteral("重试"), "BtnRetry");
    BtnSettings = Button(QStringLiteral("去设置"), "BtnSettings");
    BtnRetry->hide();
    BtnSettings->hide();
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 2, 16, 12);
    footer->setSpacing(8);
    footer->addStretch(1);
    footer->addWidget(BtnCancel);
    footer->addWidget(BtnRetry);
    footer->addWidget(BtnSettings);
    rows->addLayout(footer);
}

QWidget* DepProgressWindow::BuildTitleBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->setFixedHeight(TitleBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 2, 0);
    TextBlock* caption = Text(QStringLiteral("运行组件"), 12, "OztTextPrimaryBrush", "TxtCardTitle", 600);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(caption, 1, Qt::AlignVCenter);
    BtnClose = Controls::MakeTitleCloseButton(QStringLiteral("BtnClose"), {QStringLiteral("titleIcon")},
                                              QStringLiteral("关闭（下载继续）"));
    row->addWidget(BtnClose, 0, Qt::AlignVCenter);
    bar->installEventFilter(this);
    m_titleBar = bar;
    return bar;
}

QString DepProgressWindow::TitleOf(const QString& componentId)
{
    if (componentId == u"ocr")
        return QStringLiteral("OCR 识别引擎");
    if (componentId == u"matting")
        return QStringLiteral("智能抠图模型");
    if (componentId == u"ffmpeg")
        return QStringLiteral("FFmpeg 录屏引擎");
    return QStringLiteral("运行组件");
}

QString DepProgressWindow::EtaText(qint64 seconds)
{
    if (seconds >= 60)
        return QStringLiteral("剩 ") + QString::number((seconds + 59) / 60) + QStringLiteral(" 分");
    return QStringLiteral("剩 ") + QString::number(seconds) + QStringLiteral(" 秒");
}

QString DepProgressWindow::ShortReason(const QString& error)
{
    QString reason = error;
    const QString prefix = QStringLiteral("下载失败：");
    if (reason.startsWith(prefix))
        reason = reason.mid(prefix.size());
    const qsizetype colon = reason.indexOf(u'：');
    if (colon > 0)
        reason = reason.left(colon);
    if (reason.size() > ShortReasonLength)
        reason = reason.left(ShortReasonLength) + u'…';
    return reason;
}

void DepProgressWindow::Render(const DepSnapshot& snapshot)
{
    switch (snapshot.State) {
    case DepState::Queued:
    case DepState::Downloading:
    case DepState::Verifying:
        m_wasActive = true;
        ShowRunning(snapshot);
        break;
    case DepState::Ready:
        ShowRunning(snapshot);
        ScheduleClose();
        break;
    case DepState::Failed:
        ShowFailed(snapshot.Error);
        break;
    case DepState::Absent:
        if (m_wasActive)
            close();
        else
            ShowRunning(snapshot);
        break;
    }
}

void DepProgressWindow::ShowRunning(const DepSnapshot& snapshot)
{
    PanelFailed->hide();
    BtnRetry->hide();
    BtnSettings->hide();
    PanelRunning->show();
    BtnCancel->show();
    const QString prefix = snapshot.State == DepState::Queued      ? QStringLiteral("正在排队下载 ")
                           : snapshot.State == DepState::Verifying ? QStringLiteral("正在校验并解包 ")
                                                                   : QStringLiteral("正在下载 ");
    TxtTitle->setText(prefix + TitleOf(m_componentId));
    Pb->SetIndeterminate(snapshot.TotalBytes <= 0);
    Pb->SetValue(snapshot.Percent());
    if (snapshot.State == DepState::Queued)
        TxtDetail->setText(QStringLiteral("前面还有组件在下载，请稍候"));
    else if (snapshot.State == DepState::Verifying)
        TxtDetail->setText(QStringLiteral("已下载 ") + Mb(snapshot.TotalBytes) +
                           QStringLiteral("，正在校验文件完整性并解包落位"));
    else if (snapshot.TotalBytes <= 0)
        TxtDetail->setText(Mb(snapshot.DoneBytes) + QStringLiteral(" 已下载"));
    else
        TxtDetail->setText(Mb(snapshot.DoneBytes) + QStringLiteral(" / ") + Mb(snapshot.TotalBytes) +
                           QStringLiteral(" · ") + QLocale().toString(snapshot.BytesPerSecond / 1048576.0, 'f', 1) +
                           QStringLiteral(" MB/s"));
    const qint64 eta = snapshot.EtaSeconds();
    TxtEta->setText(eta < 2 ? QString() : EtaText(eta));
    FitToContent();
}

void DepProgressWindow::ShowFailed(const QString& error)
{
    PanelRunning->hide();
    BtnCancel->hide();
    PanelFailed->show();
    BtnRetry->show();
    BtnSettings->show();
    TxtFailTitle->setText(QStringLiteral("下载失败 · ") + ShortReason(error));
    TxtFailWhy->setText(error);
    FitToContent();
}

void DepProgressWindow::FitToContent()
{
    // A panel not yet on screen passes its texts' new sizes no further up
    // by itself (its layout request waits for it to show): sized from the
    // sizes before, the card would grow again right after its show.
    for (QWidget* panel :
         {m_detailRow, static_cast<QWidget*>(PanelRunning), static_cast<QWidget*>(PanelFailed), m_body})
        panel->updateGeometry();
    adjustSize();
}

void DepProgressWindow::ScheduleClose()
{
    if (std::exchange(m_closeScheduled, true))
        return;
    QPointer<DepProgressWindow> guard(this);
    std::function<void()> closing = [guard] {
        if (guard)
            guard->close();
    };
    if (m_scheduler)
        m_scheduler(CloseAfterReady, std::move(closing));
    else
        QTimer::singleShot(CloseAfterReady, this, closing);
}

void DepProgressWindow::OnDepSignal(const QString& id)
{
    if (id.compare(m_componentId, Qt::CaseInsensitive) == 0)
        RenderCurrent();
}

void DepProgressWindow::RenderCurrent()
{
    Render(DependencyManager::Get(m_componentId));
}

void DepProgressWindow::OnRetryClick()
{
    ShowRunning(DependencyManager::Get(m_componentId));
    // The card is open, so the gate only brings it forward; the run reports here.
    (void)Core::DependencyGate::EnsureAsync(m_componentId);
}

void DepProgressWindow::OnSettingsClick()
{
    close();
    try {
        if (m_openSettings)
            m_openSettings();
    } catch (const std::exception& failure) {
        AppLogger::Warn(QStringLiteral("DepProgressWindow: 打开设置失败：") + QString::fromUtf8(failure.what()));
    }
}

void DepProgressWindow::paintEvent(QPaintEvent*)
{
    const Themes::ThemeResolver& theme = Themes::ThemeResolver::Instance();
    QPainter painter(this);
    const QRect outline = rect();
    painter.fillRect(outline, theme.ResolveBrush(this, QStringLiteral("OztSoftBorderBrush")).value_or(Qt::lightGray));
    painter.fillRect(outline.adjusted(1, 1, -1, -1),
                     theme.ResolveBrush(this, QStringLiteral("OztBackgroundBrush")).value_or(Qt::white));
    painter.fillRect(m_titleBar->geometry(),
                     theme.ResolveBrush(this, QStringLiteral("OztPanelBrush")).value_or(Qt::white));
}

void DepProgressWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    m_closed = event->isAccepted();
}

bool DepProgressWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleBar && m_move.Filter(m_titleBar, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
