/*
 * Compiles the v2 client header; the test itself asserts nothing.
 */
#include <gtest/gtest.h>

#include "data/v2/client.hpp"

TEST(DataV2Compile, Builds) { SUCCEED(); }
