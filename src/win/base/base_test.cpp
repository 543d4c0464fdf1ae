/*
 * Exercises the Windows base layer: handle and COM owners, error texts, the growing buffer loop,
 * the module path and UTF-16 conversion. The owner tests use real system objects and watch effects
 * from outside, through the last-error code, GetHandleInformation or a call on a surviving
 * pointer. The ReadGrowing tests use fake fill functions instead, so that calls and capacities can
 * be observed.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/base/buffer.hpp"
#include "win/base/error.hpp"
#include "win/base/module_path.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {
namespace {

TEST(Owners, ClosingKeepsTheLastError) {
  unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  // Planted just before the close, so a change made by CloseHandle would show unless reset puts
  // the code back.
  SetLastError(ERROR_FILE_NOT_FOUND);
  event.reset();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(event);
}

TEST(Owners, PutFreesWhatWasHeldAndMovesTransferOwnership) {
  unique_handle a(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The right side of an assignment is evaluated first, so the second event exists before put()
  // closes the first, and the two handle values differ.
  HANDLE first = a.get();
  *a.put() = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(first, &flags));  // closed by put()
  unique_handle b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_TRUE(GetHandleInformation(b.get(), &flags));
}

TEST(Owners, FileOwnerIsEmptyAtInvalidHandleValue) {
  unique_hfile none;
  EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(none);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, which an owner that is empty at null
  // would take for a held handle.
  unique_hfile missing(
      CreateFileW(L"Z:\\no\\such\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing);
  unique_handle null_owner;
  EXPECT_EQ(null_owner.get(), nullptr);
}

TEST(Owners, ScopeExitRunsUnlessReleased) {
  int runs = 0;
  {
    scope_exit a([&] { ++runs; });
    scope_exit b([&] { runs += 10; });
    b.release();
  }
  EXPECT_EQ(runs, 1);
}

TEST(Owners, ComPtrQueryAndRelease) {
  // Declared before the pointers, so it is destroyed after them and COM is still up at their last
  // Release.
  com_apartment com;
  ASSERT_TRUE(SUCCEEDED(com.result()));
  com_ptr<IUnknown> unknown;
  // A standard marshaler-free object every COM has: a stream over global memory.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(unknown.put())), S_OK);
  com_ptr<IStream> stream = unknown.query<IStream>();
  ASSERT_TRUE(stream);
  com_ptr<IStream> copy = stream;
  unknown.reset();
  stream.reset();
  ULONG written = 0;
  EXPECT_EQ(copy->Write("x", 1, &written), S_OK);  // still alive through the copy
  EXPECT_FALSE(unknown.query<IStream>());
}

TEST(WinError, OsErrorShapeAndHresult) {
  WinError e = error_from_code(ERROR_ACCESS_DENIED);
  EXPECT_EQ(e.hresult, 0x80070005u);
  EXPECT_FALSE(e.message.empty());
  // System texts differ between Windows and Wine: only the shape is asserted.
  const std::string text = e.text();
  EXPECT_EQ(text, e.message + " (os error 5)");
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(error_from_code(0).hresult, 0u);
}

TEST(WinError, MessagesHaveNoTrailingWhiteSpace) {
  for (std::uint32_t hr :
       {0x80070002u, 0x80070057u, 0x80004005u, 0xD0000022u /* NT facility */, 0u, 0x8BADF00Du}) {
    SCOPED_TRACE(hr);
    const std::string m = hresult_message(hr);
    if (!m.empty()) {
      EXPECT_EQ(std::string("\t\n\v\f\r ").find(m.back()), std::string::npos);
    }
  }
  EXPECT_FALSE(hresult_message(0x80070002u).empty());
}

TEST(ReadGrowing, GrowsUntilTheTextFits) {
  const std::wstring long_text(1000, L'x');
  int calls = 0;
  auto fill = [&](wchar_t* buffer, std::size_t capacity) {
    ++calls;
    // Room for a NUL is asked for too: 1000 units of text do not fit a capacity of 1000.
    if (capacity <= long_text.size()) return Fill{Fill::TooSmall, 0};
    long_text.copy(buffer, long_text.size());
    return Fill{Fill::Done, long_text.size()};
  };
  EXPECT_EQ(read_growing(fill, 16), long_text);
  EXPECT_EQ(calls, 7);                                   // 16, 32, ..., 1024
  EXPECT_EQ(read_growing(fill, 16, 512), std::nullopt);  // never fits under the cap
  EXPECT_EQ(read_growing([](wchar_t*, std::size_t) { return Fill{}; }), std::nullopt);
}

TEST(ReadGrowing, NeededLengthIsUsedAtOnce) {
  std::size_t last_capacity = 0;
  auto fill = [&](wchar_t* buffer, std::size_t capacity) {
    last_capacity = capacity;
    // Reports 4999 units needed; one more for the NUL makes 5000, which beats doubling 4 to 8, so
    // the second call fits.
    if (capacity < 5000) return Fill{Fill::TooSmall, 4999};
    buffer[0] = L'a';
    return Fill{Fill::Done, 1};
  };
  EXPECT_EQ(read_growing(fill, 4), L"a");
  EXPECT_EQ(last_capacity, 5000u);
}

TEST(ModulePath, GrowsFromASmallBufferThroughTheRealApi) {
  // Four units cannot hold the path, so the loop must get past a truncated answer first.
  auto path = module_path(nullptr, 4);
  ASSERT_TRUE(path);
  EXPECT_TRUE(to_utf8(*path).ends_with("win_base_tests.exe")) << to_utf8(*path);
}

TEST(WideText, RoundTripAndUnpairedSurrogate) {
  EXPECT_EQ(to_wide("caf\xc3\xa9"), L"caf\u00e9");
  // A lone surrogate has no UTF-8 form and becomes U+FFFD, bytes EF BF BD.
  EXPECT_EQ(to_utf8(std::wstring{L'a', wchar_t(0xD800)}), "a\xef\xbf\xbd");
  EXPECT_EQ(to_utf8_until_nul(std::wstring(L"ab\0cd", 5)), "ab");
}

}  // namespace
}  // namespace corvella::win
