#include "windows/recording/PreviewPlaybackControls.h"

#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/recording/FfmpegPlayerSurface.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;

namespace {

constexpr int TrackHeight = 16;
constexpr int TrackMinWidth = 180;
constexpr int ThumbSize = 14;
constexpr int LineHeight = 2;

ContinuousBorder* Bar(QWidget* parent, const QString& name, const QString& brush, double radius)
{
    auto* bar = new ContinuousBorder(parent);
    bar->setObjectName(name);
    bar->SetBackgroundResource(brush);
    bar->SetCornerRadius(Controls::CornerRadius(radius));
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bar;
}

StyledPath* Icon(const QString& name, const QString& markup, bool fill)
{
    auto* path = new StyledPath;
    path->setObjectName(name);
    StyleClasses::Set(path, QStringLiteral("icon"));
    if (fill)
        StyleClasses::Set(path, QStringLiteral("iconFill"));
    path->SetData(markup);
    return path;
}

} // namespace

PreviewSeekTrack::PreviewSeekTrack(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SeekTrack"));
    setFixedHeight(TrackHeight);
    setMinimumWidth(TrackMinWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_line = Bar(this, QStringLiteral("SeekLine"), QStringLiteral("OztSeparatorBrush"), 1);
    m_fill = Bar(this, QStringLiteral("SeekFill"), QStringLiteral("OztPlayerProgressBrush"), 1);
    m_thumb = Bar(this, QStringLiteral("SeekThumb"), QStringLiteral("OztTextPrimaryBrush"), ThumbSize / 2.0);
    m_fill->setGeometry(0, (TrackHeight - LineHeight) / 2, 0, LineHeight);
    m_thumb->setGeometry(-ThumbSize / 2, (TrackHeight - ThumbSize) / 2, ThumbSize, ThumbSize);
}

void PreviewSeekTrack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_line->setGeometry(0, (TrackHeight - LineHeight) / 2, width(), LineHeight);
}

void PreviewSeekTrack::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
    emit Pressed(event->position().x());
}

void PreviewSeekTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        emit Moved(event->position().x());
}

void PreviewSeekTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    emit Released(event->position().x());
}

bool PreviewSeekTrack::event(QEvent* event)
{
    // The implicit grab ends with the window's focus or a grab elsewhere.
    if (m_pressed && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::UngrabMouse ||
                      event->type() == QEvent::Hide)) {
        m_pressed = false;
        emit CaptureLost();
    }
    return QWidget::event(event);
}

