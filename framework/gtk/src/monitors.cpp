// The monitors as GDK reports them, kept in physical pixels for workers to read.
#include "app.hpp"

namespace plinkard::fw::gtk::detail {

// Reads the monitors from GDK, converts them from logical to physical pixels and stores them under
// a lock together with the index of the primary one. Main-thread queries refresh the list first,
// while other threads get what was last stored. A change of work area triggers a refresh by
// itself.
void GtkApp::refresh_monitors() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  std::vector<Monitor> list;
  std::size_t primary = 0;
  GdkMonitor* prim = gdk_display_get_primary_monitor(display);
  int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    if (!m) continue;
    // GDK's rectangles are in logical pixels: a monitor of 1920x1080 at scale 2 is stored as
    // 3840x2160.
    int s = gdk_monitor_get_scale_factor(m);
    GdkRectangle geo, work;
    gdk_monitor_get_geometry(m, &geo);
    gdk_monitor_get_workarea(m, &work);
    // The connector ("HDMI-1") tells two monitors of the same model apart;
    // GTK 3 offers it only through the screen.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gchar* connector = gdk_screen_get_monitor_plug_name(gdk_display_get_default_screen(display), i);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const char* model = gdk_monitor_get_model(m);
    Monitor out;
    if (connector && *connector) out.name = connector;
    else out.name = model && *model ? model : "Monitor-" + std::to_string(i + 1);
    g_free(connector);
    out.position = {geo.x * s, geo.y * s};
    out.size = {std::uint32_t(geo.width * s), std::uint32_t(geo.height * s)};
    out.work_area = {{work.x * s, work.y * s}, {std::uint32_t(work.width * s), std::uint32_t(work.height * s)}};
    out.scale_factor = s;
    // The index this monitor is about to get in the list, which is lower than i once a null
    // monitor has been skipped. Without a primary monitor it stays 0.
    if (m == prim) primary = list.size();
    list.push_back(out);
    // Work areas change when panels come and go; workers read this list.
    if (!g_object_get_data(G_OBJECT(m), "plinkard-watched")) {
      // The mark keeps later refreshes from connecting a second handler to the same monitor.
      g_object_set_data(G_OBJECT(m), "plinkard-watched", this);
      g_signal_connect(m, "notify::workarea", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         static_cast<GtkApp*>(self)->refresh_monitors();
                       }),
                       this);
    }
  }
  // Taken only for the swap, so readers never wait for the GDK calls and always see a list and
  // index that match.
  std::lock_guard<std::mutex> g(monitors_mutex_);
  monitors_ = std::move(list);
  primary_ = primary;
}

Result<std::vector<Monitor>> GtkApp::available_monitors() const {
  if (is_main_thread()) const_cast<GtkApp*>(this)->refresh_monitors();
  return monitors();
}

Result<std::optional<Monitor>> GtkApp::primary_monitor() const {
  if (is_main_thread()) const_cast<GtkApp*>(this)->refresh_monitors();
  std::lock_guard<std::mutex> g(monitors_mutex_);
  // No monitors is an empty optional, not an error; it also keeps size() - 1 below from wrapping
  // around.
  if (monitors_.empty()) return std::optional<Monitor>{};
  return std::optional<Monitor>(monitors_[std::min(primary_, monitors_.size() - 1)]);
}

// Matches the window's outer rectangle from its snapshot against the stored monitors, without
// refreshing them first.
Result<std::optional<Monitor>> GtkWin::current_monitor() const {
  if (destroyed_.load()) return error(kGone);
  Cache c = snapshot();
  return monitor_for(app_.monitors(), PhysicalRect{c.outer_pos, c.outer});
}

}  // namespace plinkard::fw::gtk::detail
