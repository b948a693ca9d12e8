#include "windows/sticker/StickerAnnotationPaletteWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "services/annotation/TextAnnotationController.h"
#include "windows/colorpicker/ColorPickerWindow.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <limits>

namespace Ostrane::Windows {

using Core::AppLogger;
using Platform::NativeMethods;
using Platform::WindowHelper;

namespace {

int Round(double value)
{
    return Core::SaturatingRoundToInt(value);
}

bool IsTextField(QObject* object)
{
    return qobject_cast<QLineEdit*>(object) || qobject_cast<QAbstractSpinBox*>(object);
}

} // namespace

StickerAnnotationPaletteWindow::StickerAnnotationPaletteWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("StickerAnnotationPalette"));
    setObjectName(QStringLiteral("StickerAnnotationPalette"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_toolbar = new Controls::AnnotationToolbar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    layout->addWidget(m_toolbar);
    connect(m_toolbar, &Controls::AnnotationToolbar::LayoutChanged, this,
            &StickerAnnotationPaletteWindow::ToolbarLayoutChanged);
    connect(m_toolbar, &Controls::AnnotationToolbar::CustomColorRequested, this,
            &StickerAnnotationPaletteWindow::OnCustomColorRequested);
    // Every press of the window passes here before the toolbar's controls.
    winId();
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    EnsureNoActivateStyle();
}

StickerAnnotationPaletteWindow::~StickerAnnotationPaletteWindow() = default;

void StickerAnnotationPaletteWindow::EnsureNoActivateStyle()
{
    if (m_textEditing)
        return;
    WindowHelper::MakeToolWindowNoActivate(winId(), false);
    m_styled = true;
}

bool StickerAnnotationPaletteWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        EnsureNoActivateStyle();
    if (event->type() == QEvent::WindowDeactivate) {
        EndTextEditing();
        emit Deactivated();
    }
    return QWidget::event(event);
}

bool StickerAnnotationPaletteWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        QObject* target = childAt(press->position().toPoint());
        OnPalettePointerPressed(target);
    } else if (watched == m_editedField && event->type() == QEvent::FocusOut) {
        EndTextEditing();
    }
    return QWidget::eventFilter(watched, event);
}

void StickerAnnotationPaletteWindow::OnPalettePointerPressed(QObject* target)
{
    emit InteractionRequested();
    for (QObject* at = target; at && at != this; at = at->parent()) {
        if (IsTextField(at)) {
            BeginTextEditing(static_cast<QWidget*>(at));
            break;
        }
    }
    try {
        const Platform::NativeHandle foreground = NativeMethods::GetForegroundWindow();
        AppLogger::Info(QStringLiteral("[标注诊断] 浮窗按下 本窗hwnd=") + QString::number(winId()) + u' ' +
                        StyleDiagnostics() + QStringLiteral(" 前台hwnd=") + QString::number(foreground) +
                        QStringLiteral(" pid=") + QString::number(NativeMethods::GetWindowThreadProcessId(foreground)) +
                        QStringLiteral("(本机") + QString::number(QCoreApplication::applicationPid()) +
                        QStringLiteral(") class=") + DescribeClass(foreground) + QStringLiteral(" IsActive=") +
                        (isActiveWindow() ? u"True"_qs : u"False"_qs));
    } catch (const std::exception& exception) {
        AppLogger::Info(QStringLiteral("[标注诊断] 浮窗按下日志失败: ") + QString::fromUtf8(exception.what()));
    }
}

QString StickerAnnotationPaletteWindow::StyleDiagnostics() const
{
    // The input hint stands for the no-activate style: without it the
    // window manager never focuses the window.
    std::optional<bool> accepts;
    if (Platform::X11::XcbConnection* connection = NativeMethods::ThreadConnection())
        accepts = Platform::X11::X11WindowOps::AcceptsFocus(*connection, static_cast<xcb_window_t>(winId()));
    const bool noActivate = accepts && !*accepts;
    return QStringLiteral("NOACTIVATE=") + (noActivate ? u"True"_qs : u"False"_qs) + QStringLiteral(" ex=0x") +
           QStringLiteral("%1").arg(quint32(windowFlags()), 8, 16, QLatin1Char('0')).toUpper();
}

