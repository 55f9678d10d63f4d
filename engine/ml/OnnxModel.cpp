/*
 * Wraps the runtime's C interface so that failures become OrtError and handles are released on
 * success and failure alike. load fills the environment, the session and the lists of names and
 * shapes; run wraps the caller's buffers in tensors of those shapes and executes the session. The
 * tensors refer to the caller's memory, so the buffers must outlive them, until releaseTensors,
 * unload or the next run. Calls into the runtime go through api(), and a returned status is turned
 * into an exception by check.
 */
#include "OnnxModel.h"

#include <onnxruntime_c_api.h>

#include <cstdio>
#include <fstream>

namespace zh::ml {

namespace {

// The engine is written against interface version 12 of the runtime.
constexpr uint32_t kOrtApiVersion = 12;

// The table is fetched once, on first use. A null result is kept as well, so after one refusal
// each later call throws again without asking the runtime a second time.
const OrtApi& api()
{
    static const OrtApi* table = OrtGetApiBase()->GetApi(kOrtApiVersion);
    if (!table)
        throw OrtError("ONNX Runtime does not offer interface version 12", ORT_FAIL);
    return *table;
}

// A null status means success. Otherwise the status is consumed: its text and code are copied into
// the exception before ReleaseStatus, because the message pointer belongs to the status.
void check(OrtStatus* status)
{
    if (!status)
        return;
    const OrtApi& a = api();
    OrtError error(a.GetErrorMessage(status), static_cast<int>(a.GetErrorCode(status)));
    a.ReleaseStatus(status);
    throw error;
}

// Type information released on every path.
struct TypeInfo {
    OrtTypeInfo* info = nullptr;
    ~TypeInfo()
    {
        if (info)
            api().ReleaseTypeInfo(info);
    }
};

// The cast reports no error for a value that is not a tensor, such as a sequence or a map; it
// leaves the pointer null, hence the separate test.
Shape tensorShape(const OrtTypeInfo* info)
{
    const OrtApi& a = api();
    const OrtTensorTypeAndShapeInfo* tensor = nullptr;
    check(a.CastTypeInfoToTensorInfo(info, &tensor));
    if (!tensor)
        throw OrtError("model input or output is not a tensor", ORT_INVALID_GRAPH);
    size_t count = 0;
    check(a.GetDimensionsCount(tensor, &count));
    Shape dims(count);
    if (count > 0)
        check(a.GetDimensions(tensor, dims.data(), count));
    // Only a free first dimension is replaced, so (-1, 640, 640, 3) becomes (1, 640, 640, 3). A
    // free dimension elsewhere stays negative and makes elementCount return 0.
    if (!dims.empty() && dims[0] == -1)
        dims[0] = 1;
    return dims;
}

// Takes over a name the runtime allocated: copies it, then gives the memory back to the same
// allocator. A null name becomes an empty string.
std::string takeName(char* name, OrtAllocator* allocator)
{
    std::string copy(name ? name : "");
    if (name)
        check(api().AllocatorFree(allocator, name));
    return copy;
}

} // namespace

void printRuntimeError(const std::exception& error)
{
    std::printf("Exception %s\n", error.what());
    std::fflush(stdout);
}

std::filesystem::path findModelFile(const std::filesystem::path& name)
{
    const std::filesystem::path candidates[] = {name, std::filesystem::path("libs") / name};
    for (const auto& candidate : candidates) {
        std::error_code ec;
        // On some platforms a directory opens as a stream without error, so directories are passed
        // over before the trial opening. The error_code overload keeps a missing path from
        // throwing.
        if (std::filesystem::is_directory(candidate, ec))
            continue;
        std::ifstream file(candidate, std::ios::binary);
        if (file.is_open())
            return candidate;
    }
    return {};
}

// Multiplies the dimensions, so (1, 640, 640, 3) gives 1228800. One zero dimension makes the whole
// count 0.
int64_t elementCount(const Shape& shape)
{
    if (shape.empty())
        return 0;
    int64_t n = 1;
    for (int64_t d : shape) {
        if (d < 0)
            return 0;
        n *= d;
    }
    return n;
}

OnnxModel::~OnnxModel() { unload(); }

void OnnxModel::load(const std::filesystem::path& path)
{
    // Starts from nothing, since the reads below append to the name and shape lists and the
    // handles are overwritten.
    unload();
    try {
        const OrtApi& a = api();
        check(a.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "", &m_env));
        OrtSessionOptions* options = nullptr;
        check(a.CreateSessionOptions(&options));
        // One run at a time on the caller's thread, the graph optimised
        // whole: no pool of threads that spin for every core after each run
        // (and take them from the passes that follow, or from other
        // processes), so the run's time follows the model, not the load.
        OrtStatus* made = a.SetIntraOpNumThreads(options, 1);
        // Each further step runs only while made is still null, so the first failure is the one
        // kept. It is not thrown until the options have been released.
        if (!made)
            made = a.SetInterOpNumThreads(options, 1);
        if (!made)
            made = a.SetSessionExecutionMode(options, ORT_SEQUENTIAL);
        if (!made)
            made = a.SetSessionGraphOptimizationLevel(options, ORT_ENABLE_ALL);
        if (!made)
            made = a.CreateSession(m_env, path.c_str(), options, &m_session);
        a.ReleaseSessionOptions(options);
        check(made);

        OrtAllocator* allocator = nullptr;
        // The default allocator belongs to the runtime and must not be released here.
        check(a.GetAllocatorWithDefaultOptions(&allocator));
        // Names and shapes of the inputs, then of the outputs, in model order.
        auto read = [&](auto getCount, auto getName, auto getTypeInfo, std::vector<std::string>& names,
                        std::vector<Shape>& shapes) {
            size_t count = 0;
            check(getCount(m_session, &count));
            for (size_t i = 0; i < count; ++i) {
                char* name = nullptr;
                check(getName(m_session, i, allocator, &name));
                names.push_back(takeName(name, allocator));
                TypeInfo info;
                check(getTypeInfo(m_session, i, &info.info));
                shapes.push_back(tensorShape(info.info));
            }
        };
        read(a.SessionGetInputCount, a.SessionGetInputName, a.SessionGetInputTypeInfo, m_inputNames, m_inputShapes);
        read(a.SessionGetOutputCount, a.SessionGetOutputName, a.SessionGetOutputTypeInfo, m_outputNames,
             m_outputShapes);
    } catch (...) {
        unload();
        throw;
    }
}

