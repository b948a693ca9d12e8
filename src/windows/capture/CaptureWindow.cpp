#include "windows/capture/CaptureWindow.h"

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <stdexcept>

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

QString NameFilter(const std::pair<QString, QStringList>& type)
{
    return type.first + QStringLiteral(" (") + type.second.join(QLatin1Char(' ')) + QLatin1Char(')');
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

void CaptureWindow::ApplyAnnotationDefaults(const Core::AppSettings& settings)
{
    m_toolDefaults.Read(settings);
}

void CaptureWindow::CaptureAnnotationDefaults(Core::AppSettings& settings)
{
    m_toolDefaults.WriteTo(settings);
}

void CaptureWindow::BeginCaptureDiagnostics(qint64 startStamp, bool globalMouseDrag)
{
    Q_UNUSED(startStamp);
    Q_UNUSED(globalMouseDrag);
}

void CaptureWindow::FlushOpenedDiagnostics()
{}

void CaptureWindow::PreLayoutVirtualScreen(const QRect& virtualScreen, double dpiScale)
{
    Q_UNUSED(dpiScale);
    m_virtualScreen = virtualScreen;
}

void CaptureWindow::SetFrozenScreenImage(QImage image)
{
    m_frame = std::move(image);
    // The prepared image was only there to warm the paths up.
    m_preparedBitmap = QImage();
}

QCoro::Task<void> CaptureWindow::ShowCaptureAsync()
{
    if (m_frame.isNull())
        throw std::runtime_error(NoFrozenImageError.toStdString());
    setGeometry(m_virtualScreen.isEmpty() ? VirtualScreenRect() : m_virtualScreen);
    show();
    raise();
    activateWindow();
    co_return;
}

void CaptureWindow::ShowOverlay()
{
    show();
    raise();
    activateWindow();
}

void CaptureWindow::SetClickThrough()
{
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, true);
}

quintptr CaptureWindow::NativeHandle() const
{
    return windowHandle() ? static_cast<quintptr>(windowHandle()->winId()) : 0;
}

QCoro::Task<std::optional<QString>> CaptureWindow::PickSaveFileAsync(Services::SaveFileRequest request)
{
    QPointer<QFileDialog> dialog = new QFileDialog(this, request.Title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& type : request.FileTypes)
        filters.append(NameFilter(type));
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(request.DefaultSuffix);
    dialog->selectFile(request.SuggestedFileName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    const QString path = dialog->selectedFiles().constFirst();
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

void CaptureWindow::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    hide();
    const std::function<void()> closed = m_events.Closed;
    m_events = {};
    Raise(closed);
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

void CaptureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_opened || m_frame.isNull())
        return;
    m_opened = true;
    Raise(m_events.Opened);
}

void CaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Raise(m_events.CancelRequested);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Raise(m_events.FullScreenRequested);
        Raise(m_events.ConfirmRequested);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CaptureWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        Raise(m_events.CancelRequested);
    else
        QWidget::mousePressEvent(event);
}

void CaptureWindow::Raise(std::function<void()> event)
{
    if (event)
        event();
}

} // namespace Ostrane::Windows
