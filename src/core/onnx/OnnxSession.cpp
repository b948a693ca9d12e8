#include "core/onnx/OnnxSession.h"

#include <QFile>

#include <atomic>

namespace Ostrane::Core::Onnx {
namespace {

// Session options, released when the scope ends: the session keeps its copy.
class SessionOptions
{
public:
    explicit SessionOptions(const OnnxRuntime& runtime)
        : m_runtime(runtime)
    {
        m_runtime.Check(m_runtime.Get<Ort::CreateSessionOptionsFn>(Ort::Slot::CreateSessionOptions)(&m_options),
                        "CreateSessionOptions");
    }
    SessionOptions(const SessionOptions&) = delete;
    SessionOptions& operator=(const SessionOptions&) = delete;
    ~SessionOptions()
    {
        m_runtime.Get<Ort::ReleaseFn<Ort::SessionOptions>>(Ort::Slot::ReleaseSessionOptions)(m_options);
    }

    void Set(std::size_t slot, int value, const char* call)
    {
        m_runtime.Check(m_runtime.Get<Ort::SessionOptionsIntFn>(slot)(m_options, value), call);
    }
    void Switch(std::size_t slot, const char* call)
    {
        m_runtime.Check(m_runtime.Get<Ort::SessionOptionsFn>(slot)(m_options), call);
    }
    const Ort::SessionOptions* Get() const { return m_options; }

private:
    const OnnxRuntime& m_runtime;
    Ort::SessionOptions* m_options = nullptr;
};

// The type info of one session output, released when the scope ends.
class OutputTypeInfo
{
public:
    OutputTypeInfo(const OnnxRuntime& runtime, const Ort::Session* session, std::size_t index)
        : m_runtime(runtime)
    {
        m_runtime.Check(
            m_runtime.Get<Ort::SessionTypeInfoFn>(Ort::Slot::SessionGetOutputTypeInfo)(session, index, &m_info),
            "SessionGetOutputTypeInfo");
    }
    OutputTypeInfo(const OutputTypeInfo&) = delete;
    OutputTypeInfo& operator=(const OutputTypeInfo&) = delete;
    ~OutputTypeInfo() { m_runtime.Get<Ort::ReleaseFn<Ort::TypeInfo>>(Ort::Slot::ReleaseTypeInfo)(m_info); }

