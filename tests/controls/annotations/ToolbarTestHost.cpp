#include "ToolbarTestHost.h"

#include "controls/annotations/AnnotationToolButton.h"
#include "core/capture/annotations/FloatRect.h"

using Ostrane::Controls::AnnotationToolbar;
using Ostrane::Controls::AnnotationToolButton;

ToolbarTestHost::ToolbarTestHost(QSize canvas)
    : m_view(new Ostrane::Controls::TextLayerView(this))
    , m_controller(std::make_unique<Ostrane::Services::TextAnnotationController>(*this))
    , m_toolbar(std::make_unique<AnnotationToolbar>())
{
    resize(canvas);
    m_view->setGeometry(rect());
    m_view->SetController(m_controller.get());
    m_toolbar->setWindowFlag(Qt::FramelessWindowHint);
    m_toolbar->SetTextController(m_controller.get());
    m_controller->InitTextToolControls();
    QObject::connect(m_toolbar.get(), &AnnotationToolbar::ToolRequested, m_toolbar.get(), [this](const QString& key) {
        Requests.append(key);
        if (AnnotationToolButton::ModeOfToolKey(key) != 0)
            m_toolbar->SetActiveTool(key);
    });
}

ToolbarTestHost::~ToolbarTestHost() = default;

QRgb ToolbarTestHost::SharedAnnotationColor() const
{
    return m_toolbar->CurrentColor().rgba();
}

void ToolbarTestHost::SetSharedAnnotationColor(QRgb color)
{
    m_toolbar->SetColor(QColor::fromRgba(color));
}

QWidget* ToolbarTestHost::FindTextPanelControl(const QString& name)
{
    return m_toolbar->FindNamedControl(name);
}

QRectF ToolbarTestHost::ErasureToTextCanvasRect(const Ostrane::Core::Capture::Annotations::FloatRect& rect) const
{
    return {rect.X, rect.Y, rect.Width, rect.Height};
}

bool ToolbarTestHost::IsTextToolCurrent() const
{
    return m_toolbar->ActiveToolKey() == QStringLiteral("text");
}

void ToolbarTestHost::RefreshTextColorPreview()
{
    m_toolbar->UpdateColorPreviewForTarget();
}
