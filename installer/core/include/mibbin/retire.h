// Retirement of the older runtime's files, over an injected
// file-system interface so the whole decision is testable natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mibbin {

inline constexpr int kRetireCount = 11;
inline constexpr std::uint64_t kRetireMaxSize = 33554432;  // 32 MiB

struct RetireEntry {
  std::u16string_view relative;  // under "backend", forward slashes
  std::string_view digest;       // 64 lowercase hexadecimal characters, or empty when unknown
};

// The eleven relative paths, in table order.
extern const std::u16string_view kRetirePaths[kRetireCount];

// The shipped table: the paths with the digests of the build input. An
// entry whose digest the project does not have is empty: a present file
// there can never verify, so such a folder answers "blocked".
const RetireEntry* shipped_retire_table();
// True when every shipped digest is known.
bool shipped_digests_complete();

// A well-formed digest text: exactly 64 characters of 0-9 and a-f.
bool is_digest_text(std::string_view hex);

enum class FsError { None, NotFound, Sharing, Other };

struct Attributes {
  FsError error = FsError::None;
  bool directory = false;
  bool reparse_point = false;
};

struct FileFacts {
  std::uint32_t links = 0;
  bool directory = false;
  bool reparse_point = false;
  std::uint64_t size = 0;
};

using FsHandle = std::uintptr_t;

class RetireFs {
 public:
  virtual ~RetireFs() = default;
  // Attributes of a path (a prefix of a listed path).
  virtual Attributes attributes(std::u16string_view path) = 0;
  // Opens for reading and deletion, read sharing only, the reparse point
  // itself rather than its target.
  virtual FsError open(std::u16string_view path, FsHandle& out) = 0;
  virtual bool facts(FsHandle h, FileFacts& out) = 0;
  // SHA-256 of the first `size` bytes of the open file (mapped read-only).
  virtual bool sha256(FsHandle h, std::uint64_t size, unsigned char (&out)[32]) = 0;
  // Sets or clears the file's delete disposition through its handle.
  virtual bool set_delete(FsHandle h, bool on) = 0;
  virtual void close(FsHandle h) = 0;
};

// The path of a table entry: folder + "\backend\" + relative, with every
// "/" turned into "\".
std::u16string retire_path(std::u16string_view folder, std::u16string_view relative);

// True when the folder is an absolute path on a drive letter: longer than
// two characters, ":" second and "\" third.
bool retire_folder_ok(std::u16string_view folder);

// Runs the retirement over `table` (kRetireCount entries). True is "ok".
// All or none: when a mark fails part-way, the marks already set are
// cleared before the handles close, and the answer is "blocked".
bool retire_runtime_files(std::u16string_view folder, const RetireEntry* table, RetireFs& fs);

}  // namespace mibbin
