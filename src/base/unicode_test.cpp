/*
 * Checks the table lookups and their ASCII shortcuts against one sample per kind of character,
 * comparing lower-case results as exact UTF-8 bytes.
 */
#include "base/unicode.hpp"

#include <gtest/gtest.h>

namespace corvella {
namespace {

TEST(IsLetterOrDigit, ScriptsDigitsAndOthers) {
  struct Case {
    std::string_view name;
    char32_t cp;
    bool expected;
  };
  // U+00D7 sits in a gap between accented letters, so it fails if two neighbouring ranges are
  // merged. U+20000 needs more than 16 bits and would be misread if the code point were narrowed.
  const Case cases[] = {
      {"AsciiLetter", U'Q', true},
      {"AsciiDigit", U'7', true},
      {"AsciiPunctuation", U'-', false},
      {"AsciiSpace", U' ', false},
      {"LatinWithAccent", 0xE9, true},
      {"Cyrillic", 0x416, true},
      {"Han", 0x4E2D, true},
      {"ArabicIndicDigit", 0x663, true},
      {"RomanNumeralNl", 0x2163, true},
      {"SuperscriptTwoNo", 0xB2, true},
      {"MultiplicationSign", 0xD7, false},
      {"EmDash", 0x2014, false},
      {"Emoji", 0x1F600, false},
      {"FirstPlaneTwoIdeograph", 0x20000, true},
      {"Replacement", 0xFFFD, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_letter_or_digit(c.cp), c.expected);
  }
}

TEST(AppendLowerCase, SimpleFullAndUnchanged) {
  struct Case {
    std::string_view name;
    char32_t cp;
    std::string_view lower;
  };
  // The rows cover the ways out of the function: the ASCII shortcut, a mapping to one code point,
  // a mapping to two (U+0130), and no mapping, where the input is encoded unchanged.
  const Case cases[] = {
      {"AsciiUpper", U'A', "a"},
      {"AsciiLowerStays", U'z', "z"},
      {"AsciiSymbolStays", U'[', "["},
      {"LatinWithAccent", 0xC9, "\xc3\xa9"},
      {"CapitalSigmaWithoutContext", 0x3A3, "\xcf\x83"},
      {"DottedCapitalIIsTwoCodePoints", 0x130, "i\xcc\x87"},
      {"SharpSStays", 0xDF, "\xc3\x9f"},
      {"Deseret", 0x10400, "\xf0\x90\x90\xa8"},
      {"HanStays", 0x4E2D, "\xe4\xb8\xad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The leading character proves that earlier content of the string survives.
    std::string out = "<";
    append_lower_case(out, c.cp);
    EXPECT_EQ(out, "<" + std::string(c.lower));
  }
}

}  // namespace
}  // namespace corvella
