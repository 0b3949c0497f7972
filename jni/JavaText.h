// Texts crossing into and out of the JVM. Its text functions take "modified UTF-8": characters
// beyond U+FFFF as two encoded surrogates and U+0000 as two bytes; anything else is undefined
// there, so the game's UTF-8 is converted first and broken UTF-8 never reaches the JVM.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Standard UTF-8 to modified UTF-8. Every ill-formed sequence (a stray byte, a cut-off or
// overlong sequence, an encoded surrogate, a value past U+10FFFF) becomes one U+FFFD.
std::string toModifiedUtf8(std::string_view utf8);

// UTF-16 (a Java string's characters) to standard UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace host
