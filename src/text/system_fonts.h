// The system's fonts through fontconfig: where a face the data does not ship is found, and the
// one file that serves as the fallback for characters a font lacks.
#pragma once

#include <string>

namespace text {

// The file of the installed face whose family (or file base name) is name, compared without
// regard to case; empty when none is installed.
std::string FindSystemFontFile(const std::string& name);

// fontconfig's best match for the UI language: a Chinese face for "chinese" and
// "chinese_simplified" (zh-cn) and "chinese_traditional" (zh-tw), else a sans face with wide
// coverage. Empty when fontconfig finds nothing.
std::string FindFallbackFontFile(const std::string& uiLanguage);

} // namespace text
