// Number text of the board's command lines and replies.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zh::motor {

// A number as the command lines carry it: six significant digits, exponent
// form only for very small or very large values ("0.314159", "1e-05").
std::string commandNumber(double v);

// The first two blank-separated words of a reply: its value and its tag.
void splitTagged(const char* reply, std::string* value, std::string* tag);

// Numbers read from the start of a reply, the rest ignored; nothing when
// the text does not start with one (or it is out of range).
// Decimal digits after optional blanks and sign, within 0 to 4294967295.
std::optional<uint32_t> leadingUnsigned(const std::string& text);
// The same within the range of a signed 32-bit integer.
std::optional<int32_t> leadingSigned(const std::string& text);
// A floating-point number (decimal or exponent notation); *outOfRange is set
// for one beyond the range of a double.
std::optional<double> leadingDouble(const std::string& text, bool* outOfRange = nullptr);

} // namespace zh::motor