void OnnxModel::unload()
{
    // Tensors go first, then the session, then the environment the session was created in.
    releaseTensors();
    if (m_session)
        api().ReleaseSession(m_session);
    if (m_env)
        api().ReleaseEnv(m_env);
    m_session = nullptr;
    m_env = nullptr;
    m_inputNames.clear();
    m_outputNames.clear();
    m_inputShapes.clear();
    m_outputShapes.clear();
}

void OnnxModel::releaseTensors()
{
    // api() can throw, and this also runs from the destructor through unload; with nothing held
    // the table is not touched.
    if (m_inputValues.empty() && m_outputValues.empty())
        return;
    const OrtApi& a = api();
    for (OrtValue* v : m_inputValues)
        a.ReleaseValue(v);
    for (OrtValue* v : m_outputValues)
        a.ReleaseValue(v);
    m_inputValues.clear();
    m_outputValues.clear();
}

void OnnxModel::run(const std::vector<float*>& inputs, const std::vector<float*>& outputs)
{
    releaseTensors();
    if (!m_session)
        throw OrtError("no model is loaded", ORT_FAIL);
    // Fewer buffers than the model has are accepted; they stand for the first inputs and outputs
    // in model order.
    if (inputs.size() > m_inputShapes.size() || outputs.size() > m_outputShapes.size())
        throw OrtError("the model has fewer inputs or outputs than the run needs", ORT_INVALID_ARGUMENT);
    try {
        const OrtApi& a = api();
        OrtMemoryInfo* memory = nullptr;
        check(a.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
        auto wrap = [&](float* data, const Shape& shape, std::vector<OrtValue*>& into) {
            OrtValue* value = nullptr;
            const size_t bytes = static_cast<size_t>(elementCount(shape)) * sizeof(float);
            OrtStatus* st = a.CreateTensorWithDataAsOrtValue(memory, data, bytes, shape.data(), shape.size(),
                                                             ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &value);
            // The memory description is still held while tensors are being made, so it is released
            // before check throws.
            if (st)
                a.ReleaseMemoryInfo(memory);
            check(st);
            into.push_back(value);
        };
        for (size_t i = 0; i < inputs.size(); ++i)
            wrap(inputs[i], m_inputShapes[i], m_inputValues);
        for (size_t k = 0; k < outputs.size(); ++k)
            wrap(outputs[k], m_outputShapes[k], m_outputValues);
        a.ReleaseMemoryInfo(memory);

        std::vector<const char*> inNames, outNames;
        for (size_t i = 0; i < inputs.size(); ++i)
            inNames.push_back(m_inputNames[i].c_str());
        for (size_t k = 0; k < outputs.size(); ++k)
            outNames.push_back(m_outputNames[k].c_str());
        std::vector<const OrtValue*> in(m_inputValues.begin(), m_inputValues.end());
        // The output tensors already exist, so the runtime fills the caller's buffers instead of
        // allocating results. The name pointers refer to strings in the member lists, which stay
        // unchanged during the run.
        check(a.Run(m_session, nullptr, inNames.data(), in.data(), in.size(), outNames.data(), outNames.size(),
                    m_outputValues.data()));
    } catch (...) {
        releaseTensors();
        throw;
    }
}

} // namespace zh::ml
