/*
 * Runs HostStack over a linked list whose head pointer lives in the fixture, and tests
 * bounded_copy on its own. Entries come from plain_alloc and go back through counting_free, so
 * g_frees tells a pop, which releases an entry, from a peek, which does not. Sizes and capacities
 * are in char16_t units with room for the terminator included: a string size of 4 keeps "abc" of
 * "abcdef".
 */
#include "mibbin/stack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mibbin {
namespace {

int g_frees = 0;
void counting_free(void* p) {
  ++g_frees;
  std::free(p);
}
void* plain_alloc(std::size_t n) { return std::malloc(n); }

struct StackFixture : ::testing::Test {
  StackEntry* top = nullptr;
  void SetUp() override { g_frees = 0; }
  // Leftover entries go through std::free, so cleanup does not add to g_frees; next has to be read
  // before its entry is freed.
  void TearDown() override {
    while (top != nullptr) {
      StackEntry* n = top->next;
      std::free(top);
      top = n;
    }
  }
  // Passes the address of top, so push and pop move the fixture's own head pointer, which the
  // tests inspect and TearDown walks.
  HostStack make(int size) { return HostStack(&top, size, counting_free); }
};

TEST_F(StackFixture, PushThenPopIsLastInFirstOut) {
  HostStack s = make(64);
  ASSERT_TRUE(s.push(u"first", plain_alloc));
  ASSERT_TRUE(s.push(u"second", plain_alloc));
  char16_t buf[16];
  ASSERT_TRUE(s.pop(buf, 16));
  EXPECT_EQ(std::u16string(buf), u"second");
  ASSERT_TRUE(s.pop(buf, 16));
  EXPECT_EQ(std::u16string(buf), u"first");
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(g_frees, 2);
}

TEST_F(StackFixture, PopOfEmptyStackLeavesBufferAndReturnsFalse) {
  HostStack s = make(64);
  char16_t buf[4] = u"abc";
  EXPECT_FALSE(s.pop(buf, 4));
  EXPECT_EQ(std::u16string(buf), u"abc");
  EXPECT_EQ(g_frees, 0);
}

TEST_F(StackFixture, NullStackTopIsEmpty) {
  // Here the pointer to the head is itself null, unlike the empty stack above, where it points at
  // a null head.
  HostStack s(nullptr, 64, counting_free);
  char16_t buf[4];
  EXPECT_FALSE(s.has_top());
  EXPECT_FALSE(s.pop(buf, 4));
  EXPECT_FALSE(s.peek(buf, 4));
  EXPECT_FALSE(s.replace_top(u"x"));
}

TEST_F(StackFixture, PopTruncatesToCapacityMinusOne) {
  HostStack s = make(64);
  s.push(u"0123456789", plain_alloc);
  char16_t buf[5];
  ASSERT_TRUE(s.pop(buf, 5));
  EXPECT_EQ(std::u16string(buf), u"0123");
  EXPECT_EQ(top, nullptr);
}

TEST_F(StackFixture, TextWithoutTerminatorIsBoundedByStringSize) {
  HostStack s = make(8);
  // The empty push is only there to get an entry of eight units; the loop then overwrites its
  // terminator too.
  s.push(u"", plain_alloc);
  // Fill every unit of the entry with no terminator.
  for (int i = 0; i < 8; ++i) entry_text(top)[i] = static_cast<char16_t>(u'a' + i);
  EXPECT_EQ(s.top_length(), 8u);
  char16_t buf[32];
  // Every unit starts as 0x5555, so a missing terminator would show as extra characters after
  // "abcdefgh".
  std::memset(buf, 0x55, sizeof buf);
  ASSERT_TRUE(s.peek(buf, 32));
  EXPECT_EQ(std::u16string(buf), u"abcdefgh");
  ASSERT_TRUE(s.pop(buf, 32));
  EXPECT_EQ(std::u16string(buf), u"abcdefgh");
}

TEST_F(StackFixture, PeekDoesNotPop) {
  HostStack s = make(16);
  s.push(u"keep", plain_alloc);
  char16_t buf[16];
  ASSERT_TRUE(s.peek(buf, 16));
  EXPECT_EQ(std::u16string(buf), u"keep");
  EXPECT_NE(top, nullptr);
  EXPECT_EQ(g_frees, 0);
}

TEST_F(StackFixture, ReplaceTopInPlaceKeepsShape) {
  HostStack s = make(8);
  s.push(u"below", plain_alloc);
  s.push(u"folder", plain_alloc);
  StackEntry* before = top;
  EXPECT_TRUE(s.replace_top(u"blocked"));  // 7 + NUL fits in 8
  EXPECT_EQ(top, before);
  EXPECT_EQ(std::u16string(entry_text(top)), u"blocked");
  EXPECT_EQ(std::u16string(entry_text(top->next)), u"below");
  EXPECT_FALSE(s.replace_top(u"12345678"));  // no room for the terminator
  EXPECT_EQ(std::u16string(entry_text(top)), u"blocked");
}

TEST_F(StackFixture, PushTruncatesToStringSize) {
  HostStack s = make(4);
  s.push(u"abcdef", plain_alloc);
  EXPECT_EQ(std::u16string(entry_text(top)), u"abc");
}

TEST(BoundedCopy, ZeroCapacityWritesNothing) {
  char16_t out[1] = {u'z'};
  EXPECT_EQ(bounded_copy(u"abc", 3, out, 0), 0u);
  EXPECT_EQ(out[0], u'z');
}

TEST(BoundedCopy, StopsAtAvailableUnits) {
  char16_t out[8];
  EXPECT_EQ(bounded_copy(u"abcdef", 2, out, 8), 2u);
  EXPECT_EQ(std::u16string(out), u"ab");
}

}  // namespace
}  // namespace mibbin
