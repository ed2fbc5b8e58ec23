#pragma once
// The newest of a stream of texts where only the newest matters (a page's
// visualizer frames), kept in memory one process writes and another reads
// when it wants one: nothing crosses while the reader does not look, and the
// reader never takes a text it will not use. A sequence lock: the writer
// makes the sequence odd, writes, and makes it even again; a reader keeps a
// copy only when the sequence was the same even number before and after it.
// Every word is read and written as an atomic, so a copy is torn at worst,
// never undefined, and a torn copy is always thrown away: each word is
// stored with release and loaded with acquire, so a reader that saw any word
// of a later write also sees that write's odd sequence. (Standalone fences
// would do as well, but the thread sanitizer does not follow them.)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plinkard::fw {

// The slot's size, the same for both sides: room for the largest frame a page
// takes (1024 bands and 4096 samples) in JSON.
inline constexpr std::size_t kLatestSlotBytes = std::size_t(1) << 17;

namespace latest_slot {

// Words: the sequence, the text's length in bytes, when it was written
// (CLOCK_MONOTONIC, ns), one spare; then the text, padded to a whole word.
inline constexpr std::size_t kHeadWords = 4;
using Word = std::uint64_t;
static_assert(std::atomic_ref<Word>::is_always_lock_free, "a lock would be a write into the reader's memory");

inline void put(Word* w, Word v, std::memory_order order = std::memory_order_relaxed) {
  std::atomic_ref<Word>(*w).store(v, order);
}
// Only loads: the reader's mapping may be read-only.
inline Word get(const Word* w, std::memory_order order = std::memory_order_relaxed) {
  return std::atomic_ref<Word>(*const_cast<Word*>(w)).load(order);
}

inline std::uint64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::uint64_t(t.tv_sec) * 1000000000u + std::uint64_t(t.tv_nsec);
}

}  // namespace latest_slot

// The writing side over `bytes` of word-aligned memory. One writer at a time
// (the caller serialises writes); its sequence is its own, never read back from
// the memory, which the reader's process could have changed.
class LatestSlotWriter {
 public:
  LatestSlotWriter(void* memory, std::size_t bytes)
      : words_(static_cast<latest_slot::Word*>(memory)),
        room_(bytes / sizeof(latest_slot::Word) - latest_slot::kHeadWords) {}

  // The text of `pieces` as the newest; false, and nothing changed, when it does not fit.
  [[gnu::hot]] bool write(std::span<const std::string_view> pieces,
                          std::uint64_t written_ns = latest_slot::monotonic_ns()) {
    std::size_t n = 0;
    for (auto p : pieces) n += p.size();
    const std::size_t words = (n + sizeof(latest_slot::Word) - 1) / sizeof(latest_slot::Word);
    if (words > room_) return false;
    staging_.assign(words, 0);
    auto* at = reinterpret_cast<char*>(staging_.data());
    for (auto p : pieces) at = static_cast<char*>(std::memcpy(at, p.data(), p.size())) + p.size();
    begin();
    latest_slot::Word* text = words_ + latest_slot::kHeadWords;
    for (std::size_t i = 0; i < words; ++i) latest_slot::put(text + i, staging_[i], std::memory_order_release);
    end(n, written_ns);
    return true;
  }

  // A newest of nothing: a reader takes no older text after this.
  void clear() {
    begin();
    end(0, latest_slot::monotonic_ns());
  }

 private:
  void begin() { latest_slot::put(words_, ++sequence_); }  // odd: being written
  void end(std::size_t n, std::uint64_t written_ns) {
    latest_slot::put(words_ + 1, n, std::memory_order_release);
    latest_slot::put(words_ + 2, written_ns, std::memory_order_release);
    latest_slot::put(words_, ++sequence_, std::memory_order_release);
  }

  latest_slot::Word* words_;
  std::size_t room_;  // in words, for the text
  latest_slot::Word sequence_ = 0;
  std::vector<latest_slot::Word> staging_;  // keeps its storage for the next text
};

// The reading side. It takes each text at most once; it never waits for the
// writer, and the writer never waits for it.
class LatestSlotReader {
 public:
  LatestSlotReader(const void* memory, std::size_t bytes)
      : words_(static_cast<const latest_slot::Word*>(memory)),
        room_(bytes / sizeof(latest_slot::Word) - latest_slot::kHeadWords) {}

