/*
 * Checks how values pass through the host stack: page arguments are popped into fixed buffers,
 * handles are parsed from text, and the running and retire exchanges replace the top entry with an
 * answer. The stack tests push arguments in reverse, so that the first one read ends on top, then
 * run one exchange and look at what remains. Several of them pin the smallest entry size at which
 * an exchange starts, since no work may begin when the reply would not fit.
 */
#include "mibbin/protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace mibbin {
namespace {

void* alloc_entry(std::size_t n) { return std::malloc(n); }

// Owns the entries of a test stack. Views hold the address of top, so what one view pushes another
// sees, and a Stack must outlive its views. Entries come from malloc, which is why the destructor
// and the views release them with free.
struct Stack {
  StackEntry* top = nullptr;
  int size;
  explicit Stack(int s) : size(s) {}
  ~Stack() {
    while (top != nullptr) {
      StackEntry* n = top->next;
      std::free(top);
      top = n;
    }
  }
  HostStack view() { return HostStack(&top, size, std::free); }
  void push(std::u16string_view t) { view().push(t, alloc_entry); }
  std::u16string top_text() { return top ? std::u16string(entry_text(top)) : u"<empty>"; }
  int depth() {
    int n = 0;
    for (StackEntry* e = top; e; e = e->next) ++n;
    return n;
  }
};

TEST(PageArgs, PopsFourInOrder) {
  Stack st(1024);
  st.push(u"detail text");
  st.push(u"1.0.1");
  st.push(u"welcome");
  st.push(u"12345");
  PageTexts t;
  char16_t h[kHandleCap];
  HostStack v = st.view();
  EXPECT_EQ(pop_page_args(v, h, t), 4);
  EXPECT_EQ(std::u16string(h), u"12345");
  EXPECT_EQ(std::u16string(t.page_id), u"welcome");
  EXPECT_EQ(std::u16string(t.version), u"1.0.1");
  EXPECT_EQ(std::u16string(t.detail), u"detail text");
  EXPECT_EQ(st.depth(), 0);
}

TEST(PageArgs, LeavesDeeperEntries) {
  Stack st(64);
  st.push(u"keep me");
  st.push(u"d");
  st.push(u"v");
  st.push(u"p");
  st.push(u"1");
  PageTexts t;
  char16_t h[kHandleCap];
  HostStack v = st.view();
  EXPECT_EQ(pop_page_args(v, h, t), 4);
  EXPECT_EQ(st.depth(), 1);
  EXPECT_EQ(st.top_text(), u"keep me");
}

// Two entries fill only the handle and page_id. The version and detail set beforehand must
// survive, so a short stack does not blank the fields it has no value for.
TEST(PageArgs, ShortStackKeepsPreviousTexts) {
  PageTexts t;
  std::u16string_view old_id = u"old-id", old_ver = u"9.9", old_det = u"old detail";
  old_id.copy(t.page_id, old_id.size());
  old_ver.copy(t.version, old_ver.size());
  old_det.copy(t.detail, old_det.size());
  Stack st(64);
  st.push(u"thanks");
  st.push(u"777");
  char16_t h[kHandleCap];
  HostStack v = st.view();
  EXPECT_EQ(pop_page_args(v, h, t), 2);
  EXPECT_EQ(std::u16string(h), u"777");
  EXPECT_EQ(std::u16string(t.page_id), u"thanks");
  EXPECT_EQ(std::u16string(t.version), u"9.9");
  EXPECT_EQ(std::u16string(t.detail), u"old detail");
}

// The buffer starts with junk to show that it is cleared even when nothing is popped, so a caller
// cannot parse a stale handle.
TEST(PageArgs, EmptyStackGivesEmptyHandle) {
  Stack st(64);
  PageTexts t;
  char16_t h[kHandleCap] = u"junk";
  HostStack v = st.view();
  EXPECT_EQ(pop_page_args(v, h, t), 0);
  EXPECT_EQ(h[0], u'\0');
}

// Each pushed text is longer than its destination and is cut, not refused. The lengths exclude the
// terminator: 100 characters leave 39 in page_id, and 2000 leave 1023 in detail.
TEST(PageArgs, TruncatesEachText) {
  Stack st(2048);
  st.push(std::u16string(2000, u'd'));
  st.push(std::u16string(100, u'v'));
  st.push(std::u16string(100, u'p'));
  st.push(std::u16string(100, u'1'));
  PageTexts t;
  char16_t h[kHandleCap];
  HostStack v = st.view();
  pop_page_args(v, h, t);
  EXPECT_EQ(u16len(h), 63u);
  EXPECT_EQ(u16len(t.page_id), 39u);
  EXPECT_EQ(u16len(t.version), 47u);
  EXPECT_EQ(u16len(t.detail), 1023u);
}

struct HandleCase {
  const char16_t* text;
  std::uint64_t max;
  bool ok;
  std::uint64_t value;
};

class HandleParse : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleParse, Table) {
  const HandleCase& c = GetParam();
  auto v = parse_handle(c.text, c.max);
  // ASSERT ends the case on a mismatch, so *v is not read from an empty optional.
  ASSERT_EQ(v.has_value(), c.ok) << std::string(c.text, c.text + u16len(c.text));
  if (c.ok) {
    EXPECT_EQ(*v, c.value);
  }
}

