#include "windows/capture/CaptureWindow.h"

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

QRect VirtualScreenRect()
{
    QRect rect;
    for (const QScreen* screen : QGuiApplication::screens())
        rect = rect.united(screen->geometry());
    return rect;
}

} // namespace

CaptureWindow::CaptureWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    m_constructionTimer.start();
    setObjectName(QStringLiteral("CaptureWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(VirtualScreenRect());
    m_constructionMs = m_constructionTimer.elapsed();
}

CaptureWindow::~CaptureWindow() = default;

void CaptureWindow::InitTextToolControls()
{
    m_textToolsReady = true;
}

QCoro::Task<void> CaptureWindow::PrepareForFirstCaptureAsync(QImage bitmap)
{
    m_preparedBitmap = std::move(bitmap);
    co_return;
}

void CaptureWindow::FlushConstructionDiagnostics(const QString& label)
{
    AppLogger::Debug(QStringLiteral("PERF CaptureWindow.Construct[") + label + QStringLiteral("] ") +
                     QString::number(m_constructionMs) + QStringLiteral("ms"));
}

void CaptureWindow::RefreshPreparedCaptureSettings()
{
    m_autoDetectMode = Core::AppSettings::Current()->AutoDetectMode;
}

void CaptureWindow::FinishFirstCapturePreparation(const QString& label)
{
    AppLogger::Debug(QStringLiteral("CaptureWindow.FinishFirstCapturePreparation: ") + label +
                     (PreparedForFirstCapture() ? QStringLiteral("，预备位图就绪") : QStringLiteral("，未预备位图")));
}

QCoro::Task<bool> CaptureWindow::InteractAsync(QImage frame)
{
    m_frame = std::move(frame);
    // The prepared image was only there to warm the paths up.
    m_preparedBitmap = QImage();
    m_interacting = true;
    setGeometry(VirtualScreenRect());
    show();
    raise();
    activateWindow();
    const bool accepted = co_await qCoro(this, &CaptureWindow::InteractionEnded);
    co_return accepted;
}

void CaptureWindow::RaiseStickerRequested()
{
    emit StickerRequested();
}

void CaptureWindow::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Ends a waiting interaction as a cancel, so no session waits forever.
    EndInteraction(false);
    hide();
    deleteLater();
}

void CaptureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_frame);
}

void CaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        EndInteraction(false);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        EndInteraction(true);
    else
        QWidget::keyPressEvent(event);
}

void CaptureWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        EndInteraction(false);
    else
        QWidget::mousePressEvent(event);
}

void CaptureWindow::EndInteraction(bool accepted)
{
    if (!m_interacting)
        return;
    m_interacting = false;
    hide();
    emit InteractionEnded(accepted);
}

} // namespace Ostrane::Windows
