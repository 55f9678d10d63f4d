// Number text that does not depend on the process locale. Every file,
// protocol line and log line of the libraries goes through these, so a
// decimal-comma locale set by the program never changes what is written
// or how it is read.
#pragma once
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

namespace zh::platform {

// printf-style formatting under the C locale.
std::string cformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string cvformat(const char* fmt, va_list ap);

// Shortest text that reads back to the same value ("0.1", "125", "-2.5e-07").
std::string formatDouble(double v);
// Fixed number of decimals ("%.*f" under the C locale).
std::string formatFixed(double v, int decimals);

// Whole text must be a number (blanks at both ends allowed).
std::optional<double> parseDouble(std::string_view text);
std::optional<long long> parseInt(std::string_view text);
// strtod-like: reads the longest number at the start of text (after blanks);
// the count of characters used goes to *used (0 when there is no number).
double parseDoublePrefix(std::string_view text, size_t* used);

} // namespace zh::platform
