// Retirement on the real file system: the planner of the core
// over Win32 calls, with the system's SHA-256 (CryptHashCertificate2).
#include <string>

#include "mibbin/retire.h"
#include "plugin.h"

#include <wincrypt.h>

namespace mibbin::win32 {

namespace {

// Gives the retirement planner its file access through Win32. retire_folder creates a Win32Fs and
// passes it to retire_runtime_files with the folder and the shipped table. Facts, hash and delete
// mark all work on the handle from open, so they concern the same file even if its path is renamed
// meanwhile. That handle must be released through close.
std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// A missing file and a missing folder on the way to it are treated alike.
FsError error_kind(DWORD e) {
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return FsError::NotFound;
  if (e == ERROR_SHARING_VIOLATION) return FsError::Sharing;
  return FsError::Other;
}

class Win32Fs final : public RetireFs {
 public:
  Attributes attributes(std::u16string_view path) override {
    Attributes a;
    DWORD attr = GetFileAttributesW(wide(path).c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
      a.error = error_kind(GetLastError());
      // Sharing is reported by open alone; here it is folded into Other.
      if (a.error == FsError::Sharing) a.error = FsError::Other;
      return a;
    }
    a.directory = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    a.reparse_point = (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return a;
  }

  FsError open(std::u16string_view path, FsHandle& out) override {
    // GENERIC_READ serves the hash and DELETE the delete mark. Sharing is for reading only, so
    // nobody can open the file for writing while it is examined. FILE_FLAG_OPEN_REPARSE_POINT
    // opens a link itself rather than its target.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return error_kind(GetLastError());
    out = reinterpret_cast<FsHandle>(h);
    return FsError::None;
  }

  bool facts(FsHandle h, FileFacts& f) override {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(h), &info)) return false;
    f.links = info.nNumberOfLinks;
    f.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    f.reparse_point = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The high half counts units of 4 GiB: high 1 and low 5 give 4294967301.
    f.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
  }

  bool sha256(FsHandle h, std::uint64_t size, unsigned char (&out)[32]) override {
    // An empty file can't be mapped, and the limit is tested before size is narrowed to a DWORD
    // below.
    if (size == 0 || size > kRetireMaxSize) return false;
    HANDLE map = CreateFileMappingW(reinterpret_cast<HANDLE>(h), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (map == nullptr) return false;
    bool ok = false;
    // The view needs the mapping and the mapping needs the file, so they are released in reverse
    // order.
    const void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
    if (view != nullptr) {
      DWORD cb = sizeof out;
      ok = CryptHashCertificate2(L"SHA256", 0, nullptr, static_cast<const BYTE*>(view), static_cast<DWORD>(size), out,
                                 &cb) &&
           cb == sizeof out;
      UnmapViewOfFile(view);
    }
    CloseHandle(map);
    return ok;
  }

  // This only marks the file: it goes when the last handle is closed, and passing false before
  // then withdraws the mark.
  bool set_delete(FsHandle h, bool on) override {
    FILE_DISPOSITION_INFO info = {};
    info.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(reinterpret_cast<HANDLE>(h), FileDispositionInfo, &info, sizeof info) != FALSE;
  }

  void close(FsHandle h) override { CloseHandle(reinterpret_cast<HANDLE>(h)); }
};

}  // namespace

bool retire_folder(std::u16string_view folder) {
  Win32Fs fs;
  return retire_runtime_files(folder, shipped_retire_table(), fs);
}

}  // namespace mibbin::win32
