#include "core/onnx/OnnxTensor.h"

#include <utility>

namespace Ostrane::Core::Onnx {
namespace {

// The type-and-shape info of a value, released when the scope ends.
class TensorInfo
{
public:
    TensorInfo(const OnnxRuntime& runtime, const Ort::Value* value)
        : m_runtime(runtime)
    {
        m_runtime.Check(m_runtime.Get<Ort::GetTensorTypeAndShapeFn>(Ort::Slot::GetTensorTypeAndShape)(value, &m_info),
                        "GetTensorTypeAndShape");
    }
    TensorInfo(const TensorInfo&) = delete;
    TensorInfo& operator=(const TensorInfo&) = delete;
    ~TensorInfo() { m_runtime.Get<Ort::ReleaseFn<Ort::TensorInfo>>(Ort::Slot::ReleaseTensorInfo)(m_info); }

    const Ort::TensorInfo* Get() const { return m_info; }

private:
    const OnnxRuntime& m_runtime;
    Ort::TensorInfo* m_info = nullptr;
};

} // namespace

OnnxTensor::OnnxTensor(std::shared_ptr<const OnnxRuntime> runtime, Ort::Value* value)
    : m_runtime(std::move(runtime))
    , m_value(value)
{}

OnnxTensor::OnnxTensor(OnnxTensor&& other) noexcept
    : m_runtime(std::move(other.m_runtime))
    , m_value(std::exchange(other.m_value, nullptr))
    , m_ownedData(std::move(other.m_ownedData))
{}

OnnxTensor& OnnxTensor::operator=(OnnxTensor&& other) noexcept
{
    if (this != &other) {
        Release();
        m_runtime = std::move(other.m_runtime);
        m_value = std::exchange(other.m_value, nullptr);
        m_ownedData = std::move(other.m_ownedData);
    }
    return *this;
}

OnnxTensor::~OnnxTensor()
{
    Release();
}

void OnnxTensor::Release() noexcept
{
    if (m_value && m_runtime)
        m_runtime->Get<Ort::ReleaseFn<Ort::Value>>(Ort::Slot::ReleaseValue)(m_value);
    m_value = nullptr;
}

OnnxTensor OnnxTensor::FromFloats(std::shared_ptr<const OnnxRuntime> runtime, std::vector<float> data,
                                  std::vector<std::int64_t> shape)
{
    Ort::MemoryInfo* memory = nullptr;
    runtime->Check(runtime->Get<Ort::CreateCpuMemoryInfoFn>(Ort::Slot::CreateCpuMemoryInfo)(0, 0, &memory),
                   "CreateCpuMemoryInfo");
    Ort::Value* value = nullptr;
    Ort::Status* status = runtime->Get<Ort::CreateTensorWithDataFn>(Ort::Slot::CreateTensorWithDataAsOrtValue)(
        memory, data.data(), data.size() * sizeof(float), shape.data(), shape.size(), Ort::ElementFloat, &value);
    // The value keeps its own copy of the memory description.
    runtime->Get<Ort::ReleaseFn<Ort::MemoryInfo>>(Ort::Slot::ReleaseMemoryInfo)(memory);
    runtime->Check(status, "CreateTensorWithDataAsOrtValue");
    OnnxTensor tensor(std::move(runtime), value);
    // The value reads this buffer in place: it moves in with the value.
    tensor.m_ownedData = std::move(data);
    return tensor;
}

int OnnxTensor::ElementType() const
{
    const TensorInfo info(*m_runtime, m_value);
    int type = 0;
    m_runtime->Check(m_runtime->Get<Ort::GetTensorElementTypeFn>(Ort::Slot::GetTensorElementType)(info.Get(), &type),
                     "GetTensorElementType");
    return type;
}

std::vector<std::int64_t> OnnxTensor::Shape() const
{
    const TensorInfo info(*m_runtime, m_value);
    std::size_t rank = 0;
    m_runtime->Check(m_runtime->Get<Ort::GetDimensionsCountFn>(Ort::Slot::GetDimensionsCount)(info.Get(), &rank),
                     "GetDimensionsCount");
    std::vector<std::int64_t> dims(rank);
    m_runtime->Check(m_runtime->Get<Ort::GetDimensionsFn>(Ort::Slot::GetDimensions)(info.Get(), dims.data(), rank),
                     "GetDimensions");
    return dims;
}

std::size_t OnnxTensor::ElementCount() const
{
    const TensorInfo info(*m_runtime, m_value);
    std::size_t count = 0;
    m_runtime->Check(
        m_runtime->Get<Ort::GetTensorShapeElementCountFn>(Ort::Slot::GetTensorShapeElementCount)(info.Get(), &count),
        "GetTensorShapeElementCount");
    return count;
}

const float* OnnxTensor::FloatData(std::size_t expectedElements) const
{
    if (const int type = ElementType(); type != Ort::ElementFloat)
        throw OnnxRuntimeError(QStringLiteral("模型输出不是 float 张量（类型 %1）").arg(type).toStdString());
    if (const std::size_t count = ElementCount(); count != expectedElements)
        throw OnnxRuntimeError(
            QStringLiteral("模型输出有 %1 个元素，应为 %2 个").arg(count).arg(expectedElements).toStdString());
    void* data = nullptr;
    m_runtime->Check(m_runtime->Get<Ort::GetTensorMutableDataFn>(Ort::Slot::GetTensorMutableData)(m_value, &data),
                     "GetTensorMutableData");
    return static_cast<const float*>(data);
}

} // namespace Ostrane::Core::Onnx
