// Decimal text of numbers: the C++ library's conversions where it has them, the C library's
// under the same rules where it does not.
#include "engine/core/DecimalText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace portable {

namespace {

bool sameNumber(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

// The digits (without the point) and the decimal exponent of the shortest scientific form of a
// finite number that reads back exactly, as "%.*e" rounds it.
template <typename T>
void shortestDigits(T value, std::string& digits, int& exponent) {
    char text[64];
    for (int precision = 0;; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        char* end = nullptr;
        const T back = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text, &end))
                                                : static_cast<T>(std::strtod(text, &end));
        if (sameNumber(back, value) || precision >= std::numeric_limits<T>::max_digits10) break;
    }
    digits.clear();
    const char* p = text;
    if (*p == '-') ++p;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    exponent = std::atoi(p + 1);
}

// As to_chars has it: the shorter of the fixed and scientific forms of the shortest digits, the
// fixed one when they are as long.
template <typename T>
std::string shortest(T value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string digits;
    int exponent = 0;
    shortestDigits(value, digits, exponent);
    const std::string sign = std::signbit(value) ? "-" : "";
    const int count = static_cast<int>(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += power;

    std::string fixed;
    if (exponent >= count - 1)
        fixed = digits + std::string(static_cast<size_t>(exponent - (count - 1)), '0');
    else if (exponent >= 0)
        fixed = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<size_t>(exponent) + 1);
    else
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool equalsWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
    return true;
}

// Whether the text is a number of the form, by the grammar readDecimal documents.
bool wellFormed(std::string_view text, DecimalForm form) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::string_view rest = text.substr(i);
    if (equalsWord(rest, "inf") || equalsWord(rest, "infinity") || equalsWord(rest, "nan"))
        return true;
    auto digitsAt = [&](size_t& at) {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - start;
    };
    size_t mantissa = digitsAt(i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digitsAt(i);
    }
    if (mantissa == 0) return false;
    if (form == DecimalForm::General && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (digitsAt(i) == 0) return false;
    }
    return i == text.size();
}

template <typename T>
bool read(std::string_view text, T& out, DecimalForm form) {
    if (!wellFormed(text, form)) return false;
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const T value = std::is_same_v<T, float> ? static_cast<T>(std::strtof(copy.c_str(), &end))
                                             : static_cast<T>(std::strtod(copy.c_str(), &end));
    if (end != copy.c_str() + copy.size()) return false;
    // Too large or too small for the type (a word "inf" is not out of range).
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
    out = value;
    return true;
}

}  // namespace

std::string shortestDecimal(double value) {
    return shortest(value);
}
std::string shortestDecimal(float value) {
    return shortest(value);
}
bool readDecimal(std::string_view text, double& out, DecimalForm form) {
    return read(text, out, form);
}
bool readDecimal(std::string_view text, float& out, DecimalForm form) {
    return read(text, out, form);
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

namespace {

template <typename T>
std::string shortestWithLibrary(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename T>
bool readWithLibrary(std::string_view text, T& out, DecimalForm form) {
    // from_chars takes a "-" but no "+" or spaces, as the grammar has it.
    T value = 0;
    const auto format =
        form == DecimalForm::Fixed ? std::chars_format::fixed : std::chars_format::general;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, format);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

}  // namespace

std::string shortestDecimal(double value) {
    return shortestWithLibrary(value);
}
std::string shortestDecimal(float value) {
    return shortestWithLibrary(value);
}
bool readDecimal(std::string_view text, double& out, DecimalForm form) {
    return readWithLibrary(text, out, form);
}
bool readDecimal(std::string_view text, float& out, DecimalForm form) {
    return readWithLibrary(text, out, form);
}

#else  // a C++ library without floating-point to_chars and from_chars

std::string shortestDecimal(double value) {
    return portable::shortestDecimal(value);
}
std::string shortestDecimal(float value) {
    return portable::shortestDecimal(value);
}
bool readDecimal(std::string_view text, double& out, DecimalForm form) {
    return portable::readDecimal(text, out, form);
}
bool readDecimal(std::string_view text, float& out, DecimalForm form) {
    return portable::readDecimal(text, out, form);
}

#endif

}  // namespace engine
