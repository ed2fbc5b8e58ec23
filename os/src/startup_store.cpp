#include "plinkard/os/startup_store.hpp"

#include <cstdlib>
#include <sstream>

#include "plinkard/framework/user_dirs.hpp"
#include "plinkard/os/os.hpp"

namespace plinkard::os {

// Desktop-entry string escapes, so that a stored command reads back as written.
std::string escape_desktop_value(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape_desktop_value(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char n = s[++i];
    switch (n) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\', out += n;
    }
  }
  return out;
}

namespace {

class AutostartFolder final : public StartupStore {
 public:
  explicit AutostartFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::optional<std::string> read(const std::string& name) const override {
    auto text = read_file_limited(file(name), std::size_t{64} * 1024);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    bool in_entry = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        in_entry = line == "[Desktop Entry]";
        continue;
      }
      if (in_entry && line.rfind("Exec=", 0) == 0) return unescape_desktop_value(line.substr(5));
    }
    return std::nullopt;
  }

  fw::Status write(const std::string& name, const std::string& command) override {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return fw::error("Could not create " + folder_.string() + ": " + ec.message());
    std::string entry =
        "[Desktop Entry]\nType=Application\nName=Plinkard\nComment=Start Plinkard when you sign in\nExec=" +
        escape_desktop_value(command) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return replace_file(file(name), entry, name + ".desktop.tmp");
  }

  fw::Status remove(const std::string& name) override {
    std::error_code ec;
    std::filesystem::remove(file(name), ec);
    if (ec) return fw::error("Could not remove " + file(name).string() + ": " + ec.message());
    return {};
  }

  std::string startup_command(const std::filesystem::path& executable) const override {
    // Inside double quotes the launcher gives these four characters a meaning,
    // and anywhere in the line a percent sign starts a field code.
    std::string quoted;
    for (char c : executable.string()) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      if (c == '%') quoted += '%';
      quoted += c;
    }
    return "\"" + quoted + "\" --startup";
  }

 private:
  std::filesystem::path file(const std::string& name) const { return folder_ / (name + ".desktop"); }
  std::filesystem::path folder_;
};

}  // namespace

std::unique_ptr<StartupStore> autostart_folder_store(std::filesystem::path folder) {
  return std::make_unique<AutostartFolder>(std::move(folder));
}

// On Windows the user's store is the Run key (startup_store_win32.cpp).
#ifndef _WIN32
namespace {

// Without a folder of the user's own there is nothing to read, and writing is refused.
class NoStore final : public StartupStore {
 public:
  explicit NoStore(std::string why) : why_(std::move(why)) {}
  std::optional<std::string> read(const std::string&) const override { return std::nullopt; }
  fw::Status write(const std::string&, const std::string&) override { return fw::error(why_); }
  fw::Status remove(const std::string&) override { return fw::error(why_); }
  std::string startup_command(const std::filesystem::path& executable) const override {
    return AutostartFolder({}).startup_command(executable);
  }

 private:
  std::string why_;
};

}  // namespace

std::unique_ptr<StartupStore> user_startup_store() {
  auto base = fw::user_config_dir();
  if (!base) return std::make_unique<NoStore>(base.error());
  return autostart_folder_store(*base / "autostart");
}
#endif

}  // namespace plinkard::os
