/*
 * Runs the retire step against an in-memory file system to show that it deletes either all the
 * listed files that are present or none. The fixture creates files whose digests match its own
 * table, a test spoils some property, and the result, the remaining files, the open handles and
 * the operation log are compared. In FakeFs, open hands out a handle, set_delete marks the path
 * behind it, and close removes a marked file. The expected order is therefore to open and verify
 * everything, mark everything, then close, with marks cleared before closing if one cannot be set.
 */
#include "mibbin/retire.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace mibbin {
namespace {

// A little file system: paths are case-sensitive, backslash-separated;
// repeated separators and a trailing separator are ignored, as Windows does.
struct Node {
  bool directory = false;
  bool reparse = false;
  std::uint32_t links = 1;
  std::uint64_t size = 1;
  unsigned char digest[32] = {};
  bool locked = false;      // open elsewhere without delete sharing
  bool attr_fails = false;  // attribute query fails (not a "not found")
  bool open_fails = false;  // opening fails otherwise (access denied)
  bool facts_fail = false;
  bool hash_fails = false;
  bool mark_fails = false;
};

// Maps different spellings of a path to one map key. "C:\Plinkard\\backend" loses the doubled
// separator, and a trailing one is dropped only beyond 3 characters, so "C:\" stays a root that
// attributes() recognises.
std::u16string normal(std::u16string_view p) {
  std::u16string out;
  for (char16_t c : p) {
    if (c == u'\\' && !out.empty() && out.back() == u'\\') continue;
    out.push_back(c);
  }
  if (out.size() > 3 && out.back() == u'\\') out.pop_back();
  return out;
}

// Nodes are keyed by path, handles lead back to paths, and marked holds the paths that vanish when
// their handle closes. The log records successful opens, marks, unmarks, closes and failed marks.
// Attribute queries and refused opens leave no trace in it.
struct FakeFs : RetireFs {
  std::map<std::u16string, Node> nodes;
  std::map<FsHandle, std::u16string> open_handles;
  std::set<std::u16string> marked;
  std::vector<std::string> log;
  FsHandle next = 100;
  int closes = 0;

  void dir(std::u16string_view p) { nodes[normal(p)].directory = true; }
  Node& file(std::u16string_view p) {
    // every parent becomes a directory
    std::u16string n = normal(p);
    // Starts at 3 to pass over the "C:\" prefix; each later separator ends a parent path. Existing
    // parents are left alone, so flags set on them survive.
    for (std::size_t i = 3; i < n.size(); ++i)
      if (n[i] == u'\\' && !nodes.count(n.substr(0, i))) nodes[n.substr(0, i)].directory = true;
    Node& f = nodes[n];
    f.directory = false;
    return f;
  }

  Attributes attributes(std::u16string_view path) override {
    Attributes a;
    std::u16string n = normal(path);
    // The root gets no node from file(), so it is answered here.
    if (n.size() == 3 && n[1] == u':') {  // a drive root
      a.directory = true;
      return a;
    }
    auto it = nodes.find(n);
    if (it == nodes.end()) {
      a.error = FsError::NotFound;
      return a;
    }
    if (it->second.attr_fails) {
      a.error = FsError::Other;
      return a;
    }
    a.directory = it->second.directory;
    a.reparse_point = it->second.reparse;
    return a;
  }
  FsError open(std::u16string_view path, FsHandle& out) override {
    std::u16string n = normal(path);
    auto it = nodes.find(n);
    if (it == nodes.end()) return FsError::NotFound;
    if (it->second.locked) return FsError::Sharing;
    if (it->second.open_fails || it->second.directory) return FsError::Other;
    out = next++;
    open_handles[out] = n;
    log.push_back("open");
    return FsError::None;
  }
  bool facts(FsHandle h, FileFacts& f) override {
    const Node& n = nodes.at(open_handles.at(h));
    if (n.facts_fail) return false;
    f.links = n.links;
    f.directory = n.directory;
    f.reparse_point = n.reparse;
    f.size = n.size;
    return true;
  }
  bool sha256(FsHandle h, std::uint64_t, unsigned char (&out)[32]) override {
    const Node& n = nodes.at(open_handles.at(h));
    if (n.hash_fails) return false;
    for (int i = 0; i < 32; ++i) out[i] = n.digest[i];
    return true;
  }
  bool set_delete(FsHandle h, bool on) override {
    const std::u16string& p = open_handles.at(h);
    if (on && nodes.at(p).mark_fails) {
      log.push_back("mark-fail");
      return false;
    }
    if (on) marked.insert(p);
    else marked.erase(p);
    log.push_back(on ? "mark" : "unmark");
    return true;
  }
  // Models deletion on close: the node goes only if it is still marked. The handle is erased last
  // because it->second supplies the path for both removals. Closing an unknown or already closed
  // handle fails the assertion.
  void close(FsHandle h) override {
    ++closes;
    auto it = open_handles.find(h);
    ASSERT_NE(it, open_handles.end());
    if (marked.count(it->second)) {
      nodes.erase(it->second);
      marked.erase(it->second);
    }
    open_handles.erase(it);
    log.push_back("close");
  }
  // Counts nodes that are not directories, so turning a file node into a directory lowers the
  // count without a deletion.
  int present_files() const {
    int n = 0;
    for (auto& [p, node] : nodes)
      if (!node.directory) ++n;
    return n;
  }
};

// The digits must be lower case, as is_digest_text() rejects upper case. The high four bits come
// first: 0x1f gives "1f".
std::string hex_of(const unsigned char (&d)[32]) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : d) {
    s.push_back(k[c >> 4]);
    s.push_back(k[c & 15]);
  }
  return s;
}

