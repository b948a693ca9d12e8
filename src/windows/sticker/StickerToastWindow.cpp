#include "windows/sticker/StickerToastWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "windows/sticker/ToastMessageText.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::RoundHalfEven;
using Core::SaturatingRoundToInt;

namespace {

QString Message(const std::exception& exception)
{
    return QString::fromUtf8(exception.what());
}

QRect PrimaryMonitor()
{
    return Platform::MonitorHelper::GetPrimaryMonitor();
}

} // namespace

StickerToastWindow::StickerToastWindow(bool autoClose)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput)
    , m_autoClose(autoClose)
{
    setObjectName(QStringLiteral("stickerToast"));
    setWindowTitle(QStringLiteral("StickerToast"));
    Themes::Workspace::IncludeInto(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_border = new Controls::ContinuousBorder(this);
    // Resolved from the toast itself, so a switch recolours it in place.
    m_border->SetCornerRadiusResource(u"OztRadiusControl"_qs);
    m_border->SetBorderThickness(1);
    m_border->SetBorderBrushResource(u"OztMenuBorderBrush"_qs);
    m_border->SetBackgroundResource(u"OztMenuBackgroundBrush"_qs);
    m_border->SetPadding(QMarginsF(PaddingX, PaddingY, PaddingX, PaddingY));
    m_message = new ToastMessageText;
    m_message->SetForegroundResource(u"OztTextPrimaryBrush"_qs);
    m_border->SetChild(m_message);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, m_message,
            qOverload<>(&QWidget::update));
    layout->addWidget(m_border);
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(ShowMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

double StickerToastWindow::Scaling() const
{
    const double s = devicePixelRatioF();
    return s > 0 ? s : 1.0;
}

double StickerToastWindow::MaxContentWidthDip(int primaryWidthPx, double s)
{
    return std::max(40.0, primaryWidthPx / s - 32);
}

QSize StickerToastWindow::WholePixelSize(const QSizeF& desiredDip, double s)
{
    return QSize(int(std::ceil(desiredDip.width() * s)), int(std::ceil(desiredDip.height() * s)));
}

QPoint StickerToastWindow::TopCenterPx(const QRect& p, const QSize& toast)
{
    const int x = p.x() + SaturatingRoundToInt((p.width() - toast.width()) * 0.5);
    const int y = p.y() + SaturatingRoundToInt(p.height() * 0.15);
    return QPoint(x <= 0 ? 0 : x, y <= 0 ? 0 : y);
}

QPoint StickerToastWindow::ScreenCenterPx(const QRect& p, const QSize& toast)
{
    const int x = p.x() + SaturatingRoundToInt((p.width() - toast.width()) * 0.5);
    const int y = p.y() + SaturatingRoundToInt(p.height() * 0.42);
    return QPoint(x <= 0 ? 0 : x, y <= 0 ? 0 : y);
}

QPoint StickerToastWindow::OverAnchorPx(const QPoint& anchor, const QSizeF& anchorDip, const QSize& toast, double s)
{
    return QPoint(anchor.x() + SaturatingRoundToInt((anchorDip.width() - toast.width() / s) * 0.5 * s),
                  anchor.y() + SaturatingRoundToInt((anchorDip.height() - toast.height() / s) * 0.5 * s));
}

void StickerToastWindow::SetMessage(const QString& text)
{
    const double s = Scaling();
    m_message->SetText(text);
    const double maxWidth = MaxContentWidthDip(PrimaryMonitor().width(), s);
    m_border->setMaximumWidth(int(maxWidth));
    m_message->SetMaxTextWidth(maxWidth - 2 * PaddingX - 2);
    const QSize measured = Controls::LayoutMetrics::MeasureNow(m_border);
    // The text's own fractional size, not the layout's whole logical pixels.
    const QSizeF laidOut = m_message->DesiredSize();
    const QSizeF desired(std::min<double>(measured.width(), laidOut.width() + 2 * PaddingX + 2),
                         std::min<double>(measured.height(), laidOut.height() + 2 * PaddingY + 2));
    m_rectPx.setSize(WholePixelSize(desired, s));
    resize(int(std::ceil(m_rectPx.width() / s)), int(std::ceil(m_rectPx.height() / s)));
    ApplyNativeRect();
}

void StickerToastWindow::MoveToPx(const QPoint& origin)
{
    m_rectPx.moveTopLeft(origin);
    const double s = Scaling();
    move(int(RoundHalfEven(origin.x() / s)), int(RoundHalfEven(origin.y() / s)));
    ApplyNativeRect();
}

void StickerToastWindow::ApplyNativeRect()
{
    // Logical geometry cannot hold every whole-pixel size at fractional scales.
    if (!isVisible())
        return;
    Platform::NativeMethods::SetWindowPos(
        Platform::NativeHandle(winId()), 0, m_rectPx.x(), m_rectPx.y(), m_rectPx.width(), m_rectPx.height(),
        Platform::NativeMethods::SwpNoZOrder | Platform::NativeMethods::SwpNoActivate);
}

void StickerToastWindow::PositionOver(QWidget* anchor)
{
    try {
        if (!anchor || !anchor->isVisible())
            throw std::runtime_error("no visible anchor");
        const double s = Scaling();
        QRect anchorPx;
        const QPoint origin = Platform::NativeMethods::GetWindowRect(Platform::NativeHandle(anchor->winId()), anchorPx)
                                  ? anchorPx.topLeft()
                                  : (QPointF(anchor->frameGeometry().topLeft()) * s).toPoint();
        MoveToPx(OverAnchorPx(origin, QSizeF(anchor->size()), m_rectPx.size(), s));
    } catch (const std::exception&) {
        PositionAtScreenCenter();
    }
}

void StickerToastWindow::PositionAtScreenCenter()
{
    try {
        MoveToPx(ScreenCenterPx(PrimaryMonitor(), m_rectPx.size()));
    } catch (const std::exception&) {
    }
}

void StickerToastWindow::PositionAtScreenTopCenter()
{
    try {
        MoveToPx(TopCenterPx(PrimaryMonitor(), m_rectPx.size()));
    } catch (const std::exception&) {
        PositionAtScreenCenter();
    }
}

StickerToastWindow* StickerToastWindow::Show(const QString& text, QWidget* anchor)
{
    try {
        auto* toast = new StickerToastWindow(true);
        toast->SetMessage(text);
        if (anchor && anchor->isVisible())
            toast->PositionOver(anchor);
        else
            toast->PositionAtScreenCenter();
        toast->show();
        return toast;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerToastWindow.Show 失败：") + Message(exception));
        return nullptr;
    }
}

StickerToastWindow* StickerToastWindow::ShowAtTop(const QString& text)
{
    return ShowAtTopCore(text, true);
}

StickerToastWindow* StickerToastWindow::ShowAtTopCore(const QString& text, bool autoClose)
{
    try {
        auto* toast = new StickerToastWindow(autoClose);
        toast->SetMessage(text);
        toast->PositionAtScreenTopCenter();
        toast->show();
        return toast;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerToastWindow.ShowAtTop 失败：") + Message(exception));
        return nullptr;
    }
}

StickerToastWindow* StickerToastWindow::ShowPendingAtTop(const QString& text)
{
    if (StickerToastWindow* previous = s_pending.data())
        previous->close();
    StickerToastWindow* toast = ShowAtTopCore(text, false);
    if (toast)
        s_pending = toast;
    return toast;
}

void StickerToastWindow::ShowOrUpdateAtTop(const QString& text)
{
    try {
        if (StickerToastWindow* live = s_live.data(); live && live->isVisible()) {
            live->SetMessage(text);
            live->PositionAtScreenTopCenter();
            live->m_closeTimer.start();
            return;
        }
        auto* toast = new StickerToastWindow(true);
        toast->SetMessage(text);
        toast->PositionAtScreenTopCenter();
        s_live = toast;
        toast->show();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerToastWindow.ShowOrUpdateAtTop 失败：") + Message(exception));
    }
}

QString StickerToastWindow::Text() const
{
    return m_message->Text();
}

QString StickerToastWindow::ShownText() const
{
    return m_message->ShownText();
}

int StickerToastWindow::CloseTimerRemainingMs() const
{
    return m_closeTimer.isActive() ? m_closeTimer.remainingTime() : -1;
}

void StickerToastWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ApplyNativeRect();
    if (m_autoClose && !m_closeTimer.isActive())
        m_closeTimer.start();
}

void StickerToastWindow::closeEvent(QCloseEvent* event)
{
    m_closeTimer.stop();
    if (s_pending == this)
        s_pending.clear();
    if (s_live == this)
        s_live.clear();
    QWidget::closeEvent(event);
}

} // namespace Ostrane::Windows
