// The transport's diagnostics: one time-stamped line per message to the
// system debugger output (never to a file).
#pragma once

// "Www Mmm dd hh:mm:ss yyyy:" and the message, at most 253 characters,
// trailing white space removed, then "\r\n".
void debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