    // Borrowed from the type info; null when the output is not a tensor.
    const Ort::TensorInfo* TensorInfo() const
    {
        const Ort::TensorInfo* tensor = nullptr;
        m_runtime.Check(
            m_runtime.Get<Ort::CastTypeInfoToTensorInfoFn>(Ort::Slot::CastTypeInfoToTensorInfo)(m_info, &tensor),
            "CastTypeInfoToTensorInfo");
        return tensor;
    }

private:
    const OnnxRuntime& m_runtime;
    Ort::TypeInfo* m_info = nullptr;
};

std::atomic<std::int64_t> s_runNanoseconds{0};

} // namespace

std::chrono::nanoseconds OnnxSession::TotalRunTime()
{
    return std::chrono::nanoseconds(s_runNanoseconds.load(std::memory_order_relaxed));
}

std::optional<std::vector<std::int64_t>> OnnxSession::OutputShape(std::size_t index) const
{
    const OutputTypeInfo info(*m_runtime, m_session, index);
    const Ort::TensorInfo* tensor = info.TensorInfo();
    if (!tensor)
        return std::nullopt;
    std::size_t rank = 0;
    m_runtime->Check(m_runtime->Get<Ort::GetDimensionsCountFn>(Ort::Slot::GetDimensionsCount)(tensor, &rank),
                     "GetDimensionsCount");
    std::vector<std::int64_t> dims(rank);
    m_runtime->Check(m_runtime->Get<Ort::GetDimensionsFn>(Ort::Slot::GetDimensions)(tensor, dims.data(), rank),
                     "GetDimensions");
    return dims;
}

OnnxSession::OnnxSession(std::shared_ptr<const OnnxRuntime> runtime, const QString& modelPath, const Options& options)
    : m_runtime(std::move(runtime))
{
    SessionOptions sessionOptions(*m_runtime);
    sessionOptions.Set(Ort::Slot::SetIntraOpNumThreads, options.IntraOpThreads, "SetIntraOpNumThreads");
    sessionOptions.Set(Ort::Slot::SetInterOpNumThreads, options.InterOpThreads, "SetInterOpNumThreads");
    sessionOptions.Set(Ort::Slot::SetSessionGraphOptimizationLevel, options.GraphOptimizationLevel,
                       "SetSessionGraphOptimizationLevel");
    if (!options.CpuMemArena)
        sessionOptions.Switch(Ort::Slot::DisableCpuMemArena, "DisableCpuMemArena");
    if (!options.MemPattern)
        sessionOptions.Switch(Ort::Slot::DisableMemPattern, "DisableMemPattern");

    const QByteArray path = QFile::encodeName(modelPath);
    m_runtime->Check(m_runtime->Get<Ort::CreateSessionFn>(Ort::Slot::CreateSession)(m_runtime->Env(), path.constData(),
                                                                                    sessionOptions.Get(), &m_session),
                     "CreateSession");
    try {
        m_inputNames =
            ReadNames(Ort::Slot::SessionGetInputCount, Ort::Slot::SessionGetInputName, "SessionGetInputName");
        m_outputNames =
            ReadNames(Ort::Slot::SessionGetOutputCount, Ort::Slot::SessionGetOutputName, "SessionGetOutputName");
    } catch (...) {
        m_runtime->Get<Ort::ReleaseFn<Ort::Session>>(Ort::Slot::ReleaseSession)(m_session);
        throw;
    }
    ++m_runtime->m_openSessions;
}

OnnxSession::~OnnxSession()
{
    m_runtime->Get<Ort::ReleaseFn<Ort::Session>>(Ort::Slot::ReleaseSession)(m_session);
    --m_runtime->m_openSessions;
}

QList<QByteArray> OnnxSession::ReadNames(std::size_t countSlot, std::size_t nameSlot, const char* call) const
{
    std::size_t count = 0;
    m_runtime->Check(m_runtime->Get<Ort::SessionCountFn>(countSlot)(m_session, &count), call);
    Ort::Allocator* allocator = nullptr;
    m_runtime->Check(m_runtime->Get<Ort::GetAllocatorFn>(Ort::Slot::GetAllocatorWithDefaultOptions)(&allocator),
                     "GetAllocatorWithDefaultOptions");
    QList<QByteArray> names;
    for (std::size_t i = 0; i < count; ++i) {
        char* name = nullptr;
        m_runtime->Check(m_runtime->Get<Ort::SessionNameFn>(nameSlot)(m_session, i, allocator, &name), call);
        names.append(QByteArray(name));
        m_runtime->Check(m_runtime->Get<Ort::AllocatorFreeFn>(Ort::Slot::AllocatorFree)(allocator, name),
                         "AllocatorFree");
    }
    return names;
}

std::vector<OnnxTensor> OnnxSession::Run(const std::vector<NamedInput>& inputs,
                                         const QList<QByteArray>& outputNames) const
{
    std::vector<const char*> inputNames;
    std::vector<const Ort::Value*> inputValues;
    for (const auto& [name, tensor] : inputs) {
        inputNames.push_back(name.constData());
        inputValues.push_back(tensor->Handle());
    }
    std::vector<const char*> outputNamePointers;
    for (const QByteArray& name : outputNames)
        outputNamePointers.push_back(name.constData());
    std::vector<Ort::Value*> outputValues(outputNames.size(), nullptr);

    const auto started = std::chrono::steady_clock::now();
    Ort::Status* status = m_runtime->Get<Ort::RunFn>(Ort::Slot::Run)(
        m_session, nullptr, inputNames.data(), inputValues.data(), inputValues.size(), outputNamePointers.data(),
        outputNamePointers.size(), outputValues.data());
    s_runNanoseconds.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count(),
        std::memory_order_relaxed);
    // Whatever the engine allocated is owned before a failure is raised.
    std::vector<OnnxTensor> outputs;
    outputs.reserve(outputValues.size());
    for (Ort::Value* value : outputValues)
        outputs.emplace_back(m_runtime, value);
    m_runtime->Check(status, "Run");
    return outputs;
}

} // namespace Ostrane::Core::Onnx
