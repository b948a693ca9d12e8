#include "controls/AnchoredPopup.h"

#include "controls/ContinuousBorder.h"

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

AnchoredPopup::~AnchoredPopup() = default;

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
