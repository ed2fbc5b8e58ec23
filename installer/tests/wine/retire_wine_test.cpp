// "RetireRuntime" on real folders, through the fixture DLL,
// whose digest table holds the digests of kFixtureContent.
#include "wine_test.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <string>

#include "fixture_content.h"
#include "mibbin/retire.h"

namespace {

// Runs RetireRuntime on folder trees built below the temp directory and checks both its answer and
// what is left on disk. The test class gives each test a fresh root, install_all fills its backend
// folder from kFixtureContent, and retire passes the folder through a host stack and hands back
// the text on top. Tests for a refusal damage or lock one entry after install_all, expect
// "blocked", and count the files again to show that the intact ones were kept too. The
// linked-folder test can work outside root, so it clears up after itself.
std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// Turns the slashes of the table path into backslashes, because make_dirs and write_file split
// paths at backslashes only; a slash left in would hide a parent folder from them.
std::wstring rel_path(int i) {
  std::wstring r = wide(mibbin::kRetirePaths[i]);
  for (wchar_t& c : r)
    if (c == L'/') c = L'\\';
  return r;
}

// True for a folder as well as a file. DirectoryInPlaceOfFileBlocks relies on this when it still
// counts 11 entries.
bool exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

void make_dirs(const std::wstring& path) {
  // Index 3 is the first character after a drive root. For C:\a\b the loop finds the backslash at
  // index 4 and creates C:\a; the call after the loop creates C:\a\b. Results are ignored because
  // a folder that already exists also makes the call fail.
  for (std::size_t i = 3; i < path.size(); ++i)
    if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
  CreateDirectoryW(path.c_str(), nullptr);
}

bool write_file(const std::wstring& p, const std::string& bytes) {
  make_dirs(p.substr(0, p.find_last_of(L'\\')));
  // CREATE_ALWAYS cuts an existing file to nothing first, so a test can replace an installed file
  // with shorter content and no old tail remains.
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  // Empty content skips the write, leaving done at 0, which equals the size, so creating an empty
  // file counts as success.
  bool ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
  return ok && done == bytes.size();
}

std::string read_file(const std::wstring& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A marker instead of an empty string, so that a missing file and an empty one compare
  // differently.
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string s(4096, '\0');
  DWORD n = 0;
  ReadFile(h, s.data(), 4096, &n, nullptr);
  CloseHandle(h);
  s.resize(n);
  return s;
}

void remove_tree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = fd.cFileName;
      if (n == L"." || n == L"..") continue;
      std::wstring p = dir + L"\\" + n;
      // Only real folders are entered. Following a link would delete the content of its target,
      // which may lie outside this tree.
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        remove_tree(p);
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(p.c_str());
      } else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(p.c_str());
      }
    } while (FindNextFileW(f, &fd));
    // The search handle has to be closed before the folder is removed, as an open one keeps the
    // folder in use.
    FindClose(f);
  }
  RemoveDirectoryW(dir.c_str());
}

class RetireReal : public ::testing::Test {
 protected:
  // The test's own folder, without a trailing backslash; file() adds the separator.
  std::wstring root;

  void SetUp() override {
    ASSERT_FALSE(wt::g_plain_process);
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int counter = 0;
    // The process id separates parallel runs and the counter separates tests within one run. A
    // process id can come round again, so leftovers under the same name are removed before the
    // folder is made.
    root = std::wstring(tmp) + L"mibbin-retire-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
    if (root.back() == L'\\') root.pop_back();
    remove_tree(root);
    make_dirs(root);
  }
  void TearDown() override { remove_tree(root); }

  std::wstring file(int i, const std::wstring& folder) const { return folder + L"\\backend\\" + rel_path(i); }
  std::wstring file(int i) const { return file(i, root); }
  // A failed ASSERT_TRUE leaves only this helper, not the calling test, which then goes on with
  // fewer files.
  void install_all(const std::wstring& folder) {
    for (int i = 0; i < mibbin::kRetireCount; ++i) ASSERT_TRUE(write_file(file(i, folder), kFixtureContent[i]));
  }
  void install_all() { install_all(root); }
  int present(const std::wstring& folder) const {
    int n = 0;
    for (int i = 0; i < mibbin::kRetireCount; ++i) n += exists(file(i, folder)) ? 1 : 0;
    return n;
  }
  int present() const { return present(root); }

  std::wstring retire(const std::wstring& folder, const wchar_t* dll = L"MibbinSkinFixture.dll", int size = 1024) {
    wt::Stack st(size);
    // The entry underneath shows that the call takes one entry and gives one back: the depth must
    // still be 2 afterwards, with the answer in place of the folder.
    st.push(L"below");
    st.push(folder);
    st.call(wt::plugin(dll).retire);
    EXPECT_EQ(st.depth(), 2);
    return st.top();
  }
};