  enum class Take {
    Nothing,  // no text newer than the last one taken (or the newest is nothing)
    Taken,    // `text` is the newest, written at `written_ns`
    Busy,     // being written just now: ask again
  };

  [[gnu::hot]] Take take(std::string& text, std::uint64_t& written_ns) {
    using latest_slot::get;
    const latest_slot::Word before = get(words_, std::memory_order_acquire);
    if (before == seen_) return Take::Nothing;
    if (before & 1) return Take::Busy;
    const latest_slot::Word n = get(words_ + 1, std::memory_order_acquire);
    const latest_slot::Word when = get(words_ + 2, std::memory_order_acquire);
    // Bounded before it is rounded up to words: a length near the top of the range would wrap to none.
    if (n > room_ * sizeof(latest_slot::Word)) return Take::Busy;
    const std::size_t words = (n + sizeof(latest_slot::Word) - 1) / sizeof(latest_slot::Word);
    copy_.resize(words);
    const latest_slot::Word* from = words_ + latest_slot::kHeadWords;
    for (std::size_t i = 0; i < words; ++i) copy_[i] = get(from + i, std::memory_order_acquire);
    if (get(words_) != before) return Take::Busy;
    seen_ = before;
    if (n == 0) return Take::Nothing;
    text.assign(reinterpret_cast<const char*>(copy_.data()), n);
    written_ns = when;
    return Take::Taken;
  }

  // What the slot holds now counts as taken.
  void skip() { seen_ = latest_slot::get(words_, std::memory_order_acquire); }

 private:
  const latest_slot::Word* words_;
  std::size_t room_;
  latest_slot::Word seen_ = 0;  // the sequence of the last text taken (0: none; a first text is 2)
  std::vector<latest_slot::Word> copy_;
};

// The writer's memory: an anonymous file of kLatestSlotBytes mapped here for
// writing, whose descriptor is handed to the reader. Sealed so that its size
// can never change (a reader that shrank it would make the writer fault) and,
// where the system can, so that no new writable mapping of it can be made.
class LatestSlotMemory {
 public:
  // None when the system cannot make one.
  static std::unique_ptr<LatestSlotMemory> create() {
    const int fd = memfd_create("plinkard-latest", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    void* map = MAP_FAILED;
    if (ftruncate(fd, off_t(kLatestSlotBytes)) == 0)
      map = mmap(nullptr, kLatestSlotBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
      if (map != MAP_FAILED) munmap(map, kLatestSlotBytes);
      close(fd);
      return nullptr;
    }
#ifdef F_SEAL_FUTURE_WRITE
    (void)fcntl(fd, F_ADD_SEALS, F_SEAL_FUTURE_WRITE);
#endif
    (void)fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL);
    return std::unique_ptr<LatestSlotMemory>(new LatestSlotMemory(fd, map));
  }
  ~LatestSlotMemory() {
    munmap(map_, kLatestSlotBytes);
    close(fd_);
  }
  LatestSlotMemory(const LatestSlotMemory&) = delete;
  LatestSlotMemory& operator=(const LatestSlotMemory&) = delete;

  int fd() const { return fd_; }
  LatestSlotWriter& writer() { return writer_; }

 private:
  LatestSlotMemory(int fd, void* map) : fd_(fd), map_(map), writer_(map, kLatestSlotBytes) {}
  int fd_;
  void* map_;
  LatestSlotWriter writer_;
};

// The reader's mapping of a writer's descriptor, read-only; none when the
// descriptor is not a slot's size.
class LatestSlotMapping {
 public:
  static std::unique_ptr<LatestSlotMapping> map(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || std::size_t(st.st_size) != kLatestSlotBytes) return nullptr;
    void* map = mmap(nullptr, kLatestSlotBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return nullptr;
    return std::unique_ptr<LatestSlotMapping>(new LatestSlotMapping(map));
  }
  ~LatestSlotMapping() { munmap(const_cast<void*>(map_), kLatestSlotBytes); }
  LatestSlotMapping(const LatestSlotMapping&) = delete;
  LatestSlotMapping& operator=(const LatestSlotMapping&) = delete;

  LatestSlotReader& reader() { return reader_; }

 private:
  explicit LatestSlotMapping(const void* map) : map_(map), reader_(map, kLatestSlotBytes) {}
  const void* map_;
  LatestSlotReader reader_;
};

}  // namespace plinkard::fw
