/*
 * Checks that qv::Result carries either a value or an Err, using half, which fails on odd input.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/result.hpp"

namespace {

qv::Result<int, std::string> half(int n) {
  if (n % 2) return qv::Err{std::string("odd")};
  return n / 2;
}

TEST(Result, CarriesValueOrError) {
  auto a = half(4);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, 2);
  auto b = half(3);
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error(), "odd");
}

}  // namespace
