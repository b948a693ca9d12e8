#pragma once

#include "core/onnx/OnnxRuntime.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ostrane::Core::Onnx {

// One engine value. A tensor made from our floats keeps them alive as long as
// the engine may read them; an output owns the engine's storage.
class OnnxTensor
{
public:
    OnnxTensor(std::shared_ptr<const OnnxRuntime> runtime, Ort::Value* value);
    OnnxTensor(OnnxTensor&& other) noexcept;
    OnnxTensor& operator=(OnnxTensor&& other) noexcept;
    OnnxTensor(const OnnxTensor&) = delete;
    OnnxTensor& operator=(const OnnxTensor&) = delete;
    ~OnnxTensor();

    // Throws OnnxRuntimeError.
    static OnnxTensor FromFloats(std::shared_ptr<const OnnxRuntime> runtime, std::vector<float> data,
                                 std::vector<std::int64_t> shape);

    Ort::Value* Handle() const { return m_value; }
    int ElementType() const;
    std::vector<std::int64_t> Shape() const;
    // The product of the dimensions; SIZE_MAX when one is unknown.
    std::size_t ElementCount() const;
    // The values of a float tensor of exactly this many elements; throws
    // OnnxRuntimeError for any other type or size, so no caller reads past
    // the engine's buffer.
    const float* FloatData(std::size_t expectedElements) const;

private:
    void Release() noexcept;

    std::shared_ptr<const OnnxRuntime> m_runtime;
    Ort::Value* m_value = nullptr;
    std::vector<float> m_ownedData;
};

} // namespace Ostrane::Core::Onnx
