#include "core/deps/DependencyGate.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "core/deps/DepCardPresenter.h"
#include "core/deps/DependencyManager.h"
#include "platform/messaging/UiDispatcher.h"

#include <exception>

namespace Ostrane::Core {

namespace {

using Platform::UiDispatcher;

std::shared_ptr<DepCardPresenter>& Presenter()
{
    static std::shared_ptr<DepCardPresenter> presenter;
    return presenter;
}

// On the UI thread, at once there and posted from elsewhere.
void OnUiThread(std::function<void()> action)
{
    if (UiDispatcher::IsUiThread())
        action();
    else
        UiDispatcher::Post(UiDispatcher::Priority::Default, std::move(action));
}

} // namespace

void DependencyGate::SetCardPresenter(std::shared_ptr<DepCardPresenter> presenter)
{
    Presenter() = std::move(presenter);
}

void DependencyGate::ShowCard(const QString& componentId)
{
    OnUiThread([componentId] {
        if (const std::shared_ptr<DepCardPresenter> presenter = Presenter())
            presenter->ShowCard(componentId);
    });
}

void DependencyGate::KickOff(const QString& componentId)
{
    AppLogger::Debug(QStringLiteral("DependencyGate.KickOff: 开始准备组件 ") + componentId);
    ShowCard(componentId);
    // Fire and forget: the card and the manager's events report the run.
    (void)DependencyManager::EnsureReadyAsync(componentId);
}

QCoro::Task<bool> DependencyGate::EnsureAsync(QString componentId)
{
    if (DependencyManager::IsReady(componentId))
        co_return true;
    ShowCard(componentId);
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> ensuring = DependencyManager::EnsureReadyAsync(componentId);
        const bool ready = co_await std::move(ensuring);
        co_return ready;
    } catch (...) {
        failure = std::current_exception();
    }
    // No run reports this one: the card would read "downloading" for ever.
    const QString message = ExceptionText(failure);
    AppLogger::Warn(QStringLiteral("DependencyGate.EnsureAsync: ") + componentId + QStringLiteral(" 无法开始：") +
                    message);
    OnUiThread([componentId, message] {
        if (const std::shared_ptr<DepCardPresenter> presenter = Presenter())
            presenter->ShowFailure(componentId, message);
    });
    std::rethrow_exception(failure);
}

} // namespace Ostrane::Core
