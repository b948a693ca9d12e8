#include "platform/messaging/UiDispatcher.h"

#include "base/logging/AppLogger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <exception>
#include <mutex>
#include <utility>

namespace Ostrane::Platform {
namespace {

const QEvent::Type RunEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Guards the instance pointer and the queues; never held while an item runs.
std::mutex s_lock;
UiDispatcher* s_instance = nullptr;

int EventPriorityOf(UiDispatcher::Priority priority)
{
    switch (priority) {
    case UiDispatcher::Priority::Loaded:
    case UiDispatcher::Priority::Render:
    case UiDispatcher::Priority::Default:
    case UiDispatcher::Priority::Input:
        return Qt::NormalEventPriority;
    case UiDispatcher::Priority::Background:
    case UiDispatcher::Priority::ApplicationIdle:
        break;
    }
    return Qt::LowEventPriority;
}

} // namespace

UiDispatcher* UiDispatcher::InstanceLocked()
{
    if (s_instance)
        return s_instance;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QCoreApplication::closingDown())
        return nullptr;
    s_instance = new UiDispatcher();
    s_instance->moveToThread(application->thread());
    // Goes with the application, on its thread, so a later application gets
    // a fresh dispatcher.
    QObject::connect(application, &QObject::destroyed, [] {
        UiDispatcher* gone = nullptr;
        {
            const std::lock_guard guard(s_lock);
            gone = std::exchange(s_instance, nullptr);
        }
        delete gone;
    });
    return s_instance;
}

bool UiDispatcher::Post(Priority priority, std::function<void()> fn)
{
    if (!fn)
        return false;
    const std::lock_guard guard(s_lock);
    UiDispatcher* dispatcher = InstanceLocked();
    if (!dispatcher)
        return false;
    dispatcher->m_queues[static_cast<size_t>(priority)].push_back(std::move(fn));
    // One event per item; each event runs the most urgent item waiting.
    QCoreApplication::postEvent(dispatcher, new QEvent(RunEventType), EventPriorityOf(priority));
    return true;
}

bool UiDispatcher::IsUiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool UiDispatcher::event(QEvent* event)
{
    if (event->type() != RunEventType)
        return QObject::event(event);
    RunNext();
    return true;
}

void UiDispatcher::RunNext()
{
    std::function<void()> next;
    {
        const std::lock_guard guard(s_lock);
        for (auto& queue : m_queues) {
            if (!queue.empty()) {
                next = std::move(queue.front());
                queue.pop_front();
                break;
            }
        }
    }
    if (!next)
        return;
    try {
        next();
    } catch (const std::exception& error) {
        Core::AppLogger::Error(u"UiDispatcher: 投递到界面线程的任务异常：" + QString::fromUtf8(error.what()), error);
    } catch (...) {
        Core::AppLogger::Error(QStringLiteral("UiDispatcher: 投递到界面线程的任务异常（未知错误）"));
    }
}

} // namespace Ostrane::Platform