// The maximum is inclusive: 4294967295 passes against 0xFFFFFFFF and 4294967296 does not.
// 18446744073709551616 is 2^64, which would wrap to 0 in 64 bits, so overflow has to be caught
// while parsing. Zero, signs, spaces, prefixes and non-ASCII digits are refused, but leading zeros
// are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleParse,
    ::testing::Values(HandleCase{u"65618", 0xFFFFFFFFu, true, 65618}, HandleCase{u"1", 0xFFFFFFFFu, true, 1},
                      HandleCase{u"4294967295", 0xFFFFFFFFu, true, 4294967295u},
                      HandleCase{u"4294967296", 0xFFFFFFFFu, false, 0},
                      HandleCase{u"99999999999999999999999", UINT64_MAX, false, 0},
                      HandleCase{u"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
                      HandleCase{u"18446744073709551616", UINT64_MAX, false, 0},
                      HandleCase{u"0", 0xFFFFFFFFu, false, 0}, HandleCase{u"", 0xFFFFFFFFu, false, 0},
                      HandleCase{u"-5", 0xFFFFFFFFu, false, 0}, HandleCase{u"+5", 0xFFFFFFFFu, false, 0},
                      HandleCase{u" 5", 0xFFFFFFFFu, false, 0}, HandleCase{u"5 ", 0xFFFFFFFFu, false, 0},
                      HandleCase{u"0x10", 0xFFFFFFFFu, false, 0}, HandleCase{u"12a", 0xFFFFFFFFu, false, 0},
                      HandleCase{u"not a number", 0xFFFFFFFFu, false, 0}, HandleCase{u"007", 0xFFFFFFFFu, true, 7},
                      HandleCase{u"\u0661\u0662", 0xFFFFFFFFu, false, 0}),
    [](const ::testing::TestParamInfo<HandleCase>& info) { return "case" + std::to_string(info.index); });

TEST(Acceptance, TitleContainsBrand) {
  EXPECT_TRUE(is_acceptance_title(u"Plinkard Acceptance Setup"));
  EXPECT_TRUE(is_acceptance_title(u"Setup: Plinkard Acceptance 1.0"));
  EXPECT_FALSE(is_acceptance_title(u"Plinkard Setup"));
  EXPECT_FALSE(is_acceptance_title(u"Plinkard acceptance Setup"));
  EXPECT_FALSE(is_acceptance_title(u""));
}

// Plain mode is off for one combination only: the query worked and neither high contrast nor a
// screen reader is on. A failed query counts as plain.
TEST(PlainMode, DecisionTable) {
  // query ok, high contrast, screen reader -> plain
  EXPECT_FALSE(plain_mode_decision(true, false, false));
  EXPECT_TRUE(plain_mode_decision(true, true, false));
  EXPECT_TRUE(plain_mode_decision(false, false, false));
  EXPECT_TRUE(plain_mode_decision(false, true, false));
  EXPECT_TRUE(plain_mode_decision(true, false, true));
  EXPECT_TRUE(plain_mode_decision(false, false, true));
}

// The entry already reads "cancel" while the question is open, and the Retry answer then replaces
// it. seen_uninstall starts as the opposite of the expected value, so the check fails if the
// callback never sets it.
TEST(Running, WritesCancelThenRetry) {
  Stack st(64);
  st.push(u"install");
  HostStack v = st.view();
  bool seen_uninstall = true;
  std::u16string during;
  EXPECT_TRUE(run_running(v, [&](bool u) {
    seen_uninstall = u;
    during = st.top_text();
    return RunningAnswer::Retry;
  }));
  EXPECT_FALSE(seen_uninstall);
  EXPECT_EQ(during, u"cancel");
  EXPECT_EQ(st.top_text(), u"retry");
  EXPECT_EQ(st.depth(), 1);
}

