// The "desktop_startup" entry over the real Run key of the current user
// (wine's registry in the test prefix), checked with the registry API itself.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plinkard/backend/desktop_startup.hpp"
#include "plinkard/os/os.hpp"

using namespace plinkard;
using backend::StartupAction;
using fw::Json;

namespace {

const wchar_t* kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* kId = "com.quorvane.v2";

struct Raw {
  DWORD type;
  std::vector<BYTE> bytes;
};

std::vector<BYTE> bytes_of(const std::wstring& s, bool terminator = true) {
  std::vector<BYTE> b((s.size() + (terminator ? 1 : 0)) * 2, 0);
  if (!s.empty()) memcpy(b.data(), s.data(), s.size() * 2);
  return b;
}

void raw_set(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRun, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, name, 0, type, data.data(), DWORD(data.size())), ERROR_SUCCESS);
  RegCloseKey(k);
}
void raw_set(const wchar_t* name, const std::wstring& text) { raw_set(name, REG_SZ, bytes_of(text)); }

std::optional<Raw> raw_get(const wchar_t* name) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRun, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return std::nullopt;
  Raw r{};
  DWORD size = 0;
  LSTATUS rc = RegQueryValueExW(k, name, nullptr, &r.type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    r.bytes.resize(size);
    rc = RegQueryValueExW(k, name, nullptr, &r.type, r.bytes.data(), &size);
  }
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return r;
}

void raw_delete(const wchar_t* name) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, name);
  RegCloseKey(k);
}

std::string system_text(DWORD code) {
  wchar_t buf[512];
  DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 512, nullptr);
  std::wstring w(buf, n);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
  std::string out(WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out.data(), int(out.size()), nullptr, nullptr);
  return out;
}

// Replaces the Run key's access list for the life of the object.
class KeyAccess {
 public:
  explicit KeyAccess(const wchar_t* sddl) {
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRun, 0, READ_CONTROL | WRITE_DAC, &key_), ERROR_SUCCESS);
    DWORD size = 0;
    RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    EXPECT_EQ(RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data(), &size), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR sd = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
    LocalFree(sd);
  }
  ~KeyAccess() {
    EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data()), ERROR_SUCCESS);
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  std::vector<BYTE> saved_;
};

Json status(bool enabled, bool legacy, bool other) {
  return Json{{"canConfigure", true}, {"enabled", enabled}, {"legacyConfigured", legacy}, {"otherConfigured", other}};
}

class RunKey : public ::testing::Test {
 protected:
  void SetUp() override {
    raw_delete(L"QuorvaneV2");
    raw_delete(L"Quorvane");
    auto p = os::executable_path();
    ASSERT_TRUE(p.ok()) << p.error();
    exe = *p;
    expected = L"\"" + exe.wstring() + L"\" --startup";
  }
  void TearDown() override {
    raw_delete(L"QuorvaneV2");
    raw_delete(L"Quorvane");
  }
  fw::Result<Json> run(StartupAction a) { return run_with(fw::Result<std::filesystem::path>(exe), a); }
  fw::Result<Json> run_with(const fw::Result<std::filesystem::path>& path, StartupAction a) {
    auto store = os::user_startup_store();
    return backend::desktop_startup_entry(kId, *store, path, a);
  }
  std::filesystem::path exe;
  std::wstring expected;
};

TEST_F(RunKey, EnableWritesTheQuotedPathAsRegSzThenDisableRemovesIt) {
  EXPECT_EQ(*run(StartupAction::Read), status(false, false, false));
  EXPECT_EQ(*run(StartupAction::Enable), status(true, false, false));
  auto v = raw_get(L"QuorvaneV2");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, DWORD(REG_SZ));
  EXPECT_EQ(v->bytes, bytes_of(expected)) << "the quoted path, \" --startup\" and one terminator";
  EXPECT_EQ(*run(StartupAction::Read), status(true, false, false));
  EXPECT_EQ(*run(StartupAction::Enable), status(true, false, false)) << "enabling twice";
  EXPECT_EQ(*run(StartupAction::Disable), status(false, false, false));
  EXPECT_FALSE(raw_get(L"QuorvaneV2"));
  EXPECT_EQ(*run(StartupAction::Disable), status(false, false, false)) << "nothing left to remove";
}

TEST_F(RunKey, AMissingKeyReadsAsAbsentAndEnableCreatesIt) {
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, kRun), ERROR_SUCCESS);
  HKEY k;
  ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kRun, 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(*run(StartupAction::Read), status(false, false, false));
  EXPECT_EQ(*run(StartupAction::Disable), status(false, false, false));
  EXPECT_EQ(*run(StartupAction::Enable), status(true, false, false));
  auto v = raw_get(L"QuorvaneV2");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->bytes, bytes_of(expected));
}

TEST_F(RunKey, AValueDifferingOnlyInLetterCaseIsOursAndIsRemoved) {
  std::wstring odd = expected;
  for (auto& c : odd) c = (c >= L'a' && c <= L'z') ? c - 32 : (c >= L'A' && c <= L'Z') ? c + 32 : c;
  ASSERT_NE(odd, expected);
  raw_set(L"QuorvaneV2", odd);
  EXPECT_EQ(*run(StartupAction::Read), status(true, false, false));
  EXPECT_EQ(*run(StartupAction::Disable), status(false, false, false));
  EXPECT_FALSE(raw_get(L"QuorvaneV2"));
}

