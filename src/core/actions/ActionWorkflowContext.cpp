#include "core/actions/ActionWorkflowContext.h"

#include "platform/native/InvalidOperationError.h"

namespace Ostrane::Core {

ActionWorkflowContext::ActionWorkflowContext(QObject* application,
                                             std::shared_ptr<Platform::MouseActionGesture> gesture)
    : m_application(application)
    , m_gesture(std::move(gesture))
{}

ActionWorkflowContext::~ActionWorkflowContext() = default;

QCoro::Task<bool> ActionWorkflowContext::RunAsync(QString method, QStringList arguments)
{
    Q_UNUSED(arguments);
    throw Platform::InvalidOperationError(QStringLiteral("组合动作「") + method + QStringLiteral("」尚不可用"));
    co_return false;
}

void ActionWorkflowContext::Dispose()
{
    m_images.clear();
}

} // namespace Ostrane::Core
