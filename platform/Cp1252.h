#pragma once
#include <string>

// The program's texts are single bytes in the Windows-1252 code page; the desktop speaks UTF-8.

// Converts single-byte text to UTF-8.
std::string Cp1252ToUtf8(const std::string& text);
// Converts UTF-8 to single bytes; characters without a single-byte form (and malformed
// sequences) become `replacement`.
std::string Utf8ToCp1252(const std::string& utf8, char replacement = '?');
// The text as well-formed UTF-8 for the desktop: each byte that is not part of a well-formed
// sequence becomes a visible \xNN, so a file name in it can still be found. Valid text is kept.
std::string Utf8ShowingBadBytes(const std::string& text);
