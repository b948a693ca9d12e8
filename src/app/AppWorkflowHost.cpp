#include "app/AppWorkflowHost.h"

#include "app/App.h"

namespace Ostrane::App {

AppWorkflowHost::AppWorkflowHost(App& app)
    : m_app(app)
{}

QCoro::Task<std::optional<Services::WorkflowCapture>> AppWorkflowHost::CaptureImageAsync(Gesture gesture)
{
    // Shared: the capture may hand its picture on after this frame moved on.
    const auto captured = std::make_shared<std::optional<Services::WorkflowCapture>>();
    QCoro::Task<bool> capturing = m_app.RunCaptureAsync(QStringLiteral("Workflow"), std::move(gesture),
                                                        [captured](const QImage& image, const QRect& screenRect) {
                                                            *captured = Services::WorkflowCapture{image, screenRect};
                                                        });
    const bool completed = co_await capturing;
    if (!completed || !*captured || (*captured)->Image.isNull())
        co_return std::nullopt;
    std::optional<Services::WorkflowCapture> result = **captured;
    co_return result;
}

void AppWorkflowHost::PinText(const QString& text)
{
    m_app.ShowStickerFromClipboardText(text, std::nullopt);
}

} // namespace Ostrane::App
