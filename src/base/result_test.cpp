/*
 * Checks that a result carries either its value or its message, and that a default-built Status
 * means success.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

namespace corvella {
namespace {

Result<int> half(int n) {
  // Negative odd numbers fail too, as their remainder is -1.
  if (n % 2) return fail("odd");
  return n / 2;
}

TEST(Result, CarriesValueOrMessage) {
  auto good = half(8);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  auto bad = half(3);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "odd");
}

TEST(Result, VoidStatus) {
  Status ok;
  EXPECT_TRUE(ok.ok());
  Status failed = fail("no");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "no");
}

}  // namespace
}  // namespace corvella