PreviewPlaybackControls::PreviewPlaybackControls(Host host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{
    m_group = new QWidget;
    m_group->setObjectName(QStringLiteral("PlayGroup"));
    auto* row = new QHBoxLayout(m_group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_btnPlay = new StyledButton;
    m_btnPlay->setObjectName(QStringLiteral("BtnPlay"));
    StyleClasses::Set(m_btnPlay, QStringLiteral("toolIcon"));
    m_btnPlay->setFocusPolicy(Qt::NoFocus);
    m_btnPlay->setToolTip(QStringLiteral("播放 / 暂停 (Space)"));
    auto* icons = new QWidget;
    auto* iconStack = new QHBoxLayout(icons);
    iconStack->setContentsMargins(0, 0, 0, 0);
    iconStack->setSpacing(0);
    StyledPath* play = Icon(QStringLiteral("IcoPlay"), QStringLiteral("M8 5v14l11-7z"), true);
    play->SetBoxSize(17.8, 17.8);
    StyledPath* pause = Icon(QStringLiteral("IcoPause"), QStringLiteral("M 7 4 L 7 20 M 16 4 L 16 20"), false);
    pause->hide();
    iconStack->addWidget(play);
    iconStack->addWidget(pause);
    m_btnPlay->SetContent(icons);
    m_icoPlay = play;
    m_icoPause = pause;

    m_txtPos = new TextBlock(QStringLiteral("00:00"));
    m_txtPos->setObjectName(QStringLiteral("TxtPos"));
    m_txtPos->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    m_txtPos->SetFontSize(12);
    m_track = new PreviewSeekTrack;
    m_txtDur = new TextBlock(QStringLiteral("00:00"));
    m_txtDur->setObjectName(QStringLiteral("TxtDur"));
    m_txtDur->SetForegroundResource(QStringLiteral("OztTextSecondaryBrush"));
    m_txtDur->SetFontSize(12);
    auto* separator = new ContinuousBorder;
    separator->setObjectName(QStringLiteral("PlaySeparator"));
    separator->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    separator->setFixedSize(1, 16);
    m_separator = separator;

    row->addWidget(m_btnPlay, 0, Qt::AlignVCenter);
    row->addWidget(m_txtPos, 0, Qt::AlignVCenter);
    row->addWidget(m_track, 1, Qt::AlignVCenter);
    row->addWidget(m_txtDur, 0, Qt::AlignVCenter);
    row->addWidget(m_separator, 0, Qt::AlignVCenter);

    connect(m_btnPlay, &QAbstractButton::clicked, this, &PreviewPlaybackControls::OnPlayPauseClick);
    connect(m_track, &PreviewSeekTrack::Pressed, this, &PreviewPlaybackControls::OnSeekPressed);
    connect(m_track, &PreviewSeekTrack::Moved, this, &PreviewPlaybackControls::OnSeekMoved);
    connect(m_track, &PreviewSeekTrack::Released, this, &PreviewPlaybackControls::OnSeekReleased);
    connect(m_track, &PreviewSeekTrack::CaptureLost, this, &PreviewPlaybackControls::OnSeekCaptureLost);
}

PreviewPlaybackControls::~PreviewPlaybackControls() = default;

QString PreviewPlaybackControls::FormatClock(double seconds)
{
    const qint64 total = static_cast<qint64>(Core::RoundHalfEven(std::max(0.0, seconds)));
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

void PreviewPlaybackControls::StartPolling()
{
    if (!m_poll) {
        m_poll = std::make_unique<QTimer>();
        m_poll->setInterval(PollMs);
        connect(m_poll.get(), &QTimer::timeout, this, &PreviewPlaybackControls::PollTick);
    }
    m_poll->start();
}

void PreviewPlaybackControls::StopPolling()
{
    m_poll.reset();
}

bool PreviewPlaybackControls::Usable() const
{
    return m_host.Player && m_host.Player() && !(m_host.Unavailable && m_host.Unavailable());
}

void PreviewPlaybackControls::OnPlayPauseClick()
{
    Core::FfmpegPlayerSurface* player = m_host.Player ? m_host.Player() : nullptr;
    if (!player)
        return;
    if (player->IsPlaying())
        player->Pause();
    else
        player->Play();
    PollTick();
}

void PreviewPlaybackControls::PollTick()
{
    if (!Usable() || (m_host.Closed && m_host.Closed()) || m_dragging)
        return;
    try {
        Core::FfmpegPlayerSurface* player = m_host.Player();
        const qint64 positionMs = player->GetTimeMs();
        const qint64 durationMs = static_cast<qint64>(player->Duration() * 1000.0);
        const double duration = durationMs > 0 ? double(durationMs) / 1000.0 : m_fallback;
        const double position = std::max(0.0, double(positionMs) / 1000.0);
        m_txtPos->setText(FormatClock(position));
        m_txtDur->setText(FormatClock(duration));
        DrawSeek(duration > 0 ? std::clamp(position / duration, 0.0, 1.0) : 0.0);
        const bool playing = player->IsPlaying();
        m_icoPlay->setVisible(!playing);
        m_icoPause->setVisible(playing);
    } catch (...) {
    }
}

void PreviewPlaybackControls::DrawSeek(double fraction)
{
    const int width = m_track->width();
    if (width <= 0)
        return;
    const double filled = fraction * width;
    QWidget* fill = m_track->Fill();
    fill->setGeometry(0, fill->y(), Core::SaturatingRoundToInt(filled), fill->height());
    QWidget* thumb = m_track->Thumb();
    thumb->move(Core::SaturatingRoundToInt(filled - thumb->width() / 2.0), thumb->y());
}

double PreviewPlaybackControls::DurationSec() const
{
    Core::FfmpegPlayerSurface* player = m_host.Player ? m_host.Player() : nullptr;
    const qint64 ms = player ? static_cast<qint64>(player->Duration() * 1000.0) : 0;
    return ms < 1 ? m_fallback : double(ms) / 1000.0;
}

void PreviewPlaybackControls::OnSeekPressed(double x)
{
    if (!Usable() || (m_host.Encoding && m_host.Encoding()))
        return;
    m_dragging = true;
    UpdateSeekPreview(x);
}

void PreviewPlaybackControls::OnSeekMoved(double x)
{
    if (m_dragging)
        UpdateSeekPreview(x);
}

void PreviewPlaybackControls::OnSeekReleased(double x)
{
    if (!m_dragging)
        return;
    UpdateSeekPreview(x);
    m_dragging = false;
    CommitSeek();
}

void PreviewPlaybackControls::OnSeekCaptureLost()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    PollTick();
}

void PreviewPlaybackControls::UpdateSeekPreview(double x)
{
    const int width = m_track->width();
    if (width <= 0)
        return;
    m_previewFraction = std::clamp(x / width, 0.0, 1.0);
    m_txtPos->setText(FormatClock(DurationSec() * m_previewFraction));
    DrawSeek(m_previewFraction);
}

void PreviewPlaybackControls::CommitSeek()
{
    if (!Usable())
        return;
    m_host.Player()->SeekTo(static_cast<qint64>(DurationSec() * m_previewFraction * 1000.0));
    PollTick();
}

} // namespace Ostrane::Windows