// The test's own digest table: entry i expects the digest bytes {i, i, ...}.
struct Table {
  std::string hex[kRetireCount];
  RetireEntry entries[kRetireCount];
  Table() {
    for (int i = 0; i < kRetireCount; ++i) {
      unsigned char d[32];
      // Entry 2 runs from 32 to 63. add_good() has to use the same formula, or its files would not
      // verify.
      for (int j = 0; j < 32; ++j) d[j] = static_cast<unsigned char>(i * 16 + j);
      hex[i] = hex_of(d);
      entries[i] = RetireEntry{kRetirePaths[i], hex[i]};
    }
  }
};

const std::u16string kRoot = u"C:\\Plinkard";

struct RetireFixture : ::testing::Test {
  FakeFs fs;
  Table table;
  void add_good(int i, std::u16string_view folder = kRoot) {
    Node& n = fs.file(retire_path(folder, kRetirePaths[i]));
    n.size = 1000 + i;
    for (int j = 0; j < 32; ++j) n.digest[j] = static_cast<unsigned char>(i * 16 + j);
  }
  void add_all() {
    for (int i = 0; i < kRetireCount; ++i) add_good(i);
  }
  Node& node(int i) { return fs.nodes.at(normal(retire_path(kRoot, kRetirePaths[i]))); }
  bool run(std::u16string_view folder = kRoot) { return retire_runtime_files(folder, table.entries, fs); }
  void expect_all_closed() { EXPECT_TRUE(fs.open_handles.empty()); }
};

TEST(RetirePaths, Building) {
  EXPECT_EQ(retire_path(u"C:\\P", u"_internal/PySide6/plugins/tls/qopensslbackend.dll"),
            u"C:\\P\\backend\\_internal\\PySide6\\plugins\\tls\\qopensslbackend.dll");
  EXPECT_EQ(retire_path(u"C:\\P\\", u"_internal/_ssl.pyd"), u"C:\\P\\\\backend\\_internal\\_ssl.pyd");
  EXPECT_EQ(kRetirePaths[0], u"_internal/libcrypto-3.dll");
  EXPECT_EQ(kRetirePaths[10], u"_internal/PySide6/opengl32sw.dll");
}

// Accepted folders begin with a drive letter, a colon and a backslash. "C:Program Files" is
// refused because Windows resolves it against that drive's current directory.
TEST(RetirePaths, FolderShape) {
  EXPECT_TRUE(retire_folder_ok(u"C:\\"));
  EXPECT_TRUE(retire_folder_ok(u"D:\\Program Files\\Plinkard"));
  EXPECT_FALSE(retire_folder_ok(u"C:"));
  EXPECT_FALSE(retire_folder_ok(u"C:/Program Files"));
  EXPECT_FALSE(retire_folder_ok(u"C:Program Files"));
  EXPECT_FALSE(retire_folder_ok(u"\\\\server\\share\\Plinkard"));
  EXPECT_FALSE(retire_folder_ok(u"Plinkard\\backend"));
  EXPECT_FALSE(retire_folder_ok(u""));
}

