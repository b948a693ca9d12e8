#pragma once

#include "core/onnx/OnnxTensor.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Ostrane::Core::Onnx {

// A model loaded for inference. Runs may happen on several threads at once.
class OnnxSession
{
public:
    struct Options
    {
        int IntraOpThreads = 0;
        int InterOpThreads = 0;
        int GraphOptimizationLevel = Ort::GraphOptimizationAll;
        bool CpuMemArena = true;
        bool MemPattern = true;
    };

    // Throws OnnxRuntimeError (a missing, corrupt or unsupported model).
    OnnxSession(std::shared_ptr<const OnnxRuntime> runtime, const QString& modelPath, const Options& options);
    OnnxSession(const OnnxSession&) = delete;
    OnnxSession& operator=(const OnnxSession&) = delete;
    ~OnnxSession();

    const QList<QByteArray>& InputNames() const { return m_inputNames; }
    const QList<QByteArray>& OutputNames() const { return m_outputNames; }
    const std::shared_ptr<const OnnxRuntime>& Runtime() const { return m_runtime; }

    // The declared shape of an output (-1 for a dynamic dimension), or
    // nothing when that output is not a tensor. Throws OnnxRuntimeError.
    std::optional<std::vector<std::int64_t>> OutputShape(std::size_t index) const;

    using NamedInput = std::pair<QByteArray, const OnnxTensor*>;
    // The outputs in the order asked for. Throws OnnxRuntimeError.
    std::vector<OnnxTensor> Run(const std::vector<NamedInput>& inputs, const QList<QByteArray>& outputNames) const;

    // Time spent inside the engine's Run by every session of the process,
    // for benchmarks that set it against a whole pipeline.
    static std::chrono::nanoseconds TotalRunTime();

private:
    QList<QByteArray> ReadNames(std::size_t countSlot, std::size_t nameSlot, const char* call) const;

    std::shared_ptr<const OnnxRuntime> m_runtime;
    Ort::Session* m_session = nullptr;
    QList<QByteArray> m_inputNames;
    QList<QByteArray> m_outputNames;
};

} // namespace Ostrane::Core::Onnx