TEST_F(RetireReal, AllVerifiedFilesAreDeleted) {
  install_all();
  // The literal 11 also pins kRetireCount, since present() cannot count beyond it.
  EXPECT_EQ(present(), 11);
  EXPECT_EQ(retire(root), L"ok");
  EXPECT_EQ(present(), 0);
  EXPECT_TRUE(exists(root + L"\\backend\\_internal\\PySide6\\plugins\\tls"));  // folders stay
}

// Files that are absent do not stand in the way: two of the eleven are enough for "ok", and both
// are gone afterwards.
TEST_F(RetireReal, SomeFilesPresent) {
  ASSERT_TRUE(write_file(file(0), kFixtureContent[0]));
  ASSERT_TRUE(write_file(file(8), kFixtureContent[8]));
  EXPECT_EQ(retire(root), L"ok");
  EXPECT_EQ(present(), 0);
}

TEST_F(RetireReal, NoBackendFolderIsOk) { EXPECT_EQ(retire(root), L"ok"); }

TEST_F(RetireReal, ChangedByteBlocksAndDeletesNothing) {
  install_all();
  std::string changed = kFixtureContent[6];
  // Flipping the lowest bit of the fourth byte keeps the length, so only a look at the content can
  // tell the file from the real one.
  changed[3] ^= 1;
  ASSERT_TRUE(write_file(file(6), changed));
  EXPECT_EQ(retire(root), L"blocked");
  EXPECT_EQ(present(), 11);
  EXPECT_EQ(read_file(file(0)), kFixtureContent[0]);
}

TEST_F(RetireReal, SecondHardLinkBlocks) {
  install_all();
  // The second name lies outside backend, so present() does not count it, but file 2 now has a
  // link count of 2.
  ASSERT_TRUE(CreateHardLinkW((root + L"\\other-link.dll").c_str(), file(2).c_str(), nullptr));
  EXPECT_EQ(retire(root), L"blocked");
  EXPECT_EQ(present(), 11);
}

TEST_F(RetireReal, DirectoryInPlaceOfFileBlocks) {
  install_all();
  ASSERT_TRUE(DeleteFileW(file(3).c_str()));
  ASSERT_TRUE(CreateDirectoryW(file(3).c_str(), nullptr));
  EXPECT_EQ(retire(root), L"blocked");
  EXPECT_EQ(present(), 11);
}

TEST_F(RetireReal, EmptyFileBlocks) {
  install_all();
  ASSERT_TRUE(write_file(file(9), ""));
  EXPECT_EQ(retire(root), L"blocked");
  EXPECT_EQ(present(), 11);
}

TEST_F(RetireReal, FileOf32MiBPlusOneBlocks) {
  install_all();
  // 32 * 1024 * 1024 is 33554432, so this file is one byte over 32 MiB.
  std::string big(33554432 + 1, 'x');
  ASSERT_TRUE(write_file(file(10), big));
  EXPECT_EQ(retire(root), L"blocked");
  EXPECT_EQ(present(), 11);
}

// A junction (mount-point reparse point) for "PySide6", made with the
// file-system control; where the system refuses it, a directory symbolic
// link.
bool make_junction(const std::wstring& link, const std::wstring& target) {
  // Fails when the name is already taken, so callers create the parent folders but not the link
  // itself.
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  // A folder can be opened only with backup semantics; the second flag opens the entry itself
  // rather than following a link.
  HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::wstring sub = L"\\??\\" + target;
  // Eight bytes of header, four WORDs of offsets and lengths, then both names with their
  // terminators, which the zeroed vector supplies. For the target C:\t (4 characters) sub has 8,
  // so the buffer takes 16 + (9 + 5) * 2 = 44 bytes, the data length is 36 and the print name
  // starts at offset 18.
  std::vector<BYTE> buf(8 + 8 + (sub.size() + 1 + target.size() + 1) * 2);
  auto* hdr = reinterpret_cast<DWORD*>(buf.data());
  hdr[0] = IO_REPARSE_TAG_MOUNT_POINT;
  auto* w = reinterpret_cast<WORD*>(buf.data());
  w[2] = static_cast<WORD>(buf.size() - 8);        // ReparseDataLength
  w[4] = 0;                                        // SubstituteNameOffset
  w[5] = static_cast<WORD>(sub.size() * 2);        // SubstituteNameLength
  w[6] = static_cast<WORD>((sub.size() + 1) * 2);  // PrintNameOffset
  w[7] = static_cast<WORD>(target.size() * 2);     // PrintNameLength
  auto* path = reinterpret_cast<wchar_t*>(buf.data() + 16);
  std::copy(sub.begin(), sub.end(), path);
  std::copy(target.begin(), target.end(), path + sub.size() + 1);
  DWORD ret = 0;
  BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr, 0, &ret,
                            nullptr);
  CloseHandle(h);
  // Without the reparse data this is an ordinary folder, so it is taken away again.
  if (!ok) RemoveDirectoryW(link.c_str());
  return ok != FALSE;
}

