/*
 * Holds a tray menu's items behind a mutex and declares the tray icon that goes with them. The
 * menu's changing calls each wrap their work in a small function and hand it to one shared edit
 * step, so they differ only in what they do to the list. Reading gives a copy taken under the
 * lock.
 */
#pragma once
// The tray icon and the menus it pops up.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::gtk::detail {

class GtkApp;

class GtkMenuImpl final : public Menu, public std::enable_shared_from_this<GtkMenuImpl> {
 public:
  GtkMenuImpl(GtkApp& app, std::vector<MenuItem> items) : app_(app), items_(std::move(items)) {}
  ~GtkMenuImpl() override;
  std::vector<MenuItem> items() const override {
    std::lock_guard<std::mutex> g(mutex_);
    return items_;
  }
  Status append(const MenuItem& item) override { return insert(item, SIZE_MAX); }
  Status insert(const MenuItem& item, std::size_t position) override {
    return edit([&](std::vector<MenuItem>& items) {
      // SIZE_MAX from append lands here too: with 3 items it becomes 3, the end of the list. An
      // unclamped position would put the iterator past the end.
      position = std::min(position, items.size());
      items.insert(items.begin() + long(position), item);
    });
  }
  Status remove(const std::string& id) override {
    // Takes out every item with this id; an unknown id leaves the list as it was.
    return edit(
        [&](std::vector<MenuItem>& items) { std::erase_if(items, [&](const MenuItem& i) { return i.id == id; }); });
  }
  Status set_enabled(const std::string& id, bool enabled) override {
    return edit([&](std::vector<MenuItem>& items) {
      for (auto& i : items)
        if (i.id == id) i.enabled = enabled;
    });
  }
  GtkWidget* widget();  // main thread: the menu as it stands now

 private:
  Status edit(const std::function<void(std::vector<MenuItem>&)>& f);
  GtkApp& app_;
  // Mutable because items() is const and still has to lock.
  mutable std::mutex mutex_;
  std::vector<MenuItem> items_;
  GtkWidget* widget_ = nullptr;
  bool stale_ = true;
};

class GtkTrayImpl final : public Tray {
 public:
  GtkTrayImpl(GtkApp& app, TrayOptions options) : app_(app), options_(std::move(options)) {}
  ~GtkTrayImpl() override;
  Status build();
  Status set_tooltip(const std::string& text) override;
  Status set_menu(MenuPtr menu) override;
  Status set_visible(bool visible) override;
  const TrayOptions& options() const { return options_; }

 private:
  static gboolean on_button(GtkStatusIcon*, GdkEventButton*, gpointer self);
  GtkApp& app_;
  TrayOptions options_;
  GtkStatusIcon* icon_ = nullptr;
};

}  // namespace plinkard::fw::gtk::detail
