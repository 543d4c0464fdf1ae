/*
 * Checks the pure helpers that turn Win32 error codes, NTSTATUS values, and raw text or bytes read
 * from a process into plain results. The input is a literal or a buffer built here, so no process
 * is opened. In the two tables that hold computed results or strings, SCOPED_TRACE puts the row's
 * name into a failure. The command line test works on bytes laid out by command_line_buffer, which
 * lets it pair a text with a length or pointer that does not fit it.
 */
#include "desktop/process_rules.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace corvella {
namespace {

TEST(HresultFromLastError, Mapping) {
  EXPECT_EQ(hresult_from_last_error(5), 0x80070005u);
  EXPECT_EQ(hresult_from_last_error(87), 0x80070057u);
  EXPECT_EQ(hresult_from_last_error(0x12345), 0x80072345u);  // low 16 bits only
  EXPECT_EQ(hresult_from_last_error(0), 0u);
  // Wrapping this value a second time would keep its low 16 bits, 0x4005, and give 0x80074005,
  // which is a different error.
  EXPECT_EQ(hresult_from_last_error(0x80004005), 0x80004005u);  // already an HRESULT
}

TEST(NtstatusText, EightLowerCaseDigits) {
  EXPECT_EQ(ntstatus_text(0xC0000005), "NTSTATUS 0xc0000005");
  EXPECT_EQ(ntstatus_text(0x1), "NTSTATUS 0x00000001");
}

TEST(TrimMessageEnd, RemovesTrailingControlWhiteSpaceOnly) {
  EXPECT_EQ(trim_message_end("Access is denied.\r\n"), "Access is denied.");
  // The leading space stays because only the end of the message is cut.
  EXPECT_EQ(trim_message_end(" x \t\v\f"), " x");
  EXPECT_EQ(trim_message_end("\r\n"), "");
  EXPECT_EQ(trim_message_end("a\xc2\xa0"), "a\xc2\xa0");  // not a system trailing character
}

TEST(ClassifyProbeErrors, Table) {
  struct Case {
    std::string_view name;
    ProbeError got;
    ProbeError expected;
  };
  // The rows fix which fact wins. Access denied is reported even when the exit code shows the
  // process has ended; after that, an exit code other than kStillActive means gone. An unknown
  // exit code does not count as an exit, so the message is kept. The terminating status means gone
  // although the exit code still says running.
  const Case cases[] = {
      {"OpenAccessDenied", classify_open_failure(kEAccessDenied, "m"), ProbeError::access_denied()},
      {"OpenNoSuchProcess", classify_open_failure(kEInvalidArg, "m"), ProbeError::gone()},
      {"OpenOther", classify_open_failure(0x80070008, "Not enough memory."),
       ProbeError::other("Not enough memory.")},
      {"CallAccessDeniedEvenWhenExited", classify_process_error(kEAccessDenied, 1, "m"),
       ProbeError::access_denied()},
      {"CallOnExitedProcess", classify_process_error(0x8007012B, 0, "m"), ProbeError::gone()},
      {"CallOnRunningProcess", classify_process_error(0x8007012B, kStillActive, "Partial read."),
       ProbeError::other("Partial read.")},
      {"CallExitCodeUnknown", classify_process_error(0x8007012B, std::nullopt, "x"),
       ProbeError::other("x")},
      {"StatusAccessDenied", classify_ntstatus(kStatusAccessDenied, kStillActive),
       ProbeError::access_denied()},
      {"StatusTerminating", classify_ntstatus(kStatusProcessIsTerminating, kStillActive),
       ProbeError::gone()},
      {"StatusOtherOnExited", classify_ntstatus(0xC0000005, 3), ProbeError::gone()},
      {"StatusOtherOnRunning", classify_ntstatus(0xC0000005, kStillActive),
       ProbeError::other("NTSTATUS 0xc0000005")},
      // Wine has no command-line information class: its status on a live process.
      {"InvalidInfoClassUnderWine", classify_ntstatus(0xC0000003, kStillActive),
       ProbeError::other("NTSTATUS 0xc0000003")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(TrimCwd, OneTrailingBackslashExceptDriveRoot) {
  struct Case {
    std::string_view name;
    std::string in;
    std::string out;
  };
  // A root is recognised by its colon, not by its length alone: "D:\" and "ab\" are both three
  // bytes, yet only the second loses its backslash. Of two trailing backslashes exactly one goes.
  const Case cases[] = {
      {"DriveRootKept", "D:\\", "D:\\"},
      {"FolderLosesOne", "C:\\Users\\me\\", "C:\\Users\\me"},
      {"NeverMoreThanOne", "C:\\x\\\\", "C:\\x\\"},
      {"UncShare", "\\\\server\\share\\", "\\\\server\\share"},
      {"Empty", "", ""},
      {"NoBackslash", "C:\\x", "C:\\x"},
      {"ThreeBytesWithoutColon", "ab\\", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_cwd(c.in), c.out);
  }
}

TEST(AppIdFromText, TrimmedOrNone) {
  EXPECT_EQ(app_id_from_text("  Microsoft.WindowsCalculator_8wekyb3d8bbwe!App \t"),
            "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App");
  EXPECT_EQ(app_id_from_text("   "), std::nullopt);
  // The three bytes encode U+3000, so trimming has to know white space beyond ASCII.
  EXPECT_EQ(app_id_from_text("\xe3\x80\x80"), std::nullopt);  // an ideographic space only
  EXPECT_EQ(app_id_from_text(""), std::nullopt);
  EXPECT_EQ(app_id_from_text("a b"), "a b");
}

// Lays out a 64-bit UNICODE_STRING followed by its text: the length in bytes at 0, the maximum at
// 2, the pointer at 8, the characters from 16 and 8 zero bytes after them. A pointer_offset of 0
// writes a null pointer. The length is stored as given, even when it disagrees with the text.
std::vector<std::byte> command_line_buffer(std::u16string_view text, std::uint64_t base,
                                           std::uint64_t pointer_offset, std::uint16_t length) {
  std::vector<std::byte> b(16 + text.size() * 2 + 8);
  std::memcpy(b.data(), &length, 2);
  std::uint16_t max = length;
  std::memcpy(b.data() + 2, &max, 2);
  std::uint64_t ptr = pointer_offset ? base + pointer_offset : 0;
  std::memcpy(b.data() + 8, &ptr, 8);
  std::memcpy(b.data() + 16, text.data(), text.size() * 2);
  return b;
}

TEST(CommandLineFromBuffer, Cases) {
  const std::uint64_t base = 0x7ff000010000;
  // The unpaired surrogate at the end has no UTF-8 form and comes out as U+FFFD, the bytes ef bf
  // bd.
  const std::u16string_view text = u"\"C:\\x.exe\" -a \xD800";
  const auto n = static_cast<std::uint16_t>(text.size() * 2);
  EXPECT_EQ(command_line_from_buffer(command_line_buffer(text, base, 16, n), base),
            "\"C:\\x.exe\" -a \xef\xbf\xbd");
  EXPECT_EQ(command_line_from_buffer(command_line_buffer(text, base, 16, 0), base), "");
  EXPECT_EQ(command_line_from_buffer(command_line_buffer(text, base, 0, n), base), "");
  // A pointer outside the buffer is not followed; a length past its end is cut to it.
  EXPECT_EQ(command_line_from_buffer(command_line_buffer(text, base, 0x100000, n), base), "");
  // The buffer is 16 + 4 + 8 = 28 bytes, so 12 remain from the text on. The length is cut to these
  // 6 units: a, b and four zeros.
  EXPECT_EQ(command_line_from_buffer(command_line_buffer(u"ab", base, 16, 0xFFF0), base),
            std::string("ab\0\0\0\0", 6));
}

}  // namespace
}  // namespace corvella
