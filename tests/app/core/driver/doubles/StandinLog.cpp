#include "StandinLog.h"

#include <cstring>
#include <mutex>

namespace standin {
namespace {

// Guards lines, so that exports called from several threads can append without damaging the
// vector.
std::mutex logLock;
std::vector<std::string> lines;
int nextInt = 0;
float nextFloat = 0.0f;
std::string nextText;
// Kept beside nextText because a std::string cannot hold a null pointer; this tells a null answer
// from an empty one.
bool nextTextNull = false;
bool openFails = false;

// Only the addresses of these members matter. Distinct members have distinct addresses, so each
// handle can be recognised, and they stay valid for the whole run without being allocated or
// freed.
struct Handles {
    char engine, camera, motor, focus;
} handles;

} // namespace

void record(const std::string& line)
{
    std::lock_guard<std::mutex> guard(logLock);
    lines.push_back(line);
}

std::vector<std::string> takeCalls()
{
    std::lock_guard<std::mutex> guard(logLock);
    std::vector<std::string> taken;
    // The swap hands over the lines and empties the log under one lock, so a line recorded
    // meanwhile lands in this batch or the next, never in neither.
    taken.swap(lines);
    return taken;
}

void setAnswers(int intAnswer, float floatAnswer, const char* textAnswer)
{
    nextInt = intAnswer;
    nextFloat = floatAnswer;
    nextTextNull = textAnswer == nullptr;
    // The text is copied, so the caller's buffer may go away afterwards; null is stored as an
    // empty string because assigning a null pointer to std::string is not allowed.
    nextText = textAnswer ? textAnswer : "";
}

int intAnswer() { return nextInt; }
float floatAnswer() { return nextFloat; }
// The pointer refers to nextText itself and holds only until the next setAnswers.
const char* textAnswer() { return nextTextNull ? nullptr : nextText.c_str(); }

void setOpenFails(bool fails) { openFails = fails; }

void* handleOf(const char* kind)
{
    if (!std::strcmp(kind, "engine"))
        return &handles.engine;
    if (!std::strcmp(kind, "camera"))
        return &handles.camera;
    if (!std::strcmp(kind, "motor"))
        return &handles.motor;
    if (!std::strcmp(kind, "focus"))
        return &handles.focus;
    // An unknown kind gives null, the same result as a failed open.
    return nullptr;
}

void* openHandle(const char* kind)
{
    // The switch affects all four kinds at once. It leaves handleOf alone, so handles opened
    // earlier are still logged by name while opening fails.
    return openFails ? nullptr : handleOf(kind);
}

std::string nameOf(const void* pointer)
{
    // Tested first so that a null handle is logged as "null" and not in the platform's own %p
    // spelling.
    if (!pointer)
        return "null";
    for (const char* kind : {"engine", "camera", "motor", "focus"})
        if (pointer == handleOf(kind))
            return kind;
    // Not one of the fixed handles, for example an image buffer or a callback; a test can compare
    // it by passing the same pointer to nameOf.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%p", pointer);
    return buffer;
}

} // namespace standin