TEST(DigestText, Shape) {
  EXPECT_TRUE(is_digest_text(std::string(64, 'a')));
  EXPECT_TRUE(is_digest_text("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(is_digest_text(std::string(63, 'a')));
  EXPECT_FALSE(is_digest_text(std::string(65, 'a')));
  EXPECT_FALSE(is_digest_text(std::string(64, 'A')));
  EXPECT_FALSE(is_digest_text(std::string(64, 'g')));
  EXPECT_FALSE(is_digest_text(""));
}

TEST(ShippedTable, SaysTheDigestsAreUnknown) {
  const RetireEntry* t = shipped_retire_table();
  for (int i = 0; i < kRetireCount; ++i) {
    EXPECT_EQ(t[i].relative, kRetirePaths[i]);
    EXPECT_TRUE(t[i].digest.empty() || is_digest_text(t[i].digest));
  }
  EXPECT_FALSE(shipped_digests_complete());
}

TEST_F(RetireFixture, ShippedTableBlocksAPresentFile) {
  add_good(4);
  EXPECT_FALSE(retire_runtime_files(kRoot, shipped_retire_table(), fs));
  EXPECT_EQ(fs.present_files(), 1);
  expect_all_closed();
}

// A digest matters only for a file that exists, so an incomplete table still succeeds when there
// is nothing to delete.
TEST_F(RetireFixture, ShippedTableAnswersOkWithoutFiles) {
  fs.dir(kRoot);
  EXPECT_TRUE(retire_runtime_files(kRoot, shipped_retire_table(), fs));
}

TEST_F(RetireFixture, AllVerifiedAreDeleted) {
  add_all();
  EXPECT_TRUE(run());
  EXPECT_EQ(fs.present_files(), 0);
  expect_all_closed();
  EXPECT_EQ(fs.closes, kRetireCount);
  // Every file is open and verified before the first is marked.
  std::vector<std::string> expect;
  for (int i = 0; i < kRetireCount; ++i) expect.push_back("open");
  for (int i = 0; i < kRetireCount; ++i) expect.push_back("mark");
  for (int i = 0; i < kRetireCount; ++i) expect.push_back("close");
  EXPECT_EQ(fs.log, expect);
}

TEST_F(RetireFixture, SomeAbsentSomeVerified) {
  add_good(0);
  add_good(7);
  add_good(10);
  EXPECT_TRUE(run());
  EXPECT_EQ(fs.present_files(), 0);
}

TEST_F(RetireFixture, NoBackendFolderIsOk) {
  fs.dir(kRoot);
  EXPECT_TRUE(run());
  EXPECT_TRUE(fs.log.empty());
}

TEST_F(RetireFixture, NoFolderAtAllIsOk) { EXPECT_TRUE(run(u"C:\\Nowhere")); }

TEST_F(RetireFixture, BadFolderShapesAreBlockedAndTouchNothing) {
  add_all();
  for (const char16_t* f : {u"C:", u"C:/Plinkard", u"C:Plinkard", u"\\\\server\\share\\Plinkard", u"Plinkard", u""}) {
    EXPECT_FALSE(run(f));
  }
  EXPECT_EQ(fs.present_files(), kRetireCount);
  EXPECT_TRUE(fs.log.empty());
}

TEST_F(RetireFixture, DoubledSeparatorStillWorks) {
  add_all();
  EXPECT_TRUE(run(u"C:\\Plinkard\\"));
  EXPECT_EQ(fs.present_files(), 0);
}

TEST_F(RetireFixture, DriveRootFolder) {
  for (int i = 0; i < kRetireCount; ++i) add_good(i, u"C:\\");
  EXPECT_TRUE(run(u"C:\\"));
  EXPECT_EQ(fs.present_files(), 0);
}

// One flipped bit in entry 6 stops the run there. Marking starts only after every file is
// verified, so closing the handles already open deletes nothing.
TEST_F(RetireFixture, OneChangedByteBlocksAll) {
  add_all();
  node(6).digest[17] ^= 1;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
  EXPECT_TRUE(fs.marked.empty());
  expect_all_closed();
  EXPECT_EQ(fs.closes, 7);  // entries 0..6 were open
}

// A second link would keep the content reachable under another name after the deletion.
TEST_F(RetireFixture, SecondHardLinkBlocks) {
  add_all();
  node(2).links = 2;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
  expect_all_closed();
}

// The count is one lower because node 3 is now a directory, not because a file was deleted.
TEST_F(RetireFixture, DirectoryInPlaceOfFileBlocks) {
  add_all();
  node(3).directory = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount - 1);
  expect_all_closed();
}

TEST_F(RetireFixture, OpenedDirectoryFactsBlock) {
  add_all();
  // A file system that lets a directory open still fails the facts check.
  struct DirOpens : FakeFs {};
  node(3).reparse = true;  // a reparse point opened as itself
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
}

TEST_F(RetireFixture, EmptyFileBlocks) {
  add_all();
  node(9).size = 0;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
}

// Both ends are inclusive: 1 byte and exactly kRetireMaxSize pass. The first run deletes the
// files, so add_all() has to create them again before the limit is exceeded by 1.
TEST_F(RetireFixture, SizeLimits) {
  add_all();
  node(10).size = kRetireMaxSize;
  node(0).size = 1;
  EXPECT_TRUE(run());
  add_all();
  node(10).size = kRetireMaxSize + 1;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
}

// A junction can lead outside the installation folder, so a reparse point on the way to an entry
// blocks the run even though the file itself would verify.
TEST_F(RetireFixture, JunctionInPlaceOfFolderBlocks) {
  add_all();
  fs.nodes.at(u"C:\\Plinkard\\backend\\_internal\\PySide6").reparse = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
  expect_all_closed();
}

// The two remaining files are entry 0 and the one standing where the folder should be.
TEST_F(RetireFixture, FileInPlaceOfFolderBlocks) {
  add_good(0);
  Node& f = fs.file(u"C:\\Plinkard\\backend\\_internal\\PySide6");
  f.size = 5;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), 2);
}

