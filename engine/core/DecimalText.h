// Numbers as decimal text that reads back to the same bits: settings, recordings and scripts
// write and read them. The C++ library's to_chars and from_chars do it where the library has
// them for floating point; where it has not (the browser build's), the same results come from
// the C library under its "C" locale, so a file means the same in every build.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as exactly this number ("0.1", "1e+20", "-0", "inf").
std::string shortestDecimal(double value);
std::string shortestDecimal(float value);

// How much of a number's text format a reading accepts.
enum class DecimalForm {
    General,  // "-12.5", "1e-3", "inf", "nan"
    Fixed,    // "-12.5" only: no exponent
};

// The whole of `text` as a number: an optional "-", digits with an optional "." and digits, and
// (General only) an exponent or "inf"/"infinity"/"nan". No spaces, "+", hexadecimal or trailing
// characters. False, leaving `out` alone, for anything else or a value out of the type's range.
bool readDecimal(std::string_view text, double& out, DecimalForm form = DecimalForm::General);
bool readDecimal(std::string_view text, float& out, DecimalForm form = DecimalForm::General);

// The same, always through the C library (what builds without the C++ library's versions use;
// exposed so that every build can check it against those).
namespace portable {
std::string shortestDecimal(double value);
std::string shortestDecimal(float value);
bool readDecimal(std::string_view text, double& out, DecimalForm form);
bool readDecimal(std::string_view text, float& out, DecimalForm form);
}  // namespace portable

}  // namespace engine
