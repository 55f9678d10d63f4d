// One ONNX model on the CPU through ONNX Runtime's C interface (version 12):
// its environment and session, the names and shapes of its inputs and
// outputs, and float tensors over the caller's buffers for a run. Shared by
// the engine's network analysers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct OrtEnv;
struct OrtSession;
struct OrtValue;

namespace zh::ml {

// A runtime failure: the runtime's message and its OrtErrorCode.
class OrtError : public std::runtime_error {
public:
    OrtError(const std::string& message, int code) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// Writes "Exception <message>" to standard output, as every network analyser
// reports a runtime failure.
void printRuntimeError(const std::exception& error);

// The model file to load: the name in the working directory, then in
// "libs/"; the first that opens for reading, else an empty path.
std::filesystem::path findModelFile(const std::filesystem::path& name);

using Shape = std::vector<int64_t>;
// The number of elements of a shape (0 for an empty shape or a negative
// dimension).
int64_t elementCount(const Shape& shape);

class OnnxModel {
public:
    OnnxModel() = default;
    ~OnnxModel();
    OnnxModel(const OnnxModel&) = delete;
    OnnxModel& operator=(const OnnxModel&) = delete;

    // Creates the environment (log level warning), the session (run on the
    // calling thread alone, every graph optimisation), and reads the input
    // and output names and shapes; a free first dimension (-1) is read as 1.
    // Throws OrtError; after a throw nothing is loaded.
    void load(const std::filesystem::path& path);
    // Releases the tensors, the session and the environment.
    void unload();
    bool loaded() const { return m_session != nullptr; }

    const std::vector<std::string>& inputNames() const { return m_inputNames; }
    const std::vector<std::string>& outputNames() const { return m_outputNames; }
    const std::vector<Shape>& inputShapes() const { return m_inputShapes; }
    const std::vector<Shape>& outputShapes() const { return m_outputShapes; }

    // Makes float tensors over the buffers, inputs[i] with the shape of input
    // i and outputs[k] with the shape of output k (each buffer holds that
    // many floats), and runs the first inputs.size() inputs into the first
    // outputs.size() outputs; the runtime writes the results into the output
    // buffers. The tensors stay until releaseTensors (or the next run).
    // Throws OrtError, after releasing the tensors.
    void run(const std::vector<float*>& inputs, const std::vector<float*>& outputs);
    void releaseTensors();
    bool holdsTensors() const { return !m_inputValues.empty() || !m_outputValues.empty(); }

private:
    OrtEnv* m_env = nullptr;
    OrtSession* m_session = nullptr;
    std::vector<OrtValue*> m_inputValues;
    std::vector<OrtValue*> m_outputValues;
    std::vector<std::string> m_inputNames;
    std::vector<std::string> m_outputNames;
    std::vector<Shape> m_inputShapes;
    std::vector<Shape> m_outputShapes;
};

} // namespace zh::ml
