#include "platform/numbered_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Numbers count up from 1 and a removed one is never handed out again, so
// a stale number finds nothing even after later additions.
TEST(NumberedTable, NumbersAreNeverReused) {
  platform::NumberedTable<std::string> table;
  const int32_t a = table.add("a");
  const int32_t b = table.add("b");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(table.remove(a));
  EXPECT_FALSE(table.remove(a));
  const int32_t c = table.add("c");
  EXPECT_EQ(c, 3);
  EXPECT_EQ(table.find(a), nullptr);
  EXPECT_FALSE(table.contains(a));
  ASSERT_NE(table.find(b), nullptr);
  EXPECT_EQ(*table.find(b), "b");
  EXPECT_EQ(table.take(c), "c");
  EXPECT_EQ(table.take(c), std::nullopt);
  EXPECT_EQ(table.find(0), nullptr) << "0 means none";
  int seen = 0;
  table.forEach([&](int32_t number, const std::string& value) {
    EXPECT_EQ(number, b);
    EXPECT_EQ(value, "b");
    ++seen;
  });
  EXPECT_EQ(seen, 1);
}

}  // namespace