QString StickerAnnotationPaletteWindow::DescribeClass(Platform::NativeHandle window)
{
    if (!window)
        return QStringLiteral("-");
    const QString name = WindowHelper::GetWindowClassName(window).left(256);
    return name.isEmpty() ? QStringLiteral("-") : name;
}

void StickerAnnotationPaletteWindow::BeginTextEditing(QWidget* field)
{
    // The field takes the keyboard while it is edited, and only then.
    m_editedField = field;
    field->installEventFilter(this);
    m_textEditing = true;
    WindowHelper::SetWindowNoActivate(winId(), false);
    NativeMethods::SetForegroundWindow(winId());
}

void StickerAnnotationPaletteWindow::EndTextEditing()
{
    if (!m_textEditing)
        return;
    m_textEditing = false;
    if (m_editedField)
        m_editedField->removeEventFilter(this);
    m_editedField = nullptr;
    EnsureNoActivateStyle();
}

void StickerAnnotationPaletteWindow::OnCustomColorRequested()
{
    if (Services::TextAnnotationController* text = m_toolbar->TextController())
        text->EndActiveTextEditing(QStringLiteral("CustomColor"));
    const QPointer<StickerAnnotationPaletteWindow> self(this);
    [](QPointer<StickerAnnotationPaletteWindow> palette) -> QCoro::Task<void> {
        const QColor initial = palette->m_toolbar->GetCurrentTargetColor();
        QCoro::Task<std::optional<QColor>> pick = ColorPickerWindow::PickAsync(palette, initial, palette->m_toolbar);
        const std::optional<QColor> chosen = co_await std::move(pick);
        if (palette && chosen)
            palette->m_toolbar->ApplyColorToCurrentTarget(*chosen);
    }(self);
}

QPoint StickerAnnotationPaletteWindow::PlacementFor(const QRect& r, double s, const QMarginsF& inset,
                                                    double primaryBarRight, const QSizeF& desiredDip, const QRect& work)
{
    const int leftInset = Round(s * inset.left());
    const int topInset = Round(s * inset.top());
    const int visibleHeight =
        std::max(1, Core::SaturatingTruncateToInt(std::ceil((desiredDip.height() - inset.top() - inset.bottom()) * s)));
    const int barRight = std::max(1, Round(primaryBarRight * s));
    const qint64 right = qint64(r.x()) + r.width();
    const qint64 bottom = qint64(r.y()) + r.height();
    qint64 x = right - barRight;
    qint64 y = bottom + std::max(0, Round((12 - inset.top()) * s));
    if (work.width() > 0) {
        const qint64 low = qint64(work.x()) - leftInset;
        const qint64 high = std::max(low, qint64(work.x()) + work.width() - barRight);
        x = std::clamp(x, low, high);
    }
    if (work.height() > 0) {
        const qint64 low = qint64(work.y()) - topInset;
        const qint64 high = std::max(low, qint64(work.y()) + work.height() - topInset - visibleHeight);
        y = std::clamp(y, low, high);
    }
    const auto saturate = [](qint64 v) {
        return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return QPoint(saturate(x), saturate(y));
}

void StickerAnnotationPaletteWindow::PositionNearSticker(const QRect& r, double scale)
{
    adjustSize();
    const QPoint at = PlacementFor(r, scale, m_toolbar->ShadowInset(), m_toolbar->PrimaryBarRight(), sizeHint(),
                                   Platform::MonitorHelper::GetWorkAreaUnion());
    NativeMethods::SetWindowPos(winId(), 0, at.x(), at.y(), 1, 1,
                                NativeMethods::SwpNoSize | NativeMethods::SwpNoZOrder | NativeMethods::SwpNoActivate);
}

} // namespace Ostrane::Windows