TEST(Running, CancelStaysCancel) {
  Stack st(64);
  st.push(u"remove");
  HostStack v = st.view();
  bool seen_uninstall = false;
  run_running(v, [&](bool u) {
    seen_uninstall = u;
    return RunningAnswer::Cancel;
  });
  EXPECT_TRUE(seen_uninstall);
  EXPECT_EQ(st.top_text(), u"cancel");
}

TEST(Running, ModeComparedExactly) {
  EXPECT_TRUE(running_is_uninstall(u"remove"));
  EXPECT_FALSE(running_is_uninstall(u"Remove"));
  EXPECT_FALSE(running_is_uninstall(u"remove "));
  EXPECT_FALSE(running_is_uninstall(u"install"));
  EXPECT_FALSE(running_is_uninstall(u""));
}

// "cancel" and its terminator need 7 units. With 6 the answer cannot be written, so the exchange
// ends before asking.
TEST(Running, StringSizeBelowSevenLeavesStackUntouched) {
  Stack st(6);
  st.push(u"remov");
  HostStack v = st.view();
  bool asked = false;
  EXPECT_FALSE(run_running(v, [&](bool) {
    asked = true;
    return RunningAnswer::Retry;
  }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(st.top_text(), u"remov");
}

TEST(Running, StringSizeSevenHoldsCancel) {
  Stack st(7);
  st.push(u"x");
  HostStack v = st.view();
  EXPECT_TRUE(run_running(v, [](bool) { return RunningAnswer::Cancel; }));
  EXPECT_EQ(st.top_text(), u"cancel");
}

TEST(Running, EmptyStackAsksNothing) {
  Stack st(64);
  HostStack v = st.view();
  bool asked = false;
  EXPECT_FALSE(run_running(v, [&](bool) {
    asked = true;
    return RunningAnswer::Retry;
  }));
  EXPECT_FALSE(asked);
  // A null pointer to the top must behave like an empty stack.
  HostStack null_stack(nullptr, 64, std::free);
  EXPECT_FALSE(run_running(null_stack, [&](bool) {
    asked = true;
    return RunningAnswer::Retry;
  }));
  EXPECT_FALSE(asked);
}

TEST(Retire, WritesOkOrBlocked) {
  for (bool ok : {true, false}) {
    Stack st(64);
    st.push(u"C:\\Program Files\\Plinkard");
    HostStack v = st.view();
    std::u16string seen;
    char16_t buf[65];
    EXPECT_TRUE(run_retire(v, buf, 65, [&](std::u16string_view f) {
      seen = f;
      return ok;
    }));
    EXPECT_EQ(seen, u"C:\\Program Files\\Plinkard");
    EXPECT_EQ(st.top_text(), ok ? u"ok" : u"blocked");
  }
}

// "blocked" is the longer answer and needs 8 units with its terminator. At 7 the exchange is
// refused before the callback runs, although "ok" would have fitted.
TEST(Retire, StringSizeSevenOrLessLeavesFolder) {
  for (int size : {1, 6, 7}) {
    Stack st(size);
    st.push(u"C:\\abc");
    HostStack v = st.view();
    char16_t buf[8];
    bool called = false;
    EXPECT_FALSE(run_retire(v, buf, 8, [&](std::u16string_view) {
      called = true;
      return true;
    }));
    EXPECT_FALSE(called);
  }
  Stack st(8);
  st.push(u"C:\\abcd");
  HostStack v = st.view();
  char16_t buf[9];
  EXPECT_TRUE(run_retire(v, buf, 9, [](std::u16string_view) { return false; }));
  EXPECT_EQ(st.top_text(), u"blocked");
}

// Fills all 8 units so that no terminator is left. The read has to stop at the entry size, and a
// buffer of 9 holds the 8 letters plus a terminator.
TEST(Retire, UnterminatedFolderTextIsBounded) {
  Stack st(8);
  st.push(u"");
  for (int i = 0; i < 8; ++i) entry_text(st.top)[i] = u'A';
  HostStack v = st.view();
  char16_t buf[9];
  std::u16string seen;
  run_retire(v, buf, 9, [&](std::u16string_view f) {
    seen = f;
    return false;
  });
  EXPECT_EQ(seen, u"AAAAAAAA");
}

}  // namespace
}  // namespace mibbin
