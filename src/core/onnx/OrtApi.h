#pragma once

#include <cstddef>
#include <cstdint>

// Our own view of the ONNX Runtime C function table: only the entries this
// program calls, at their fixed positions, with opaque handle types. The
// table of API version 30 is an array of function pointers; it only ever
// grows at the end.
namespace Ostrane::Core::Onnx::Ort {

struct Env;
struct Status;
struct Session;
struct SessionOptions;
struct RunOptions;
struct Value;
struct MemoryInfo;
struct Allocator;
struct TypeInfo;
struct TensorInfo;

inline constexpr std::uint32_t ApiVersion = 30;

enum ElementType : int
{
    ElementFloat = 1,
};

enum LoggingLevel : int
{
    LoggingWarning = 2,
    LoggingError = 3,
};

enum GraphOptimization : int
{
    GraphOptimizationAll = 99,
};

struct ApiBase
{
    const void* const* (*GetApi)(std::uint32_t version);
    const char* (*GetVersionString)();
};

using GetApiBaseFn = const ApiBase* (*)();

// Slot numbers and signatures.
namespace Slot {
inline constexpr std::size_t GetErrorCode = 1;
inline constexpr std::size_t GetErrorMessage = 2;
inline constexpr std::size_t CreateEnv = 3;
inline constexpr std::size_t CreateSession = 7;
inline constexpr std::size_t Run = 9;
inline constexpr std::size_t CreateSessionOptions = 10;
inline constexpr std::size_t DisableMemPattern = 17;
inline constexpr std::size_t DisableCpuMemArena = 19;
inline constexpr std::size_t SetSessionGraphOptimizationLevel = 23;
inline constexpr std::size_t SetIntraOpNumThreads = 24;
inline constexpr std::size_t SetInterOpNumThreads = 25;
inline constexpr std::size_t SessionGetInputCount = 30;
inline constexpr std::size_t SessionGetOutputCount = 31;
inline constexpr std::size_t SessionGetOutputTypeInfo = 34;
inline constexpr std::size_t SessionGetInputName = 36;
inline constexpr std::size_t SessionGetOutputName = 37;
inline constexpr std::size_t CreateTensorWithDataAsOrtValue = 49;
inline constexpr std::size_t GetTensorMutableData = 51;
inline constexpr std::size_t CastTypeInfoToTensorInfo = 55;
inline constexpr std::size_t GetTensorElementType = 60;
inline constexpr std::size_t GetDimensionsCount = 61;
inline constexpr std::size_t GetDimensions = 62;
inline constexpr std::size_t GetTensorShapeElementCount = 64;
inline constexpr std::size_t GetTensorTypeAndShape = 65;
inline constexpr std::size_t CreateCpuMemoryInfo = 69;
inline constexpr std::size_t AllocatorFree = 76;
inline constexpr std::size_t GetAllocatorWithDefaultOptions = 78;
inline constexpr std::size_t ReleaseEnv = 92;
inline constexpr std::size_t ReleaseStatus = 93;
inline constexpr std::size_t ReleaseMemoryInfo = 94;
inline constexpr std::size_t ReleaseSession = 95;
inline constexpr std::size_t ReleaseValue = 96;
inline constexpr std::size_t ReleaseTypeInfo = 98;
inline constexpr std::size_t ReleaseTensorInfo = 99;
inline constexpr std::size_t ReleaseSessionOptions = 100;
} // namespace Slot

using GetErrorCodeFn = int (*)(const Status*);
using GetErrorMessageFn = const char* (*)(const Status*);
using CreateEnvFn = Status* (*)(int level, const char* logId, Env** out);
using CreateSessionFn = Status* (*)(const Env*, const char* modelPath, const SessionOptions*, Session** out);
using RunFn = Status* (*)(Session*, const RunOptions*, const char* const* inputNames, const Value* const* inputs,
                          std::size_t inputCount, const char* const* outputNames, std::size_t outputCount,
                          Value** outputs);
using CreateSessionOptionsFn = Status* (*)(SessionOptions** out);
using SessionOptionsFn = Status* (*)(SessionOptions*);
using SessionOptionsIntFn = Status* (*)(SessionOptions*, int);
using SessionCountFn = Status* (*)(const Session*, std::size_t* out);
using SessionTypeInfoFn = Status* (*)(const Session*, std::size_t index, TypeInfo** out);
using CastTypeInfoToTensorInfoFn = Status* (*)(const TypeInfo*, const TensorInfo** out);
using SessionNameFn = Status* (*)(const Session*, std::size_t index, Allocator*, char** out);
using CreateTensorWithDataFn = Status* (*)(const MemoryInfo*, void* data, std::size_t byteLength,
                                           const std::int64_t* shape, std::size_t rank, int elementType, Value** out);
using GetTensorMutableDataFn = Status* (*)(Value*, void** out);
using GetTensorElementTypeFn = Status* (*)(const TensorInfo*, int* out);
using GetDimensionsCountFn = Status* (*)(const TensorInfo*, std::size_t* out);
using GetDimensionsFn = Status* (*)(const TensorInfo*, std::int64_t* dims, std::size_t capacity);
using GetTensorShapeElementCountFn = Status* (*)(const TensorInfo*, std::size_t* out);
using GetTensorTypeAndShapeFn = Status* (*)(const Value*, TensorInfo** out);
using CreateCpuMemoryInfoFn = Status* (*)(int allocatorType, int memoryType, MemoryInfo** out);
using AllocatorFreeFn = Status* (*)(Allocator*, void* pointer);
using GetAllocatorFn = Status* (*)(Allocator** out);
template<class Handle> using ReleaseFn = void (*)(Handle*);

} // namespace Ostrane::Core::Onnx::Ort