// The "PySide6" folder as a link. Where the system makes junctions, the test
// makes one. Wine 8 makes neither a junction (FSCTL_SET_REPARSE_POINT is not
// supported) nor a directory symbolic link (CreateSymbolicLinkW answers TRUE
// and makes nothing), but reports a Unix symbolic link to a folder as a
// reparse-point directory: scripts/test-installer prepares such a folder and
// names it in MIBBIN_LINKED_FIXTURE (its backend\_internal\PySide6 is the link).
TEST_F(RetireReal, LinkedPySide6FolderBlocks) {
  std::wstring folder;
  wchar_t env[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"MIBBIN_LINKED_FIXTURE", env, MAX_PATH);
  // The call returns 0 when the variable is unset and the needed size when the buffer is too
  // small; both cases fall back to a junction below root.
  if (n > 0 && n < MAX_PATH) {
    folder = env;
  } else {
    folder = root;
    std::wstring pyside = root + L"\\backend\\_internal\\PySide6";
    std::wstring elsewhere = root + L"\\elsewhere";
    make_dirs(pyside.substr(0, pyside.find_last_of(L'\\')));
    make_dirs(elsewhere);
    ASSERT_TRUE(make_junction(pyside, elsewhere)) << "no junction here, and MIBBIN_LINKED_FIXTURE is not set";
  }
  std::wstring pyside = folder + L"\\backend\\_internal\\PySide6";
  // The attributes are those of the link itself, not of the folder it leads to.
  DWORD attr = GetFileAttributesW(pyside.c_str());
  ASSERT_NE(attr, INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(attr & FILE_ATTRIBUTE_REPARSE_POINT) << "the link is not reported as a reparse point";
  install_all(folder);  // the PySide6 files land behind the link
  EXPECT_EQ(present(folder), 11);
  EXPECT_EQ(retire(folder), L"blocked");
  EXPECT_EQ(present(folder), 11);
  // TearDown clears root only, so files in a prepared folder are deleted here. The link is removed
  // only if this test made it; a prepared one stays for later runs.
  for (int i = 0; i < mibbin::kRetireCount; ++i) DeleteFileW(file(i, folder).c_str());
  if (folder == root) RemoveDirectoryW(pyside.c_str());
}

TEST_F(RetireReal, FileHeldOpenWithoutDeleteSharingBlocks) {
  install_all();
  // Sharing is for reading only, so nobody can open file 5 for deletion while this handle lives.
  // The files before it in the table must survive as well.
  HANDLE h = CreateFileW(file(5).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(retire(root), L"blocked");
  EXPECT_EQ(present(), 11);
  CloseHandle(h);
  // The same tree is accepted once the handle is closed, so the refusal left nothing behind.
  EXPECT_EQ(retire(root), L"ok");
  EXPECT_EQ(present(), 0);
}

TEST_F(RetireReal, DoubledSeparatorWorks) {
  install_all();
  EXPECT_EQ(retire(root + L"\\"), L"ok");
  EXPECT_EQ(present(), 0);
}

TEST_F(RetireReal, FolderShapesThatAreBlocked) {
  install_all();
  std::wstring forward = root;
  // This spelling still names the real root, so the final count would drop if it were accepted.
  // The last entry in the list cuts the backslash after the colon, turning C:\x into the
  // drive-relative C:x.
  forward[2] = L'/';
  for (const std::wstring& f : {std::wstring(L"C:"), forward, std::wstring(L"\\\\localhost\\share\\Plinkard"),
                                std::wstring(L"relative\\Plinkard"), root.substr(0, 2) + root.substr(3)}) {
    EXPECT_EQ(retire(f), L"blocked") << std::string(f.begin(), f.end());
  }
  EXPECT_EQ(present(), 11);
}

TEST_F(RetireReal, ShippedTableBlocksPresentFiles) {
  // The shipped DLL does not have the older release's digests.
  install_all();
  EXPECT_EQ(retire(root, L"MibbinSkin.dll"), L"blocked");
  EXPECT_EQ(present(), 11);
  // With the files gone the same DLL answers "ok", which shows that the files caused the refusal
  // and not the folder.
  remove_tree(root + L"\\backend");
  EXPECT_EQ(retire(root, L"MibbinSkin.dll"), L"ok");
}

TEST_F(RetireReal, StringSizeSevenLeavesTheFolderText) {
  install_all();
  // The folder text is 6 characters and fills the 7 with its terminator. "blocked" would need 8,
  // so the entry must stay as it was.
  wt::Stack st(7);
  st.push(L"C:\\abc");
  st.call(wt::plugin(L"MibbinSkinFixture.dll").retire);
  EXPECT_EQ(st.top(), L"C:\\abc");
  EXPECT_EQ(present(), 11);
}

TEST_F(RetireReal, EmptyStackIsLeftAlone) {
  wt::Stack st(1024);
  st.call(wt::plugin(L"MibbinSkinFixture.dll").retire);
  EXPECT_EQ(st.depth(), 0);
  // With a null stack pointer there is nothing to compare; the test passes if the call returns.
  wt::plugin(L"MibbinSkinFixture.dll").retire(nullptr, 1024, nullptr, nullptr, nullptr);
}

}  // namespace
