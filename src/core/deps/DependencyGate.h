#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ostrane::Core {

// Waits for a downloadable component before a feature uses it.
class DependencyGate
{
public:
    DependencyGate() = delete;

    using NoticeSink = std::function<void(const QString& text)>;

    // Starts offering a missing component without waiting. Nothing can be
    // downloaded in this build, so nothing starts.
    static void KickOff(const QString& componentId);
    // True at once for a ready component. Nothing can be downloaded in this
    // build: a missing component is announced through the notice sink and
    // the answer is false.
    static QCoro::Task<bool> EnsureAsync(const QString& componentId);
    // A component with files listed here is ready only when
    // DependencyManager::FilePath finds each of them.
    static QStringList RequiredFiles(const QString& componentId);
    static bool IsComponentReady(const QString& componentId);
    // "组件「matting」尚未安装，暂不可用".
    static QString UnavailableText(const QString& componentId);
    // Where the user is told that a component is missing (the application
    // shows a top toast); UI thread.
    static void SetNoticeSink(NoticeSink sink);
};

} // namespace Ostrane::Core
