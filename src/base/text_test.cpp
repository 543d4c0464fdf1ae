/*
 * Pins the helpers' exact output with tables of named cases: conversion between UTF-8 and UTF-16,
 * decoding and encoding of single characters, white-space trimming and ASCII case folding. The
 * UTF-16 table feeds two tests, so a row added there must suit both the conversion and the
 * validity check. SCOPED_TRACE puts the case's name or value into a failure, since a loop's cases
 * share the same assertion lines.
 */
#include "base/text.hpp"

#include <gtest/gtest.h>

namespace corvella {
namespace {

struct Utf16Case {
  std::string_view name;
  std::u16string units;
  std::string whole;
  std::string until_nul;
};

// A \x escape swallows every hex digit that follows, so a literal is split where the next letter
// is one: "\x80b" would be a single escape. The row with NULs passes a length of 4, because
// construction from the bare literal would stop at the first NUL.
const Utf16Case kUtf16Cases[] = {
    {"Ascii", u"Notepad", "Notepad", "Notepad"},
    {"TwoAndThreeByteCharacters", u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac",
     "caf\xc3\xa9 \xe2\x82\xac"},
    {"SurrogatePair", u"a\U0001F600b",
     "a\xf0\x9f\x98\x80"
     "b",
     "a\xf0\x9f\x98\x80"
     "b"},
    {"LoneHighAtEnd", std::u16string(u"x") + char16_t(0xD83D), "x\xef\xbf\xbd", "x\xef\xbf\xbd"},
    {"HighFollowedByNonLow", std::u16string{0xD83D, u'y'}, "\xef\xbf\xbdy", "\xef\xbf\xbdy"},
    {"LoneLow", std::u16string{u'a', 0xDE00, u'b'},
     "a\xef\xbf\xbd"
     "b",
     "a\xef\xbf\xbd"
     "b"},
    {"ReversedPairIsTwoReplacements", std::u16string{0xDE00, 0xD83D}, "\xef\xbf\xbd\xef\xbf\xbd",
     "\xef\xbf\xbd\xef\xbf\xbd"},
    {"NulInsideIsKeptWholeAndCutOtherwise", std::u16string{u'a', 0, u'b', 0},
     std::string("a\0b\0", 4), "a"},
    {"Empty", u"", "", ""},
};

TEST(Utf16ToUtf8, Cases) {
  for (const auto& c : kUtf16Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf16_to_utf8(c.units), c.whole);
    EXPECT_EQ(utf16_to_utf8_until_nul(c.units), c.until_nul);
  }
}

TEST(Utf16ToUtf8, ValidityMatchesReplacement) {
  for (const auto& c : kUtf16Cases) {
    SCOPED_TRACE(c.name);
    // This works only while no row has a genuine U+FFFD in its input: such a row is valid UTF-16,
    // yet its output holds the same three bytes.
    const bool replaced = c.whole.find("\xef\xbf\xbd") != std::string::npos;
    EXPECT_EQ(is_valid_utf16(c.units), !replaced);
  }
}

TEST(Utf8ToUtf16, ValidTextRoundTrips) {
  for (std::string s : {"C:\\Program Files\\x", "caf\xc3\xa9", "\xf0\x9f\x98\x80 smile",
                        "\xe4\xb8\xad\xe6\x96\x87", ""}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(s)), s);
  }
  // A round trip alone would miss an error that both directions share, so the pair is checked too:
  // 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits 0x200
  // give 0xDE00.
  EXPECT_EQ(utf8_to_utf16("\xf0\x9f\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Utf8ToUtf16, InvalidBytesBecomeOneReplacementEach) {
  struct Case {
    std::string_view name;
    std::string text;
    std::u16string units;
  };
  // The count of U+FFFD depends on how far the bytes could still begin a character. E2 82 could,
  // so both bytes share one; ED can't be followed by A0, so each of the three bytes gets its own.
  const Case cases[] = {
      {"StrayContinuation",
       "a\x80"
       "b",
       u"a\uFFFD"
       "b"},
      {"TruncatedThreeByte", "\xe2\x82", u"\uFFFD"},
      {"EncodedSurrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"Overlong", "\xc0\xaf", u"\uFFFD\uFFFD"},
      {"AboveMaximum", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_to_utf16(c.text), c.units);
  }
}

TEST(DecodeUtf8Char, ValidAndInvalidSequences) {
  struct Case {
    std::string_view name;
    std::string text;
    std::size_t at;
    char32_t code_point;
    std::size_t length;
    bool valid;
  };
  // The second byte's range depends on the lead: after E0 it starts at A0 and after F4 it ends at
  // 8F, so E0 80 and F4 90 fail with length 1. F0 9F 98 is a proper start that lacks only its last
  // byte, hence length 3.
  const Case cases[] = {
      {"Ascii", "a", 0, U'a', 1, true},
      {"TwoBytesInsideText", "x\xc3\xa9y", 1, 0xE9, 2, true},
      {"ThreeBytes", "\xe2\x82\xac", 0, 0x20AC, 3, true},
      {"FourBytesAtMaximum", "\xf4\x8f\xbf\xbf", 0, 0x10FFFF, 4, true},
      {"StrayContinuation", "\x80", 0, 0xFFFD, 1, false},
      {"OverlongLeadC0", "\xc0\xaf", 0, 0xFFFD, 1, false},
      {"OverlongThreeByteStopsAtLead", "\xe0\x80\x80", 0, 0xFFFD, 1, false},
      {"EncodedSurrogate", "\xed\xa0\x80", 0, 0xFFFD, 1, false},
      {"AboveMaximum", "\xf4\x90\x80\x80", 0, 0xFFFD, 1, false},
      {"LeadF5", "\xf5\x80\x80\x80", 0, 0xFFFD, 1, false},
      {"CutKeepsMaximalSubpart", "\xf0\x9f\x98", 0, 0xFFFD, 3, false},
      {"BadThirdByteKeepsTwo",
       "\xe2\x82"
       "a",
       0, 0xFFFD, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Char got = decode_utf8_char(c.text, c.at);
    EXPECT_EQ(got.code_point, c.code_point);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.valid, c.valid);
    // Each text is valid exactly when its one decoded character is.
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
  }
  EXPECT_TRUE(is_valid_utf8(""));
}

TEST(AppendUtf8, EncodesEachLengthBoundaryAndDecodesBack) {
  for (char32_t c : {U'\0', char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800),
                     char32_t(0xFFFF), char32_t(0x10000), char32_t(0x10FFFF)}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    // The existing character shows that the function appends rather than overwrites, and it puts
    // the encoded bytes at index 1.
    std::string out = "<";
    append_utf8(out, c);
    const std::size_t expected = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // ASSERT rather than EXPECT: if nothing had been appended, decoding at index 1 would break the
    // rule that the index lies below the size.
    ASSERT_EQ(out.size(), 1 + expected);
    const Utf8Char back = decode_utf8_char(out, 1);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.code_point, c);
    EXPECT_EQ(back.length, expected);
  }
  std::string euro;
  append_utf8(euro, 0x20AC);
  EXPECT_EQ(euro, "\xe2\x82\xac");
}

