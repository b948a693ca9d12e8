#include "controls/AnchoredPopup.h"

#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "platform/windows/WindowHelper.h"

#include <QGuiApplication>
#include <QtMath>

namespace Ostrane::Controls {

AnchoredPopup::AnchoredPopup(QWidget* parent)
    : QWidget(parent)
    , m_frame(new ContinuousBorder)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frame->SetBackground(QBrush(QColor::fromRgba(0x00FFFFFF)));
    m_frame->SetPadding(QMarginsF(FramePadding, FramePadding, FramePadding, FramePadding));
    m_popup = std::make_unique<ToolPopup>(m_frame);
    // A Qt popup would close on any press outside it.
    m_popup->SetAlwaysOwnWindow(true);
    connect(m_popup.get(), &ToolPopup::Opened, this, &AnchoredPopup::Opened);
    connect(m_popup.get(), &ToolPopup::Closed, this, &AnchoredPopup::Closed);
}

namespace {

bool OnX11()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

} // namespace

AnchoredPopup::~AnchoredPopup()
{
    if (QWidget* host = m_popup->Host(); host != nullptr && host->isWindow() && host->internalWinId() && OnX11())
        Platform::WindowHelper::ReleaseSelectiveHitTestTransparent(host->internalWinId());
}

void AnchoredPopup::Open()
{
    m_popup->Open();
    QWidget* host = m_popup->Host();
    if (host == nullptr || !host->isWindow() || !OnX11() || m_content == nullptr)
        return;
    // The region goes to the server over another connection: it waits for
    // the first paint, by which the toolkit's window exists there.
    m_inputRegionPending = true;
    host->removeEventFilter(this);
    host->installEventFilter(this);
}

bool AnchoredPopup::eventFilter(QObject* watched, QEvent* event)
{
    auto* host = qobject_cast<QWidget*>(watched);
    if (m_inputRegionPending && host != nullptr && host == m_popup->Host() && event->type() == QEvent::Paint) {
        m_inputRegionPending = false;
        ApplyInputRegion(host);
    }
    return QWidget::eventFilter(watched, event);
}

void AnchoredPopup::ApplyInputRegion(QWidget* host)
{
    const double scale = host->devicePixelRatioF();
    const QSize panel = LayoutMetrics::MeasureNow(m_content);
    const QRect region(qFloor(FramePadding * scale), qFloor(FramePadding * scale), qCeil(panel.width() * scale),
                       qCeil(panel.height() * scale));
    Platform::WindowHelper::MakeSelectiveHitTestTransparent(host->winId(), [region] { return QRegion(region); });
}

void AnchoredPopup::SetContent(QWidget* panel)
{
    m_content = panel;
    m_frame->SetChild(panel);
}

QWidget* AnchoredPopup::Host() const
{
    return m_popup->IsOpen() ? m_popup->Host() : nullptr;
}

} // namespace Ostrane::Controls