TEST_F(RunKey, AnotherCopysValueIsLeftByDisableAndTakenOverByEnable) {
  const std::wstring other = L"\"D:\\Other copy\\quorvane_v2.exe\" --startup";
  raw_set(L"QuorvaneV2", other);
  EXPECT_EQ(*run(StartupAction::Read), status(false, false, true));
  EXPECT_EQ(run(StartupAction::Disable).error(),
            "Another installation owns this startup entry. Plinkard left it unchanged.");
  EXPECT_EQ(raw_get(L"QuorvaneV2")->bytes, bytes_of(other));
  EXPECT_EQ(*run(StartupAction::Enable), status(true, false, false));
  EXPECT_EQ(raw_get(L"QuorvaneV2")->bytes, bytes_of(expected));
}

TEST_F(RunKey, TheOlderControllersValueBlocksEnableOnlyAndIsNeverTouched) {
  const std::vector<BYTE> legacy = bytes_of(L"\"C:\\Quorvane\\Quorvane.exe\" --tray");
  raw_set(L"Quorvane", REG_SZ, legacy);
  EXPECT_EQ(*run(StartupAction::Read), status(false, true, false));
  EXPECT_EQ(run(StartupAction::Enable).error(),
            "The original controller already starts with Windows. Turn off startup there before enabling it in "
            "Plinkard to avoid hotkey conflicts.");
  EXPECT_FALSE(raw_get(L"QuorvaneV2"));
  raw_set(L"QuorvaneV2", expected);
  EXPECT_EQ(*run(StartupAction::Disable), status(false, true, false));
  EXPECT_FALSE(raw_get(L"QuorvaneV2"));
  auto kept = raw_get(L"Quorvane");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->type, DWORD(REG_SZ));
  EXPECT_EQ(kept->bytes, legacy);
}

TEST_F(RunKey, StoredDataIsReadAsTextOrNotAtAll) {
  const std::wstring lone_surrogate = L"\"C:\\x\xD800.exe\" --startup";
  DWORD dword = 1;
  std::vector<BYTE> dword_bytes(reinterpret_cast<BYTE*>(&dword), reinterpret_cast<BYTE*>(&dword) + 4);
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    Json want;
  } cases[] = {
      {"REG_SZ without a terminator", REG_SZ, bytes_of(expected, false), status(true, false, false)},
      {"REG_EXPAND_SZ, read unexpanded", REG_EXPAND_SZ, bytes_of(expected), status(true, false, false)},
      {"text past an inner terminator is not part of it", REG_SZ, bytes_of(expected + L'\0' + L"junk"),
       status(true, false, false)},
      {"an empty REG_SZ is another entry", REG_SZ, bytes_of(L""), status(false, false, true)},
      {"REG_DWORD is no text", REG_DWORD, dword_bytes, status(false, false, false)},
      {"REG_BINARY is no text", REG_BINARY, bytes_of(expected), status(false, false, false)},
      {"UTF-16 that does not convert", REG_SZ, bytes_of(lone_surrogate), status(false, false, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raw_set(L"QuorvaneV2", c.type, c.data);
    EXPECT_EQ(*run(StartupAction::Read), c.want);
  }
  raw_delete(L"QuorvaneV2");
  raw_set(L"Quorvane", REG_DWORD, dword_bytes);
  EXPECT_EQ(*run(StartupAction::Read), status(false, false, false)) << "an older value that is no text is absent";
  EXPECT_EQ(*run(StartupAction::Enable), status(true, false, false));
}

TEST_F(RunKey, ANonAsciiPathIsStoredAsItsUtf16) {
  const std::wstring wide = L"C:\\Users\\Zo\u00eb \u0141uk\u00e1\u0161\\\u65e5\u672c\\quorvane_v2.exe";
  fw::Result<std::filesystem::path> path = std::filesystem::path(wide);
  auto on = run_with(path, StartupAction::Enable);
  ASSERT_TRUE(on.ok()) << on.error();
  EXPECT_EQ(*on, status(true, false, false));
  EXPECT_EQ(raw_get(L"QuorvaneV2")->bytes, bytes_of(L"\"" + wide + L"\" --startup"));
  EXPECT_EQ(*run(StartupAction::Read), status(false, false, true)) << "the running program's path differs";
  EXPECT_EQ(*run_with(path, StartupAction::Disable), status(false, false, false));
}

TEST_F(RunKey, RegistryAndPathErrorsCarryTheSystemsText) {
  const std::string denied = system_text(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(denied.empty());
  // Everyone may read the key and change its access list; nobody may change values.
  const wchar_t* read_only = L"D:P(A;;KRWD;;;WD)";
  raw_set(L"QuorvaneV2", expected);
  {
    KeyAccess access(read_only);
    auto off = run(StartupAction::Disable);
    ASSERT_FALSE(off.ok());
    EXPECT_EQ(off.error(), denied);
  }
  EXPECT_TRUE(raw_get(L"QuorvaneV2")) << "the value is still there";
  raw_delete(L"QuorvaneV2");
  {
    KeyAccess access(read_only);
    auto on = run(StartupAction::Enable);
    ASSERT_FALSE(on.ok());
    EXPECT_EQ(on.error(), denied);
  }
  EXPECT_FALSE(raw_get(L"QuorvaneV2"));

  raw_set(L"QuorvaneV2", expected);
  raw_set(L"Quorvane", L"\"C:\\Quorvane\\Quorvane.exe\"");
  {
    // Not even readable: the status reads as nothing configured.
    KeyAccess access(L"D:P(A;;RCWD;;;WD)");
    EXPECT_EQ(*run(StartupAction::Read), status(false, false, false));
  }
  EXPECT_EQ(*run(StartupAction::Read), status(true, true, false));
  EXPECT_EQ(run_with(fw::error("could not find the program's own file"), StartupAction::Read).error(),
            "could not find the program's own file");
}

}  // namespace