TEST(IsWhiteSpace, EdgesOfTheRanges) {
  // Both ends of each range must match; the second loop tries the neighbours just outside, such as
  // 0x08 and 0x0E around 0x09..0x0D.
  for (char32_t c : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                     0x205F, 0x3000}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(is_white_space(c));
  }
  // Zero-width space, the Mongolian vowel separator and the byte order mark are not White_Space.
  for (char32_t c : {0x08, 0x0E, 0x1F, 0x84, 0x180E, 0x200B, 0x2027, 0x2030, 0xFEFF, 0xFFFD}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_FALSE(is_white_space(c));
  }
}

TEST(TrimWhiteSpace, Cases) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view trimmed;
  };
  // Trimming has to work on whole characters, as C2 85 and E3 80 80 must go entirely or not at
  // all. In the invalid tail, the stray 0x80 is not white space, so it also protects the space
  // before it.
  const Case cases[] = {
      {"AsciiBothEnds", " \t\r\n id \x0b\x0c", "id"},
      {"NoBreakAndIdeographicSpace",
       "\xc2\xa0"
       "App\xe3\x80\x80",
       "App"},
      {"NextLineAndLineSeparator", "\xc2\x85x\xe2\x80\xa8", "x"},
      {"InteriorKept", "  a  b  ", "a  b"},
      {"ZeroWidthSpaceIsNotWhiteSpace",
       "\xe2\x80\x8b"
       "a",
       "\xe2\x80\x8b"
       "a"},
      {"ByteOrderMarkIsNotWhiteSpace", "a\xef\xbb\xbf", "a\xef\xbb\xbf"},
      {"OnlyWhiteSpace", " \xe2\x80\x83 ", ""},
      {"Empty", "", ""},
      {"InvalidTailKept", "a \x80", "a \x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
  }
}

TEST(AsciiCase, FoldsOnlyAtoZ) {
  EXPECT_EQ(ascii_lower("C:\\Windows\\NOTEPAD.EXE [x]"), "c:\\windows\\notepad.exe [x]");
  EXPECT_EQ(ascii_lower("\xc3\x84"), "\xc3\x84");  // Ä stays
  EXPECT_TRUE(equals_ascii_ci("NOTEPAD.EXE", "notepad.exe"));
  EXPECT_FALSE(equals_ascii_ci("notepad.exe", "notepad.exe "));
  EXPECT_FALSE(equals_ascii_ci("\xc3\x84", "\xc3\xa4"));  // Ä and ä differ
  EXPECT_FALSE(equals_ascii_ci("@", "`"));                // 0x40 and 0x60 are not letters
  EXPECT_TRUE(starts_with_ascii_ci("FILE:///C:/x", "file:"));
  // A text shorter than the prefix is no match, even though it agrees as far as it goes.
  EXPECT_FALSE(starts_with_ascii_ci("fil", "file:"));
}

}  // namespace
}  // namespace corvella
