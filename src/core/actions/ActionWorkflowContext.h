#pragma once

#include <QCoroTask>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Core {

// The context of one workflow run: the named results that its steps pass
// on (images, texts), for the whole run.
class ActionWorkflowContext
{
public:
    ActionWorkflowContext(QObject* application, std::shared_ptr<Platform::MouseActionGesture> gesture);
    virtual ~ActionWorkflowContext();

    ActionWorkflowContext(const ActionWorkflowContext&) = delete;
    ActionWorkflowContext& operator=(const ActionWorkflowContext&) = delete;

    // Runs one workflow command against the named results; true when the
    // step completed. The workflow steps are not part of this build: each
    // fails with InvalidOperationError naming the command.
    virtual QCoro::Task<bool> RunAsync(QString method, QStringList arguments);

    // Releases every image of the named results and forgets them.
    virtual void Dispose();

protected:
    QObject* Application() const { return m_application; }

private:
    QObject* m_application;
    std::shared_ptr<Platform::MouseActionGesture> m_gesture;
    QMap<QString, QImage> m_images;
};

} // namespace Ostrane::Core
