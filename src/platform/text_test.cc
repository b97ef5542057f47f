#include "platform/text.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

TEST(TextTest, TrimRemovesBlanksAtBothEnds) { EXPECT_EQ(trim("  A B  "), "A B"); }

}  // namespace
}  // namespace kobrix
