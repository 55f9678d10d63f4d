// MTF measurement: the image goes to "calculateMTF" of the Python module
// "mtf4" through the Python runtime, loaded, started, stopped and unloaded
// again within each call; the function's answer, as text, is the report.
#include "ZHImageEngine.h"

#include "Environment.h"
#include "ModuleLoader.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using PyObj = void*;

// The runtime's entry points, bound by name in this order.
struct PythonApi {
    void (*Py_DecRef)(PyObj);
    void (*Py_Initialize)();
    void (*Py_Finalize)();
    PyObj (*PyUnicode_FromString)(const char*);
    PyObj (*PyImport_Import)(PyObj);
    PyObj (*PyModule_GetDict)(PyObj);
    PyObj (*PyDict_GetItemString)(PyObj, const char*);
    PyObj (*Py_BuildValue)(const char*, ...);
    PyObj (*PyObject_CallObject)(PyObj, PyObj);
    PyObj (*PyObject_Str)(PyObj);
    PyObj (*PyUnicode_AsUTF8String)(PyObj);
    char* (*PyBytes_AsString)(PyObj);
};

// Binds the entry points in order; false with the name of the first one
// the runtime lacks.
bool bindApi(const zh::platform::Module& runtime, PythonApi& py, const char** missing)
{
    *missing = nullptr;
    auto bind = [&](auto& fn, const char* name) {
        if (*missing)
            return;
        void* address = runtime.symbol(name);
        if (address)
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(address);
        else
            *missing = name;
    };
    bind(py.Py_DecRef, "Py_DecRef");
    bind(py.Py_Initialize, "Py_Initialize");
    bind(py.Py_Finalize, "Py_Finalize");
    bind(py.PyUnicode_FromString, "PyUnicode_FromString");
    bind(py.PyImport_Import, "PyImport_Import");
    bind(py.PyModule_GetDict, "PyModule_GetDict");
    bind(py.PyDict_GetItemString, "PyDict_GetItemString");
    bind(py.Py_BuildValue, "Py_BuildValue");
    bind(py.PyObject_CallObject, "PyObject_CallObject");
    bind(py.PyObject_Str, "PyObject_Str");
    bind(py.PyUnicode_AsUTF8String, "PyUnicode_AsUTF8String");
    bind(py.PyBytes_AsString, "PyBytes_AsString");
    return *missing == nullptr;
}

// The runtime's file: the one ZH_PYTHON_RUNTIME names, else the stable-ABI
// library or one of the versioned ones, by the system's library search.
std::vector<std::string> runtimeCandidates()
{
    if (auto named = zh::platform::getEnv("ZH_PYTHON_RUNTIME"); named && !named->empty())
        return {*named};
    std::vector<std::string> names = {"libpython3.so"};
    for (int minor = 14; minor >= 8; --minor)
        names.push_back("libpython3." + std::to_string(minor) + ".so.1.0");
    return names;
}

bool loadRuntime(zh::platform::Module& runtime)
{
    // Extension modules of the runtime bind to its symbols, so they are
    // loaded globally.
    for (const std::string& name : runtimeCandidates())
        if (runtime.open(name, true))
            return true;
    return false;
}

// The report of "calculateMTF", or "" when a step gives no object. Every
// reference made here is released, newest first.
std::string callCalculateMtf(const PythonApi& py, PyObj (*buildSizeT)(const char*, ...), const uint8_t* image,
                             uint16_t width, uint16_t height)
{
    std::string report;
    PyObj name = nullptr, module = nullptr, args = nullptr, result = nullptr, str = nullptr, encoded = nullptr;
    name = py.PyUnicode_FromString("mtf4");
    if (name)
        module = py.PyImport_Import(name);
    PyObj function = nullptr;
    if (module) {
        PyObj dict = py.PyModule_GetDict(module); // borrowed
        if (dict)
            function = py.PyDict_GetItemString(dict, "calculateMTF"); // borrowed
    }
    if (function) {
        // The length of "y#" is passed as Py_ssize_t. Runtimes whose plain
        // Py_BuildValue refuses that form (it wants PY_SSIZE_T_CLEAN) export
        // the Py_ssize_t variant beside it.
        const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(width) * height;
        const char* bytes = reinterpret_cast<const char*>(image);
        args = buildSizeT ? buildSizeT("(y#ii)", bytes, length, int(width), int(height))
                          : py.Py_BuildValue("(y#ii)", bytes, length, int(width), int(height));
    }
    if (args)
        result = py.PyObject_CallObject(function, args);
    if (result)
        str = py.PyObject_Str(result);
    if (str)
        encoded = py.PyUnicode_AsUTF8String(str);
    if (encoded) {
        const char* text = py.PyBytes_AsString(encoded);
        if (text)
            report = text;
    }
    for (PyObj o : {encoded, str, result, args, module, name})
        if (o)
            py.Py_DecRef(o);
    return report;
}

} // namespace

ZH_EXPORT const char* computeMTF(const uint8_t* image, uint16_t width, uint16_t height)
{
    static std::string text;    // the report
    static std::string failure; // names a missing entry point
    text.clear();
    if (!image)
        return "incorrect arguments";

    zh::platform::Module runtime;
    if (!loadRuntime(runtime))
        return "cannot load python3.dll";
    PythonApi py{};
    const char* missing = nullptr;
    if (!bindApi(runtime, py, &missing)) {
        runtime.close();
        failure = std::string("cannot load ") + missing;
        return failure.c_str();
    }
    auto buildSizeT = reinterpret_cast<PyObj (*)(const char*, ...)>(runtime.symbol("_Py_BuildValue_SizeT"));

    py.Py_Initialize();
    try {
        text = callCalculateMtf(py, buildSizeT, image, width, height);
    } catch (...) {
        // The text keeps what it holds.
    }
    py.Py_Finalize();
    runtime.close();
    return text.c_str();
}
