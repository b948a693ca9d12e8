#include "windows/recording/VideoStickerWindow.h"

#include "base/logging/AppLogger.h"
#include "core/recording/TempSpace.h"
#include "services/recording/IRecordOverlay.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;

VideoStickerWindow::VideoStickerWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Tamrix 录屏预览"));
    m_plate = new QWidget(this);
    m_plate->setObjectName(QStringLiteral("VideoPlate"));
    m_plate->setStyleSheet(QStringLiteral("#VideoPlate { background: #202020; border-radius: 11px; }"));
    m_unavailable = new QWidget(m_plate);
    auto* panel = new QVBoxLayout(m_unavailable);
    panel->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("预览不可用"), m_unavailable);
    auto* reason = new QLabel(QStringLiteral("未知原因（文件仍在，可直接保存或复制）"), m_unavailable);
    reason->setWordWrap(true);
    reason->setMaximumWidth(320);
    for (QLabel* label : {title, reason}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #C8C8C8;"));
        panel->addWidget(label);
    }
    reason->setStyleSheet(QStringLiteral("color: #909090; font-size: 12px;"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_close = close;
}

VideoStickerWindow::~VideoStickerWindow() = default;

void VideoStickerWindow::SetupPreview(const QString& masterPath, const QString& sessionDir, const QRect& region,
                                      const QString& presetId, double durationSec, double scale, QSize masterSize)
{
    Q_UNUSED(presetId)
    Q_UNUSED(durationSec)
    m_masterPath = masterPath;
    m_sessionDir = sessionDir;
    const double s = scale > 0 ? scale : 1.0;
    double aspect = 1;
    if (masterSize.width() >= 1 && masterSize.height() >= 1) {
        aspect = double(masterSize.width()) / masterSize.height();
    } else {
        AppLogger::Warn(
            QStringLiteral("VideoStickerWindow: 母带尺寸没探到，画面卡回落到选区尺寸（可能露出一条底色缝）"));
        aspect = double(std::max(1, region.width())) / std::max(1, region.height());
    }
    double w = std::max(120.0, region.width() / s);
    double h = w / aspect;
    if (h < 90) {
        h = 90;
        w = aspect * 90;
    }
    m_plateRadius = std::min(DefaultPlateRadius, std::min(w, h) / 2);
    const double windowWidth = w + 2 * SideMargin;
    const double windowHeight = h + TopMargin + BottomHeight;
    // Sizes are DIP; the plate lies exactly over the recorded region.
    m_plate->setGeometry(int(SideMargin), int(TopMargin), int(std::lround(w)), int(std::lround(h)));
    m_unavailable->setGeometry(m_plate->rect());
    m_close->adjustSize();
    m_close->move(int(SideMargin + w - m_close->width()), int(TopMargin + h + 12));
    resize(int(std::lround(windowWidth)), int(std::lround(windowHeight)));
    move(region.x() - int(std::lround(s * SideMargin)), region.y() - int(std::lround(s * TopMargin)));
}

void VideoStickerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Nothing to decode: the content is ready with the first frame.
    QTimer::singleShot(0, this, [this] { RevealNow(); });
}

void VideoStickerWindow::RevealNow()
{
    if (const std::function<void()> gate = std::exchange(m_revealGate, {}))
        gate();
}

void VideoStickerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoStickerWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (m_closed)
        return;
    m_closed = true;
    if (!m_sessionDir.isEmpty())
        Core::TempSpace::DeleteNow(m_sessionDir);
    emit Closed();
    m_overlay.reset();
}

} // namespace Ostrane::Windows
