// What getAnalyserLastError answers: the first non-zero code an analyser gave
// during the last find or analyse call. Written from the asynchronous
// workers too, so it is atomic.
#pragma once

namespace zh::engine {

void beginCallErrors();       // a find or analyse call starts
void noteError(int code);     // keeps the first non-zero code of the call
int lastCallError();

} // namespace zh::engine
