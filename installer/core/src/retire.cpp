/*
 * Deletes a fixed set of older runtime files, or none of them, working through the injected file
 * system. A first pass opens and verifies each entry without changing anything, and one refusal
 * ends the run. Only then does a second pass mark the opened files for deletion. The handles stay
 * open across both passes, so the files that were checked are the files that get marked.
 */
#include "mibbin/retire.h"

#include "mibbin/retire_digests.h"  // generated from the checked build input

namespace mibbin {

const std::u16string_view kRetirePaths[kRetireCount] = {
    u"_internal/libcrypto-3.dll",
    u"_internal/libssl-3.dll",
    u"_internal/_hashlib.pyd",
    u"_internal/_ssl.pyd",
    u"_internal/PySide6/Qt6Network.dll",
    u"_internal/PySide6/QtNetwork.pyd",
    u"_internal/PySide6/plugins/networkinformation/qnetworklistmanager.dll",
    u"_internal/PySide6/plugins/tls/qopensslbackend.dll",
    u"_internal/PySide6/plugins/tls/qschannelbackend.dll",
    u"_internal/PySide6/plugins/tls/qcertonlybackend.dll",
    u"_internal/PySide6/opengl32sw.dll",
};

namespace {
const RetireEntry kShipped[kRetireCount] = {
    {kRetirePaths[0], MIBBIN_DIGEST_0}, {kRetirePaths[1], MIBBIN_DIGEST_1},   {kRetirePaths[2], MIBBIN_DIGEST_2},
    {kRetirePaths[3], MIBBIN_DIGEST_3}, {kRetirePaths[4], MIBBIN_DIGEST_4},   {kRetirePaths[5], MIBBIN_DIGEST_5},
    {kRetirePaths[6], MIBBIN_DIGEST_6}, {kRetirePaths[7], MIBBIN_DIGEST_7},   {kRetirePaths[8], MIBBIN_DIGEST_8},
    {kRetirePaths[9], MIBBIN_DIGEST_9}, {kRetirePaths[10], MIBBIN_DIGEST_10},
};
}  // namespace

const RetireEntry* shipped_retire_table() { return kShipped; }

bool shipped_digests_complete() {
  for (const RetireEntry& e : kShipped)
    if (!is_digest_text(e.digest)) return false;
  return true;
}

bool is_digest_text(std::string_view hex) {
  if (hex.size() != 64) return false;
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::u16string retire_path(std::u16string_view folder, std::u16string_view relative) {
  std::u16string p(folder);
  p += u"\\backend\\";
  p += relative;
  for (char16_t& c : p)
    if (c == u'/') c = u'\\';
  return p;
}

bool retire_folder_ok(std::u16string_view folder) {
  return folder.size() > 2 && folder[1] == u':' && folder[2] == u'\\';
}

namespace {

enum class Verdict { Absent, Kept, Blocked };

bool digest_matches(const unsigned char (&d)[32], std::string_view hex) {
  static const char kHex[] = "0123456789abcdef";
  if (!is_digest_text(hex)) return false;
  for (int i = 0; i < 32; ++i) {
    // High half of the byte first: 0xA5 has to read "a5".
    if (hex[std::size_t{2} * i] != kHex[d[i] >> 4] || hex[std::size_t{2} * i + 1] != kHex[d[i] & 15]) return false;
  }
  return true;
}

Verdict check_entry(const std::u16string& p, const RetireEntry& entry, RetireFs& fs, FsHandle& kept, bool& opened) {
  // Walk the prefixes from the fourth character.
  for (std::size_t i = 3; i < p.size(); ++i) {
    // Each separator ends one parent folder. For "C:\App\backend\x.dll" this asks about "C:\App"
    // and then "C:\App\backend"; the file itself is left to open(). A reparse point among the
    // parents blocks, since the path could then lead outside the folder.
    if (p[i] != u'\\') continue;
    Attributes a = fs.attributes(std::u16string_view(p).substr(0, i));
    // A missing parent means the file is missing too, which counts as nothing to do, not as a
    // failure.
    if (a.error == FsError::NotFound) return Verdict::Absent;
    if (a.error != FsError::None) return Verdict::Blocked;
    if (!a.directory || a.reparse_point) return Verdict::Blocked;
  }
  FsHandle h = 0;
  FsError e = fs.open(p, h);
  if (e == FsError::NotFound) return Verdict::Absent;
  if (e != FsError::None) return Verdict::Blocked;
  // Handed over before the checks, so the caller closes the handle even when one of them answers
  // Blocked.
  kept = h;  // kept from here on, whatever the checks say
  opened = true;
  FileFacts f;
  if (!fs.facts(h, f)) return Verdict::Blocked;
  // A second hard link would keep the data alive under another name after this one is deleted.
  if (f.links != 1 || f.directory || f.reparse_point) return Verdict::Blocked;
  // Comes before the hash, which limits how much is ever read.
  if (f.size < 1 || f.size > kRetireMaxSize) return Verdict::Blocked;
  unsigned char d[32];
  if (!fs.sha256(h, f.size, d)) return Verdict::Blocked;
  if (!digest_matches(d, entry.digest)) return Verdict::Blocked;
  return Verdict::Kept;
}

}  // namespace

bool retire_runtime_files(std::u16string_view folder, const RetireEntry* table, RetireFs& fs) {
  if (table == nullptr || !retire_folder_ok(folder)) return false;
  FsHandle handles[kRetireCount] = {};
  bool open[kRetireCount] = {};
  auto close_all = [&] {
    for (int i = 0; i < kRetireCount; ++i)
      if (open[i]) fs.close(handles[i]);
  };
  for (int i = 0; i < kRetireCount; ++i) {
    std::u16string p = retire_path(folder, table[i].relative);
    Verdict v = check_entry(p, table[i], fs, handles[i], open[i]);
    if (v == Verdict::Blocked) {
      close_all();
      return false;
    }
  }
  bool ok = true;
  int marked = 0;
  for (int i = 0; i < kRetireCount && ok; ++i) {
    if (!open[i]) continue;
    if (fs.set_delete(handles[i], true)) {
      // One past the last index marked. Absent entries are skipped but still lie inside this
      // range, so the undo loop has to test open[] again.
      marked = i + 1;
    } else {
      ok = false;
    }
  }
  if (!ok) {
    // All or none: undo the marks already set before any handle closes.
    for (int i = 0; i < marked; ++i)
      if (open[i]) fs.set_delete(handles[i], false);
  }
  // On Windows a marked file goes away once its handles are closed, so this is the step that
  // commits the deletion.
  close_all();
  return ok;
}

}  // namespace mibbin
