#include "core/onnx/OnnxRuntime.h"

#include "core/deps/DependencyManager.h"
#include "platform/process/MappedFilePages.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace Ostrane::Core::Onnx {
namespace {

QString Describe(const QString& libraryPath, const QString& what)
{
    return QStringLiteral("ONNX Runtime (%1): %2").arg(libraryPath, what);
}

[[noreturn]] void Throw(const QString& text)
{
    throw OnnxRuntimeError(text.toStdString());
}

[[noreturn]] void ThrowLoad(const QString& text)
{
    throw OnnxRuntimeLoadError(text.toStdString());
}

struct SharedRuntimeSlot
{
    QMutex Lock;
    std::shared_ptr<OnnxRuntime> Runtime;
};

SharedRuntimeSlot& SharedRuntime()
{
    static SharedRuntimeSlot slot;
    return slot;
}

} // namespace

OnnxRuntime::~OnnxRuntime()
{
    if (m_env)
        Get<Ort::ReleaseFn<Ort::Env>>(Ort::Slot::ReleaseEnv)(m_env);
}

QString OnnxRuntime::DefaultLibraryPath()
{
    // Both packages that run models carry the library.
    const QString library = QStringLiteral("libonnxruntime.so.1");
    if (const std::optional<QString> path = DependencyManager::FilePath(QStringLiteral("ocr"), library))
        return *path;
    return DependencyManager::FilePath(QStringLiteral("matting"), library).value_or(QString());
}

std::shared_ptr<OnnxRuntime> OnnxRuntime::Shared()
{
    SharedRuntimeSlot& slot = SharedRuntime();
    QMutexLocker locker(&slot.Lock);
    if (!slot.Runtime)
        slot.Runtime = Load(DefaultLibraryPath());
    return slot.Runtime;
}

qint64 OnnxRuntime::PageOutIdleCode()
{
    std::shared_ptr<OnnxRuntime> runtime;
    {
        SharedRuntimeSlot& slot = SharedRuntime();
        QMutexLocker locker(&slot.Lock);
        runtime = slot.Runtime;
    }
    // A session opened meanwhile only faults the pages in again.
    if (!runtime || runtime->OpenSessions() > 0)
        return 0;
    return Platform::MappedFilePages::PageOut(runtime->LibraryPath());
}

std::shared_ptr<OnnxRuntime> OnnxRuntime::Load(const QString& libraryPath)
{
    if (!QFile::exists(libraryPath))
        ThrowLoad(Describe(libraryPath, QStringLiteral("库文件不存在")));
    // Never closed: the engine's threads and statics may outlive any owner.
    void* library = ::dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        ThrowLoad(Describe(libraryPath, QStringLiteral("无法加载：") + QString::fromLocal8Bit(::dlerror())));
    const auto getApiBase = reinterpret_cast<Ort::GetApiBaseFn>(::dlsym(library, "OrtGetApiBase"));
    if (!getApiBase)
        ThrowLoad(Describe(libraryPath, QStringLiteral("缺少 OrtGetApiBase")));
    const Ort::ApiBase* base = getApiBase();
    if (!base || !base->GetApi)
        ThrowLoad(Describe(libraryPath, QStringLiteral("OrtGetApiBase 未返回接口")));

    std::shared_ptr<OnnxRuntime> runtime(new OnnxRuntime());
    runtime->m_libraryPath = libraryPath;
    runtime->m_version = base->GetVersionString ? QString::fromUtf8(base->GetVersionString()) : QString();
    runtime->m_table = base->GetApi(Ort::ApiVersion);
    if (!runtime->m_table)
        ThrowLoad(
            Describe(libraryPath,
                     QStringLiteral("不支持 API 版本 %1（库版本 %2）").arg(Ort::ApiVersion).arg(runtime->m_version)));
    runtime->Check(runtime->Get<Ort::CreateEnvFn>(Ort::Slot::CreateEnv)(Ort::LoggingError, "Tamrix", &runtime->m_env),
                   "CreateEnv");
    return runtime;
}

void OnnxRuntime::Check(Ort::Status* status, const char* call) const
{
    if (!status)
        return;
    const int code = Get<Ort::GetErrorCodeFn>(Ort::Slot::GetErrorCode)(status);
    const QString message = QString::fromUtf8(Get<Ort::GetErrorMessageFn>(Ort::Slot::GetErrorMessage)(status));
    Get<Ort::ReleaseFn<Ort::Status>>(Ort::Slot::ReleaseStatus)(status);
    Throw(
        QStringLiteral("ONNX Runtime %1 失败（状态码 %2）：%3").arg(QString::fromLatin1(call)).arg(code).arg(message));
}

} // namespace Ostrane::Core::Onnx