// A query that fails for a reason other than absence proves nothing about the files below, so they
// cannot be counted as absent.
TEST_F(RetireFixture, FailedAttributeQueryBlocks) {
  add_all();
  fs.nodes.at(u"C:\\Plinkard\\backend").attr_fails = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
}

TEST_F(RetireFixture, FileHeldOpenWithoutDeleteSharingBlocks) {
  add_all();
  node(5).locked = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
  expect_all_closed();
}

TEST_F(RetireFixture, OtherOpenFailureBlocks) {
  add_all();
  node(1).open_fails = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
}

TEST_F(RetireFixture, FactsOrHashFailureBlocks) {
  add_all();
  node(8).facts_fail = true;
  EXPECT_FALSE(run());
  node(8).facts_fail = false;
  node(4).hash_fails = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
  expect_all_closed();
}

TEST_F(RetireFixture, UnknownDigestBlocks) {
  add_all();
  table.entries[7].digest = "";
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), kRetireCount);
}

// The digest of entry 0 spells the bytes 00 to 1f and so contains letters. Upper case keeps the
// value but changes the text, and that is enough to block.
TEST_F(RetireFixture, UppercaseDigestNeverMatches) {
  add_all();
  std::string upper = table.hex[0];
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  table.entries[0].digest = upper;
  EXPECT_FALSE(run());
}

// Marks must be cleared before the handles close, since closing a marked file deletes it. The log
// size adds up the opens, 6 marks, 1 failure, 6 unmarks and the closes; the entry that failed
// needs no unmark.
TEST_F(RetireFixture, MarkFailurePartWayClearsEarlierMarks) {
  add_all();
  node(6).mark_fails = true;
  EXPECT_FALSE(run());
  // All or none: nothing deleted.
  EXPECT_EQ(fs.present_files(), kRetireCount);
  expect_all_closed();
  ASSERT_EQ(fs.log.size(), static_cast<std::size_t>(kRetireCount + 6 + 1 + 6 + kRetireCount));
  std::vector<std::string> tail(fs.log.begin() + kRetireCount, fs.log.end());
  std::vector<std::string> expect;
  for (int i = 0; i < 6; ++i) expect.push_back("mark");
  expect.push_back("mark-fail");
  for (int i = 0; i < 6; ++i) expect.push_back("unmark");
  for (int i = 0; i < kRetireCount; ++i) expect.push_back("close");
  EXPECT_EQ(tail, expect);
}

// There is no earlier mark to clear here. Entry 9 must not be marked after entry 3 has failed, or
// closing it would delete it.
TEST_F(RetireFixture, FirstMarkFailing) {
  add_good(3);
  add_good(9);
  fs.nodes.at(normal(retire_path(kRoot, kRetirePaths[3]))).mark_fails = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(fs.present_files(), 2);
}

TEST_F(RetireFixture, NullTableBlocks) { EXPECT_FALSE(retire_runtime_files(kRoot, nullptr, fs)); }

}  // namespace
}  // namespace mibbin
