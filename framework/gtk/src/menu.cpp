// Menus: items edited from any thread, the GTK menu rebuilt on the main thread when stale.
#include "app.hpp"

namespace plinkard::fw::gtk::detail {

// Keeps the menu as a plain item list that edits change under a lock, and builds GTK widgets only
// when widget() is called. An edit just marks the built menu stale, and the next widget() call
// replaces it. A chosen entry's id goes through post_to_main to menu_selected.
GtkMenuImpl::~GtkMenuImpl() {
  if (widget_) g_object_unref(widget_);
}

// The callback runs with the lock held, so it must not call edit() or widget() on the same menu.
Status GtkMenuImpl::edit(const std::function<void(std::vector<MenuItem>&)>& f) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    f(items_);
    stale_ = true;
  }
  return {};
}

GtkWidget* GtkMenuImpl::widget() {
  std::vector<MenuItem> items;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!stale_ && widget_) return widget_;
    // Cleared in the same lock as the copy, so an edit made during the build marks the menu stale
    // again.
    stale_ = false;
    items = items_;
  }
  if (widget_) {
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
  }
  widget_ = gtk_menu_new();
  // Takes over the floating reference; the destructor or the next rebuild gives it back.
  g_object_ref_sink(widget_);
  for (const MenuItem& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(entry, item.enabled);
    g_object_set_data_full(G_OBJECT(entry), "plinkard-id", g_strdup(item.id.c_str()), g_free);
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer app) {
                       const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "plinkard-id"));
                       std::string copy = id ? id : "";
                       auto* a = static_cast<GtkApp*>(app);
                       // After the menu has closed, not inside its signal.
                       (void)a->post_to_main([a, copy] { a->menu_selected(copy); });
                     }),
                     &app_);
    gtk_menu_shell_append(GTK_MENU_SHELL(widget_), entry);
    gtk_widget_show(entry);
  }
  return widget_;
}

}  // namespace plinkard::fw::gtk::detail
