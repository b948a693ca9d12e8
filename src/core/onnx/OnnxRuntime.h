#pragma once

#include "core/onnx/OrtApi.h"

#include <QString>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace Ostrane::Core::Onnx {

// A failure of the inference engine: the library, the call, its status code
// and message are in the text.
class OnnxRuntimeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The library itself could not be used: missing, not loadable by the system
// loader (wrong ELF class, missing GLIBC_ version or symbol) or without the
// API version this program calls.
class OnnxRuntimeLoadError : public OnnxRuntimeError
{
public:
    using OnnxRuntimeError::OnnxRuntimeError;
};

// The loaded ONNX Runtime library, its function table and the one
// environment of the process. Sessions and values hold it shared, so the
// environment outlives every session whatever order owners go in. The library
// itself stays loaded: its worker threads may outlive any owner. Its code can
// leave memory while no session is open (PageOutIdleCode).
class OnnxRuntime
{
public:
    OnnxRuntime(const OnnxRuntime&) = delete;
    OnnxRuntime& operator=(const OnnxRuntime&) = delete;
    ~OnnxRuntime();

    // The library of the component folder, loaded once; a failed load is not
    // kept, so the next call tries again. Throws OnnxRuntimeLoadError.
    static std::shared_ptr<OnnxRuntime> Shared();
    // A library at this path, not shared. Throws OnnxRuntimeLoadError when
    // the library cannot be used, OnnxRuntimeError when its environment fails.
    static std::shared_ptr<OnnxRuntime> Load(const QString& libraryPath);
    // The library of the installed "ocr" component, else of "matting";
    // empty when neither is installed.
    static QString DefaultLibraryPath();
    // The shared library's code handed back to the kernel while no session
    // of it is open; it loads again from the file with the next session.
    // Bytes advised, 0 when nothing was paged out.
    static qint64 PageOutIdleCode();

    QString LibraryPath() const { return m_libraryPath; }
    QString Version() const { return m_version; }
    Ort::Env* Env() const { return m_env; }

    template<class Function> Function Get(std::size_t slot) const
    {
        return reinterpret_cast<Function>(const_cast<void*>(m_table[slot]));
    }

    // Releases the status; throws OnnxRuntimeError naming the call when it
    // is not success.
    void Check(Ort::Status* status, const char* call) const;

    // Sessions made from this library and not yet released.
    int OpenSessions() const { return m_openSessions.load(); }

private:
    friend class OnnxSession;

    OnnxRuntime() = default;

    QString m_libraryPath;
    QString m_version;
    const void* const* m_table = nullptr;
    Ort::Env* m_env = nullptr;
    mutable std::atomic<int> m_openSessions{0};
};

} // namespace Ostrane::Core::Onnx
