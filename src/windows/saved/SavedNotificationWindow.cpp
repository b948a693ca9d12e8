#include "windows/saved/SavedNotificationWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/ScreenPixels.h"
#include "controls/WrappingTextBlock.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "windows/saved/FileManagerOpener.h"
#include "windows/saved/SavedNotificationPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <exception>

namespace Ostrane::Windows {

using Core::AppLogger;
using Themes::ThemeResolver;

namespace {

QFont CardFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

SavedNotificationWindow::SavedNotificationWindow(const QString& savedPath, const std::optional<QString>& title,
                                                 SavedNotificationCountdown::Clock clock)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_content(savedPath, title)
    , m_countdown(std::move(clock))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SavedNotificationContent::DefaultTitle());
    setFont(CardFont(12));
    Themes::Workspace::IncludeInto(this);

    m_timer.setInterval(SavedNotificationCountdown::TickInterval);
    connect(&m_timer, &QTimer::timeout, this, &SavedNotificationWindow::OnAutoCloseTimerTick);
    connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, this,
            &SavedNotificationWindow::ApplyTextColors);

    BuildLayout();
}

QWidget* SavedNotificationWindow::Card() const
{
    return m_card;
}

void SavedNotificationWindow::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    const int m = SavedNotificationPlacement::ShadowMargin;
    outer->setContentsMargins(m, m, m, m);

    m_card = new Controls::ContinuousBorder(this);
    m_card->setObjectName(QStringLiteral("Card"));
    m_card->SetPadding(QMarginsF(18, 14, 18, 14));
    m_card->SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    m_card->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    m_card->SetBorderThickness(1);
    m_card->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    m_card->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    outer->addWidget(m_card);

    auto* grid = new QWidget;
    auto* columns = new QGridLayout(grid);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->setColumnStretch(1, 1);

    auto* dotHost = new QWidget;
    auto* dotLayout = new QVBoxLayout(dotHost);
    dotLayout->setContentsMargins(0, 5, 12, 0);
    auto* dot = new Controls::ContinuousBorder;
    dot->setObjectName(QStringLiteral("AccentDot"));
    dot->setFixedSize(10, 10);
    dot->SetCornerRadius(Controls::CornerRadius(5));
    dot->SetBackgroundResource(QStringLiteral("OztAccentBrush"));
    dotLayout->addWidget(dot);
    columns->addWidget(dotHost, 0, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(5);
    m_title = new QLabel(m_content.TitleText());
    m_title->setObjectName(QStringLiteral("TxtTitle"));
    m_title->setFont(CardFont(17, QFont::DemiBold));
    m_title->setTextFormat(Qt::PlainText);
    m_path = new Controls::WrappingTextBlock(m_content.PathText());
    m_path->setObjectName(QStringLiteral("TxtSavedPath"));
    m_path->setFont(CardFont(12));
    m_path->SetMaximumTextHeight(38); // two lines
    m_hint = new QLabel(SavedNotificationContent::HintText());
    m_hint->setObjectName(QStringLiteral("TxtHint"));
    m_hint->setFont(CardFont(11));
    m_hint->setTextFormat(Qt::PlainText);
    texts->addWidget(m_title);
    texts->addWidget(m_path);
    texts->addWidget(m_hint);
    columns->addLayout(texts, 0, 1);

    m_card->SetChild(grid);
    ApplyTextColors();

    const int height = outer->hasHeightForWidth() ? outer->totalHeightForWidth(WindowWidth) : sizeHint().height();
    setFixedSize(WindowWidth, height);
}

void SavedNotificationWindow::ApplyTextColors()
{
    const auto paint = [this](QWidget* label, const QString& key) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         ThemeResolver::Instance().BrushColorOr(this, key, palette.color(QPalette::WindowText)));
        label->setPalette(palette);
    };
    paint(m_title, QStringLiteral("OztTextPrimaryBrush"));
    paint(m_path, QStringLiteral("OztTextSecondaryBrush"));
    paint(m_hint, QStringLiteral("OztAccentBrush"));
}

void SavedNotificationWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        OnOpened();
    }
}

void SavedNotificationWindow::OnOpened()
{
    PositionAtBottomCenter();
    StartAutoClose(SavedNotificationCountdown::OpenDuration);
}

void SavedNotificationWindow::PositionAtBottomCenter()
{
    if (windowHandle() == nullptr)
        return;
    try {
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect workArea =
            primary != nullptr ? SavedNotificationPlacement::WorkArea(
                                     true, Controls::ScreenPixels::ToPhysical(*primary, primary->availableGeometry()),
                                     Controls::ScreenPixels::ToPhysical(*primary, primary->geometry()))
                               : SavedNotificationPlacement::WorkArea(false, {}, {});
        const QPoint physical =
            SavedNotificationPlacement::PositionAtBottomCenter(workArea, devicePixelRatioF(), width(), height());
        move(primary != nullptr ? Controls::ScreenPixels::FromPhysical(*primary, physical) : physical);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("SavedNotificationWindow.PositionAtBottomCenter: 定位失败：") +
                        QString::fromUtf8(error.what()));
    }
}

void SavedNotificationWindow::StartAutoClose(std::chrono::milliseconds duration)
{
    if (m_closed)
        return;
    m_countdown.Start(duration);
    SyncTimer();
}

void SavedNotificationWindow::PauseAutoClose()
{
    m_countdown.Pause();
    SyncTimer();
}

void SavedNotificationWindow::ResumeAutoClose()
{
    // Hiding a closed card sends it a last leave event.
    if (m_closed)
        return;
    m_countdown.Resume();
    SyncTimer();
}

void SavedNotificationWindow::OnAutoCloseTimerTick()
{
    if (m_countdown.Tick()) {
        SyncTimer();
        close();
    }
}

void SavedNotificationWindow::SyncTimer()
{
    if (!m_countdown.IsRunning())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void SavedNotificationWindow::OpenSavedLocation()
{
    m_countdown.Stop();
    SyncTimer();
    const auto warn = [](const QString& message) {
        AppLogger::Warn(QStringLiteral("SavedNotificationWindow.OpenSavedLocation: 打开保存位置失败：") + message);
    };
    try {
        const SavedNotificationContent::OpenTarget target = m_content.ResolveOpenTarget();
        switch (target.Kind) {
        case SavedNotificationContent::OpenKind::SelectFile:
            FileManagerOpener::ShowItem(target.Path, warn);
            break;
        case SavedNotificationContent::OpenKind::OpenFolder:
            if (!FileManagerOpener::OpenFolder(target.Path))
                warn(QStringLiteral("无法打开文件夹 ") + target.Path);
            break;
        case SavedNotificationContent::OpenKind::None:
            break;
        }
    } catch (const std::exception& error) {
        warn(QString::fromUtf8(error.what()));
    }
    close();
}

void SavedNotificationWindow::closeEvent(QCloseEvent* event)
{
    m_closed = true;
    m_countdown.Stop();
    SyncTimer();
    m_timer.disconnect(this);
    QWidget::closeEvent(event);
}

void SavedNotificationWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    PauseAutoClose();
}

void SavedNotificationWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    ResumeAutoClose();
}

void SavedNotificationWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    OpenSavedLocation();
}

void SavedNotificationWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    close();
}

} // namespace Ostrane::Windows
