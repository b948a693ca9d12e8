#pragma once

#include "core/matting/MattingModelType.h"
#include "core/matting/MattingResult.h"

#include <QCoroTask>
#include <QImage>
#include <QMutex>
#include <QSize>

#include <map>
#include <memory>
#include <stdexcept>
#include <stop_token>

namespace Ostrane::Core::Onnx {
class OnnxSession;
}

namespace Ostrane::Core {

// The model file of the "matting" component is not installed.
class MattingModelUnavailableError : public std::runtime_error
{
public:
    MattingModelUnavailableError();
};

// Cuts the subject out of a picture with one of the two local segmentation
// models of the "matting" component.
class MattingService
{
public:
    static MattingService& Instance();

    MattingService() = default;
    MattingService(const MattingService&) = delete;
    MattingService& operator=(const MattingService&) = delete;
    ~MattingService();

    // Bad input, a disposed service and failures of the picture work give
    // Fail results. A model that is missing (MattingModelUnavailableError) or
    // cannot be loaded (Onnx::OnnxRuntimeError) fails the task; a
    // cancellation before the picture work throws OperationCanceledError.
    QCoro::Task<MattingResult> CutoutAsync(QImage source, MattingModelType modelType,
                                           std::stop_token cancellation = {});

    // Forgets the loaded models; a cut-out still running keeps its own.
    void UnloadModels();
    void Dispose();

    // The portrait model's input size for a picture of this size.
    static QSize CalculateModnetInputDimensions(qint64 width, qint64 height);

private:
    MattingResult Work(const QImage& source, MattingModelType modelType, std::stop_token cancellation);
    std::shared_ptr<const Onnx::OnnxSession> GetOrCreateSession(MattingModelType modelType);

    QMutex m_lock;
    std::map<MattingModelType, std::shared_ptr<const Onnx::OnnxSession>> m_sessions;
    bool m_disposed = false;
};

} // namespace Ostrane::Core
