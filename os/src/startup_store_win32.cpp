// The current user's Run key: one REG_SZ value per entry, the command as written.
#ifdef _WIN32

#include <windows.h>

#include "plinkard/os/startup_store.hpp"

namespace plinkard::os {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Strict conversions: text that does not convert is not the text we wrote.
std::optional<std::wstring> widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), int(s.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), int(s.size()), out.data(), n);
  return out;
}

std::optional<std::string> narrow(const std::wstring& s) {
  if (s.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The system's own sentence for `code`, without its line break.
std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  auto utf8 = narrow(text);
  if (!utf8 || utf8->empty()) return "Windows error " + std::to_string(code);
  return *utf8;
}

fw::Status failure(LSTATUS code) { return fw::error(system_message(DWORD(code))); }

class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  HKEY* out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

class RunKey final : public StartupStore {
 public:
  std::optional<std::string> read(const std::string& name) const override {
    auto wname = widen(name);
    if (!wname) return std::nullopt;
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS) return std::nullopt;
    std::wstring data;
    DWORD type = 0;
    // The value may grow between the size query and the read.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD bytes = 0;
      LSTATUS rc = RegQueryValueExW(key.get(), wname->c_str(), nullptr, &type, nullptr, &bytes);
      if (rc != ERROR_SUCCESS) return std::nullopt;
      if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
      data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
      DWORD got = DWORD(data.size() * sizeof(wchar_t));
      rc = RegQueryValueExW(key.get(), wname->c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
      data.resize(got / sizeof(wchar_t));
      // Stored data need not end in a terminator; the text ends at the first one.
      if (auto end = data.find(L'\0'); end != std::wstring::npos) data.resize(end);
      return narrow(data);
    }
    return std::nullopt;
  }

  fw::Status write(const std::string& name, const std::string& command) override {
    auto wname = widen(name);
    auto wcommand = widen(command);
    if (!wname || !wcommand) return failure(ERROR_NO_UNICODE_TRANSLATION);
    if (wcommand->find(L'\0') != std::wstring::npos) return failure(ERROR_INVALID_DATA);
    Key key;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                 nullptr, key.out(), nullptr);
    if (rc != ERROR_SUCCESS) return failure(rc);
    DWORD bytes = DWORD((wcommand->size() + 1) * sizeof(wchar_t));
    rc = RegSetValueExW(key.get(), wname->c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wcommand->c_str()), bytes);
    if (rc != ERROR_SUCCESS) return failure(rc);
    return {};
  }

  fw::Status remove(const std::string& name) override {
    auto wname = widen(name);
    if (!wname) return failure(ERROR_NO_UNICODE_TRANSLATION);
    Key key;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.out());
    // No key or no value: already what was asked for.
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS) return failure(rc);
    rc = RegDeleteValueW(key.get(), wname->c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return failure(rc);
    return {};
  }

  std::string startup_command(const std::filesystem::path& executable) const override {
    // UTF-8 of the wide path; string() would go through the ANSI code page.
    std::u8string u8 = executable.u8string();
    std::string out = "\"";
    out.append(u8.begin(), u8.end());
    out += "\" --startup";
    return out;
  }
};

}  // namespace

std::unique_ptr<StartupStore> user_startup_store() { return std::make_unique<RunKey>(); }

}  // namespace plinkard::os

#endif  // _WIN32
