// The slot of newest texts: the newest wins, a reader never keeps a torn
// text, neither side waits for the other, and the shared memory cannot be
// resized or written by the reader's side.
#include "plinkard/framework/latest_slot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace plinkard::fw;
using Take = LatestSlotReader::Take;

namespace {

struct Slot {
  alignas(8) std::byte memory[4096] = {};
  LatestSlotWriter writer{memory, sizeof memory};
  LatestSlotReader reader{memory, sizeof memory};

  bool write(std::string_view text, std::uint64_t at = 7) {
    const std::string_view pieces[] = {text};
    return writer.write(pieces, at);
  }
  std::string take() {
    std::string text;
    std::uint64_t at = 0;
    return reader.take(text, at) == Take::Taken ? text : "<none>";
  }
};

TEST(LatestSlot, TheNewestWinsAndIsTakenOnce) {
  Slot s;
  EXPECT_EQ(s.take(), "<none>");
  const std::string_view pieces[] = {"{\"n\":", "1", "}"};
  ASSERT_TRUE(s.writer.write(pieces, 11));
  EXPECT_TRUE(s.write("second"));
  EXPECT_TRUE(s.write("third, a little longer than a word", 42));
  std::string text;
  std::uint64_t at = 0;
  ASSERT_EQ(s.reader.take(text, at), Take::Taken);
  EXPECT_EQ(text, "third, a little longer than a word");
  EXPECT_EQ(at, 42u);
  EXPECT_EQ(s.take(), "<none>") << "taken twice";
  // A shorter text after a longer one keeps none of the longer one's tail.
  EXPECT_TRUE(s.write("x"));
  EXPECT_EQ(s.take(), "x");
  EXPECT_TRUE(s.write(""));
  EXPECT_EQ(s.take(), "<none>") << "an empty text is nothing to take";
}

TEST(LatestSlot, WhatCannotBeTakenLeavesNothingOlderBehind) {
  Slot s;
  ASSERT_TRUE(s.write("kept"));
  // Too long: refused, and the slot is as it was.
  EXPECT_FALSE(s.write(std::string(4096, 'a')));
  EXPECT_EQ(s.take(), "kept");
  // Cleared: the text before is never taken after it.
  ASSERT_TRUE(s.write("older"));
  s.writer.clear();
  EXPECT_EQ(s.take(), "<none>");
  ASSERT_TRUE(s.write("newer"));
  EXPECT_EQ(s.take(), "newer");
  // Skipped: what it holds counts as taken, a later text does not.
  ASSERT_TRUE(s.write("before the reader came"));
  s.reader.skip();
  EXPECT_EQ(s.take(), "<none>");
  ASSERT_TRUE(s.write("after"));
  EXPECT_EQ(s.take(), "after");
}

TEST(LatestSlot, AReaderThatNeverReadsHoldsNoWriterBack) {
  Slot s;
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE(s.write(std::to_string(i)));
  EXPECT_EQ(s.take(), "199999");
}

// Each text is one letter repeated, its length fixed by the letter: a copy
// that mixed two writes would show two letters or a length not its letter's.
TEST(LatestSlot, AReaderRacingTheWriterNeverKeepsATornText) {
  Slot s;
  auto length_of = [](char c) { return 40 + std::size_t(c - 'a') * 97; };
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 100000 && !done.load(); ++i) {
      const char c = char('a' + i % 26);
      EXPECT_TRUE(s.write(std::string(length_of(c), c)));
    }
    done = true;
  });
  int taken = 0, busy = 0;
  std::string text, torn;
  std::uint64_t at = 0;
  while (!done.load() && torn.empty()) {
    const Take t = s.reader.take(text, at);
    if (t == Take::Busy) ++busy;
    if (t != Take::Taken) continue;
    ++taken;
    if (text.empty() || text.size() != length_of(text[0]) || text.find_first_not_of(text[0]) != std::string::npos)
      torn = text;
  }
  done = true;
  writer.join();
  EXPECT_EQ(torn, "");
  EXPECT_GT(taken, 0);
  RecordProperty("busy", busy);
}

// The reader trusts no length from the memory: the writer's process could
// have written anything there. A length past the room is never taken, even
// one whose count of words wraps to nothing.
TEST(LatestSlot, ALengthPastTheRoomIsNeverTaken) {
  const std::uint64_t lengths[] = {4096 - 32 + 1, ~std::uint64_t(0), ~std::uint64_t(0) - 6, std::uint64_t(1) << 63};
  for (const std::uint64_t n : lengths) {
    Slot s;
    auto* words = reinterpret_cast<std::uint64_t*>(s.memory);
    words[0] = 2;  // one whole write
    words[1] = n;
    std::string text = "untouched";
    std::uint64_t at = 0;
    Take t = Take::Taken;
    EXPECT_NO_THROW(t = s.reader.take(text, at)) << n;
    EXPECT_NE(t, Take::Taken) << n;
    EXPECT_EQ(text, "untouched") << n;
  }
}

TEST(LatestSlot, TheSharedMemoryKeepsItsSizeAndTheReaderCannotWriteIt) {
  auto memory = LatestSlotMemory::create();
  ASSERT_TRUE(memory);
  const int fd = memory->fd();
  auto mapping = LatestSlotMapping::map(fd);
  ASSERT_TRUE(mapping);
  const std::string_view pieces[] = {"through the file"};
  ASSERT_TRUE(memory->writer().write(pieces));
  std::string text;
  std::uint64_t at = 0;
  ASSERT_EQ(mapping->reader().take(text, at), Take::Taken);
  EXPECT_EQ(text, "through the file");
  EXPECT_GT(at, 0u);

  // Neither shrunk nor grown: a writer past the end would fault.
  EXPECT_NE(ftruncate(fd, 4096), 0);
  EXPECT_NE(ftruncate(fd, off_t(kLatestSlotBytes) * 2), 0);
#ifdef F_SEAL_FUTURE_WRITE
  if (fcntl(fd, F_GET_SEALS) & F_SEAL_FUTURE_WRITE) {
    EXPECT_EQ(mmap(nullptr, kLatestSlotBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
    EXPECT_LT(pwrite(fd, "x", 1, 0), 0);
  }
#endif
  EXPECT_NE(fcntl(fd, F_ADD_SEALS, 0), 0) << "the seals themselves are sealed";

  // A descriptor of another size is no slot.
  const int other = memfd_create("other", MFD_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(ftruncate(other, 4096), 0);
  EXPECT_FALSE(LatestSlotMapping::map(other));
  close(other);
  EXPECT_FALSE(LatestSlotMapping::map(-1));
}

}  // namespace
