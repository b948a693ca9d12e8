#pragma once

#include "windows/actions/ActionWorkflowWindows.h"

namespace Ostrane::App {

class App;

// A workflow run's way to the application: "Workflow" captures and text
// stickers, on top of the result windows. UI thread.
class AppWorkflowHost final : public Windows::ActionWorkflowWindows
{
public:
    explicit AppWorkflowHost(App& app);

    QCoro::Task<std::optional<Services::WorkflowCapture>> CaptureImageAsync(Gesture gesture) override;
    void PinText(const QString& text) override;

private:
    App& m_app;
};

} // namespace Ostrane::App
