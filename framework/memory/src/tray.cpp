// The fake menus and tray: every change logged, failures as the test set them.
#include <algorithm>

#include "app.hpp"

namespace plinkard::fw::memory {

// A list of items under its own mutex, so the test can read it while another thread changes it.
class MemoryMenu final : public Menu {
 public:
  MemoryMenu(MemoryPlatform& p, std::vector<MenuItem> items) : platform_(p), items_(std::move(items)) {}
  std::vector<MenuItem> items() const override {
    std::lock_guard<std::mutex> g(mutex_);
    return items_;
  }
  // SIZE_MAX stands for the end: insert logs it as -1 and then clamps it to the list's length.
  Status append(const MenuItem& item) override { return insert(item, SIZE_MAX); }
  Status insert(const MenuItem& item, std::size_t position) override {
    platform_.log("menu", "insert", Json{{"id", item.id}, {"position", position == SIZE_MAX ? -1 : long(position)}});
    if (auto f = platform_.failure("menu", "insert")) return error(*f);
    std::lock_guard<std::mutex> g(mutex_);
    // Positions past the end append: 9 in a list of three becomes 3.
    position = std::min(position, items_.size());
    items_.insert(items_.begin() + long(position), item);
    return {};
  }
  Status remove(const std::string& id) override {
    platform_.log("menu", "remove", id);
    if (auto f = platform_.failure("menu", "remove")) return error(*f);
    std::lock_guard<std::mutex> g(mutex_);
    // Removes all items with this id; an unknown id still counts as success.
    std::erase_if(items_, [&](const MenuItem& i) { return i.id == id; });
    return {};
  }
  // Changes all items with this id and also succeeds when none matches.
  Status set_enabled(const std::string& id, bool enabled) override {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& i : items_)
      if (i.id == id) i.enabled = enabled;
    return {};
  }

 private:
  MemoryPlatform& platform_;
  mutable std::mutex mutex_;
  std::vector<MenuItem> items_;
};

// Holds no tray state of its own. The menu lives in the app's tray options, so handles from the
// same app act on one tray.
class MemoryTray final : public Tray {
 public:
  explicit MemoryTray(MemoryApp& app) : app_(app) {}
  // Only the log records the new text; the tooltip in the stored options keeps its first value.
  Status set_tooltip(const std::string& text) override {
    app_.platform_.log("tray", "set_tooltip", text);
    return {};
  }
  Status set_menu(MenuPtr menu) override {
    app_.platform_.log("tray", "set_menu");
    // Replaces the menu in the stored options, where tray_menu and later test reads find it.
    app_.set_tray_menu(std::move(menu));
    return {};
  }
  Status set_visible(bool visible) override {
    app_.platform_.log("tray", "set_visible", visible);
    return {};
  }

 private:
  MemoryApp& app_;
};

Result<MenuPtr> MemoryApp::create_menu(const std::vector<MenuItem>& items) {
  Json ids = Json::array();
  for (auto& i : items) ids.push_back(i.id);
  platform_.log("app", "create_menu", ids);
  // Checked after logging, so a refused creation is still visible in the calls.
  if (auto f = platform_.failure("app", "create_menu")) return error(*f);
  return MenuPtr(std::make_shared<MemoryMenu>(platform_, items));
}

Result<TrayPtr> MemoryApp::create_tray(TrayOptions options) {
  platform_.log("app", "create_tray",
                Json{{"tooltip", options.tooltip}, {"menuOnLeftClick", options.menu_on_left_click}});
  if (auto f = platform_.failure("app", "create_tray")) return error(*f);
  // Overwrites the previous tray's options, handlers included, since the app has room for one
  // tray.
  set_tray(std::move(options));
  return TrayPtr(std::make_shared<MemoryTray>(*this));
}

}  // namespace plinkard::fw::memory
