#pragma once
// The shared log of the recording stand-ins of the four libraries: every
// export a stand-in offers appends one line "name(arg, ...)" here and answers
// with the value the test set. The four device handles are fixed addresses
// that the log prints by name ("engine", "camera", "motor", "focus").

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#define ZH_STANDIN_API __attribute__((visibility("default")))

namespace standin {

ZH_STANDIN_API void record(const std::string& line);
// The lines recorded since the last call, oldest first; empties the log.
ZH_STANDIN_API std::vector<std::string> takeCalls();

// Answers of the next exports (until set again); a null text is answered as null.
ZH_STANDIN_API void setAnswers(int intAnswer, float floatAnswer, const char* textAnswer);
ZH_STANDIN_API int intAnswer();
ZH_STANDIN_API float floatAnswer();
ZH_STANDIN_API const char* textAnswer();

// Open exports answer their handle unless told to fail.
ZH_STANDIN_API void setOpenFails(bool fails);
ZH_STANDIN_API void* handleOf(const char* kind);
ZH_STANDIN_API void* openHandle(const char* kind);
ZH_STANDIN_API std::string nameOf(const void* pointer);

inline std::string text(int v) { return std::to_string(v); }
inline std::string text(unsigned v) { return std::to_string(v); }
inline std::string text(bool v) { return v ? "true" : "false"; }
inline std::string text(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", double(v));
    return buffer;
}
inline std::string text(const char* v) { return v ? "\"" + std::string(v) + "\"" : "null"; }
inline std::string text(const void* v) { return nameOf(v); }
template <typename T, typename = std::enable_if_t<!std::is_same<T, const char>::value>>
std::string text(T* v)
{
    return nameOf(reinterpret_cast<const void*>(v));
}
template <typename R, typename... P>
std::string text(R (*f)(P...))
{
    return nameOf(reinterpret_cast<const void*>(f));
}

inline void joinInto(std::string&) {}
template <typename A, typename... Rest>
void joinInto(std::string& line, A first, Rest... rest)
{
    if (line.back() != '(')
        line += ", ";
    line += text(first);
    joinInto(line, rest...);
}

template <typename... A>
void call(const char* name, A... args)
{
    std::string line = std::string(name) + "(";
    joinInto(line, args...);
    record(line + ")");
}

} // namespace standin

// One stand-in export: records its call with the given arguments and answers
// the value the test set (standin::intAnswer(), floatAnswer(), textAnswer()).
#define ZH_STANDIN_EXPORT(type, answer, name, params, ...) \
    ZH_EXPORT type name params                            \
    {                                                     \
        standin::call(#name, ##__VA_ARGS__);              \
        return answer;                                    \
    }
#define ZH_STANDIN_INT standin::intAnswer()
#define ZH_STANDIN_FLOAT standin::floatAnswer()
#define ZH_STANDIN_TEXT standin::textAnswer()
