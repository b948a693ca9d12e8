#include "core/deps/DependencyGate.h"

#include "base/logging/AppLogger.h"
#include "core/deps/DependencyManager.h"

#include <algorithm>

namespace Ostrane::Core {

namespace {

DependencyGate::NoticeSink& Sink()
{
    static DependencyGate::NoticeSink sink;
    return sink;
}

} // namespace

void DependencyGate::KickOff(const QString& componentId)
{
    AppLogger::Debug(QStringLiteral("DependencyGate.KickOff: 组件下载尚不可用，id=") + componentId);
}

QStringList DependencyGate::RequiredFiles(const QString& componentId)
{
    if (componentId == u"matting")
        return {QStringLiteral("modnet.onnx"), QStringLiteral("u2netp.onnx")};
    return {};
}

bool DependencyGate::IsComponentReady(const QString& componentId)
{
    const QStringList files = RequiredFiles(componentId);
    if (files.isEmpty())
        return DependencyManager::IsReady(componentId);
    return std::all_of(files.cbegin(), files.cend(),
                       [&](const QString& file) { return DependencyManager::FilePath(componentId, file).has_value(); });
}

QString DependencyGate::UnavailableText(const QString& componentId)
{
    return QStringLiteral("组件「") + componentId + QStringLiteral("」尚未安装，暂不可用");
}

void DependencyGate::SetNoticeSink(NoticeSink sink)
{
    Sink() = std::move(sink);
}

QCoro::Task<bool> DependencyGate::EnsureAsync(const QString& componentId)
{
    if (IsComponentReady(componentId))
        co_return true;
    AppLogger::Warn(QStringLiteral("DependencyGate.EnsureAsync: 组件尚不可用，id=") + componentId);
    if (const NoticeSink& sink = Sink()) {
        try {
            sink(UnavailableText(componentId));
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("DependencyGate.EnsureAsync: 提示失败: ") +
                            QString::fromUtf8(exception.what()));
        }
    }
    co_return false;
}

} // namespace Ostrane::Core
