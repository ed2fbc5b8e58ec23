// Windows: built on the main thread, changed through it, their state mirrored for workers.
#include "app.hpp"

namespace plinkard::fw::gtk::detail {

// Builds on the main thread in a fixed order: window properties, the view, the signals, realizing,
// the first geometry, the page load, and showing last. The handlers are connected before
// realizing, so on_realize already runs for this window. It has no failing path of its own.
Status GtkWin::build() {
  const WindowOptions& o = options_;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, o.title.c_str());
  gtk_window_set_decorated(win, o.decorations);
  gtk_window_set_resizable(win, o.resizable);
  gtk_window_set_deletable(win, o.closable);
  gtk_window_set_keep_above(win, o.always_on_top);
  // Above and below exclude each other; when both are asked for, above wins.
  gtk_window_set_keep_below(win, o.always_on_bottom && !o.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, o.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, o.skip_taskbar);
  gtk_window_set_accept_focus(win, o.focusable);
  gtk_window_set_focus_on_map(win, o.focus && o.focusable);
  if (o.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  // Sizes here are logical. They are rounded and kept at 1 or more: a width of 0.3 rounds to 0 and
  // becomes 1.
  if (o.size)
    gtk_window_set_default_size(win, std::max(1, int(std::lround(o.size->width))),
                                std::max(1, int(std::lround(o.size->height))));
  if (o.position) gtk_window_move(win, int(std::lround(o.position->x)), int(std::lround(o.position->y)));
  // The minimum gets its own field because set_min_size changes it later; the maximum is read from
  // the options each time.
  min_size_ = o.min_size;
  apply_min_max();
  if (auto* icon = app_.config().context.default_icon_png ? &*app_.config().context.default_icon_png : nullptr) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, icon->data(), icon->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      // The pixbuf belongs to the loader. The window takes its own reference, so the loader can be
      // released below.
      if (GdkPixbuf* pix = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(win, pix);
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  // The visual has to be chosen before the window is realized, as the native window is created
  // with it. A screen without an RGBA visual leaves the default one in place. App-paintable keeps
  // GTK from drawing the theme's background.
  if (o.transparent) {
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_));
    if (rgba) gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }

  build_view();

  // The handlers get a bare pointer that keeps nothing alive; on_destroyed disconnects them by
  // that same pointer.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWin::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkWin::on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkWin::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkWin::on_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkWin::on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkWin::on_focus_out), this);
  g_signal_connect(window_, "show", G_CALLBACK(&GtkWin::on_show), this);
  g_signal_connect(window_, "hide", G_CALLBACK(&GtkWin::on_hide), this);
  g_signal_connect(window_, "realize", G_CALLBACK(&GtkWin::on_realize), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&GtkWin::on_scale), this);

  {
    std::lock_guard<std::mutex> g(mutex_);
    cache_.title = o.title;
    cache_.decorated = o.decorations;
    cache_.resizable = o.resizable;
    cache_.above = o.always_on_top;
  }
  // Only the view is shown here; the window stays hidden until the end. Realizing creates the
  // native window, which refresh_geometry needs for positions and frame, and runs on_realize.
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_realize(window_);
  if (o.maximized) gtk_window_maximize(win);
  if (o.fullscreen) gtk_window_fullscreen(win);
  {
    std::lock_guard<std::mutex> g(mutex_);
    cache_.maximized = o.maximized;
    cache_.fullscreen = o.fullscreen;
  }
  // The first measurement only fills the cache: a window still being built has not moved or
  // resized for anyone.
  refresh_geometry(false);

  // Leading slashes go, so that exactly one stands after the origin: "//a/b.html" becomes
  // "a/b.html". An empty url loads the origin's root.
  std::string path = o.url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  std::string url = std::string(kOrigin) + "/" + path;
  {
    // The address is recorded before loading starts, so readers of the cache do not find it empty
    // meanwhile. If on_uri then reports the same text, set_url_locked keeps the existing address
    // stamp.
    std::lock_guard<std::mutex> g(mutex_);
    set_url_locked(url);
  }
  webkit_web_view_load_uri(view_, url.c_str());
  if (o.visible) gtk_widget_show(window_);
  return {};
}

// Runs f on the main thread and hands back its status. The window is checked twice because it may
// be destroyed between the call and its turn there; the shared pointer keeps the object itself
// alive until then. The result has two layers: the outer error means f could not be run, the inner
// one is f's own answer. The mutex is not held while f runs, so f takes it itself.
Status GtkWin::change(std::function<Status(GtkWin&)> f) {
  if (destroyed_.load()) return error(kGone);
  auto self = shared_from_this();
  auto r = app_.run_on_main([self, f = std::move(f)]() -> Status {
    if (self->destroyed_.load()) return error(kGone);
    return f(*self);
  });
  if (!r) return error(r.error());
  return *r;
}

// Measures the window on the main thread, stores the result in physical pixels and, if asked,
// raises events for what changed. GTK reports logical units: 800 x 600 at scale 2 is stored as
// 1600 x 1200.
void GtkWin::refresh_geometry(bool raise_events) {
  if (destroyed_.load() || !window_) return;
  int scale = gtk_widget_get_scale_factor(window_);
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  PhysicalSize inner{std::uint32_t(std::max(0, w * scale)), std::uint32_t(std::max(0, h * scale))};
  PhysicalSize outer = inner;
  PhysicalPosition ip, op;
  // Without a native window the positions stay at their defaults and the outer size equals the
  // inner one.
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    ip = {x * scale, y * scale};
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    op = {frame.x * scale, frame.y * scale};
    outer = {std::uint32_t(std::max(0, frame.width * scale)), std::uint32_t(std::max(0, frame.height * scale))};
    // A frame smaller than its content in either direction cannot be right, so the inner size
    // stands in for it.
    if (outer.width < inner.width || outer.height < inner.height) outer = inner;
  }
  bool moved, resized, rescaled;
  {
    // Compared with the old values before they are overwritten. The lock ends with this block, so
    // that event handlers below can read the window's state without a deadlock.
    std::lock_guard<std::mutex> g(mutex_);
    moved = cache_.outer_pos != op;
    resized = cache_.inner != inner;
    rescaled = cache_.scale != scale;
    cache_.scale = scale;
    cache_.inner = inner;
    cache_.outer = outer;
    cache_.inner_pos = ip;
    cache_.outer_pos = op;
  }
  if (!raise_events) return;
  // The scale goes out first. One change can raise several events: at an unchanged logical width
  // of 800, going from scale 1 to 2 turns the inner width from 800 into 1600, so Resized follows
  // as well.
  if (rescaled) {
    WindowEvent ev{WindowEventKind::ScaleFactorChanged};
    ev.scale_factor = scale;
    ev.size = inner;
    app_.window_event(*this, ev);
  }
  if (moved) {
    WindowEvent ev{WindowEventKind::Moved};
    ev.position = op;
    app_.window_event(*this, ev);
  }
  if (resized) {
    WindowEvent ev{WindowEventKind::Resized};
    ev.size = inner;
    app_.window_event(*this, ev);
  }
}

// Hands GTK both limits together, since each call replaces the hints set before. Only limits whose
// bit is in the mask count; with neither set, a null geometry and an empty mask clear earlier
// hints.
void GtkWin::apply_min_max() {
  GdkGeometry geo{};
  int mask = 0;
  if (min_size_) {
    geo.min_width = std::max(1, int(std::lround(min_size_->width)));
    geo.min_height = std::max(1, int(std::lround(min_size_->height)));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (options_.max_size) {
    geo.max_width = std::max(1, int(std::lround(options_.max_size->width)));
    geo.max_height = std::max(1, int(std::lround(options_.max_size->height)));
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, mask ? &geo : nullptr, GdkWindowHints(mask));
}

// Sets two shapes on the native window: the one that is drawn and the one that takes the pointer.
// Before realizing there is nothing to shape, so it returns; on_realize calls it again, and
// region_ and ignore_cursor_ hold the wishes until then.
void GtkWin::apply_shapes() {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk) return;
  int scale = gtk_widget_get_scale_factor(window_);
  if (region_.empty()) {
    // A null region removes the shape, giving the whole rectangle back.
    gdk_window_shape_combine_region(gdk, nullptr, 0, 0);
  } else {
    // The polygon is kept in physical pixels while GDK takes logical ones, so a copy is divided
    // and region_ stays untouched. The division is in whole numbers: 101 at scale 2 becomes 50.
    std::vector<PhysicalPosition> logical = region_;
    for (auto& p : logical) p = {p.x / std::max(1, scale), p.y / std::max(1, scale)};
    cairo_region_t* region = cairo_region_create();
    for (const auto& r : polygon_rects(logical)) {
      cairo_rectangle_int_t rect{r.position.x, r.position.y, int(r.size.width), int(r.size.height)};
      cairo_region_union_rectangle(region, &rect);
    }
    gdk_window_shape_combine_region(gdk, region, 0, 0);
    cairo_region_destroy(region);
  }
  // An empty region and a null one are opposites here: the empty one takes the pointer nowhere, so
  // clicks go to what lies beneath, while null restores the default input area.
  if (ignore_cursor_) {
    cairo_region_t* none = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, none, 0, 0);
    cairo_region_destroy(none);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

Status GtkWin::show() {
  return change([](GtkWin& w) -> Status {
    // GTK runs on_show from within this call, and on_show takes the mutex. It is not recursive, so
    // locking must come after the GTK call; the other setters keep the same order.
    gtk_widget_show(w.window_);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.visible = true;
    return {};
  });
}

Status GtkWin::hide() {
  return change([](GtkWin& w) -> Status {
    gtk_widget_hide(w.window_);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.visible = false;
    // A hidden window cannot have the focus. With the flag already cleared, a focus-out signal
    // that comes later raises no event.
    w.cache_.focused = false;
    return {};
  });
}

Status GtkWin::set_focus() {
  return change([](GtkWin& w) -> Status {
    // Presenting also shows a hidden window, hence the visible flag. The focus is only requested,
    // so the focused flag waits for on_focus_in.
    gtk_window_present(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.visible = true;
    return {};
  });
}

// Without a window manager nothing answers these requests, so the cache takes
// the asked-for state at once; a manager's state events then confirm it.
Status GtkWin::minimize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_iconify(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    // This flag does more than inform: look_for_page drops deliveries to a minimized window, as it
    // does for a hidden one.
    w.cache_.minimized = true;
    w.cache_.focused = false;
    return {};
  });
}

Status GtkWin::unminimize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_deiconify(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.minimized = false;
    return {};
  });
}

Status GtkWin::maximize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_maximize(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.maximized = true;
    return {};
  });
}

Status GtkWin::unmaximize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_unmaximize(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.maximized = false;
    return {};
  });
}

// The one path for closing politely, shared by close() and the window manager's delete request.
// The handler may prevent the close or destroy the window itself, so both are checked afterwards.
// The shared pointer keeps the object alive even if the last other owner lets go meanwhile.
void GtkWin::close_request() {
  if (destroyed_.load()) return;
  auto self = shared_from_this();
  WindowEvent ev{WindowEventKind::CloseRequested};
  app_.window_event(*this, ev);
  if (!ev.close_prevented && !destroyed_.load()) gtk_widget_destroy(window_);
}

Status GtkWin::close() {
  return change([](GtkWin& w) -> Status {
    w.close_request();
    return {};
  });
}

// Unlike close(), this raises no CloseRequested, so no handler can prevent it. GTK's destroy
// signal then leads to on_destroyed.
Status GtkWin::destroy() {
  return change([](GtkWin& w) -> Status {
    gtk_widget_destroy(w.window_);
    return {};
  });
}

// Takes either kind of size and resizes in whole logical units. The cache is computed from the
// rounded result, not the request: 1001 physical pixels at scale 2 are 500.5, rounded to 501 and
// stored as 1002.
Status GtkWin::set_size(const Size& size) {
  return change([size](GtkWin& w) -> Status {
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    double lw, lh;
    if (auto* p = std::get_if<PhysicalSize>(&size)) lw = double(p->width) / scale, lh = double(p->height) / scale;
    else lw = std::get<LogicalSize>(size).width, lh = std::get<LogicalSize>(size).height;
    int iw = std::max(1, int(std::lround(lw))), ih = std::max(1, int(std::lround(lh)));
    // The minimum is applied here as well, so the cached size does not fall below what the
    // geometry hints allow.
    if (w.min_size_)
      iw = std::max(iw, int(std::lround(w.min_size_->width))), ih = std::max(ih, int(std::lround(w.min_size_->height)));
    gtk_window_resize(GTK_WINDOW(w.window_), iw, ih);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.inner = {std::uint32_t(iw * scale), std::uint32_t(ih * scale)};
    // The frame is not known yet; the next refresh_geometry measures the real outer size.
    w.cache_.outer = w.cache_.inner;
    return {};
  });
}

// A physical minimum is converted with the scale of this moment and kept as a logical one. No
// value removes the limit, and apply_min_max then rebuilds the hints.
Status GtkWin::set_min_size(const std::optional<Size>& size) {
  return change([size](GtkWin& w) -> Status {
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    if (!size) w.min_size_.reset();
    else if (auto* p = std::get_if<PhysicalSize>(&*size))
      w.min_size_ = LogicalSize{double(p->width) / scale, double(p->height) / scale};
    else w.min_size_ = std::get<LogicalSize>(*size);
    w.apply_min_max();
    return {};
  });
}

// Physical positions are divided by the scale, logical ones used as they are: 300 physical at
// scale 2 moves to 150 and is cached as 300 again. Inner and outer positions get the same value
// until refresh_geometry measures them apart.
Status GtkWin::set_position(const Position& position) {
  return change([position](GtkWin& w) -> Status {
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    double lx, ly;
    if (auto* p = std::get_if<PhysicalPosition>(&position)) lx = double(p->x) / scale, ly = double(p->y) / scale;
    else lx = std::get<LogicalPosition>(position).x, ly = std::get<LogicalPosition>(position).y;
    gtk_window_move(GTK_WINDOW(w.window_), round_i32(lx), round_i32(ly));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.outer_pos = w.cache_.inner_pos = {round_i32(lx) * scale, round_i32(ly) * scale};
    return {};
  });
}

Status GtkWin::center() {
  return change([](GtkWin& w) -> Status {
    GdkDisplay* display = gtk_widget_get_display(w.window_);
    GdkWindow* native = gtk_widget_get_window(w.window_);
    // The monitor is looked for in order: the one the window is on, the primary one, then the
    // first in the list. An unrealized window has no native window and starts at the second step.
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) {
      // Nothing to measure against: the window system places it when shown.
      gtk_window_set_position(GTK_WINDOW(w.window_), GTK_WIN_POS_CENTER);
      return {};
    }
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(w.window_), &width, &height);
    // The work area's own offset counts: at y 30 and 1050 high, a 600 high window goes to 30 + 225
    // = 255. A window larger than the area gets a negative offset and sticks out evenly on both
    // sides.
    int x = work.x + (work.width - width) / 2, y = work.y + (work.height - height) / 2;
    gtk_window_move(GTK_WINDOW(w.window_), x, y);
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.outer_pos = w.cache_.inner_pos = {x * scale, y * scale};
    return {};
  });
}

Status GtkWin::set_fullscreen(bool on) {
  return change([on](GtkWin& w) -> Status {
    if (on) gtk_window_fullscreen(GTK_WINDOW(w.window_));
    else gtk_window_unfullscreen(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.fullscreen = on;
    return {};
  });
}

Status GtkWin::set_always_on_top(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_keep_above(GTK_WINDOW(w.window_), on);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.above = on;
    return {};
  });
}

Status GtkWin::set_skip_taskbar(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w.window_), on);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(w.window_), on);
    return {};
  });
}

Status GtkWin::set_focusable(bool on) {
  // Both hints change together, so a window that may not take the focus does not ask for it when
  // it appears either.
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_accept_focus(GTK_WINDOW(w.window_), on);
    gtk_window_set_focus_on_map(GTK_WINDOW(w.window_), on);
    return {};
  });
}

Status GtkWin::set_resizable(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_resizable(GTK_WINDOW(w.window_), on);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.resizable = on;
    return {};
  });
}

// X11 draws no shadow of its own around an undecorated window.
Status GtkWin::set_shadow(bool) {
  // Nothing to do, but going through change() still reports an error for a destroyed window.
  return change([](GtkWin&) -> Status { return {}; });
}

Status GtkWin::set_ignore_cursor_events(bool on) {
  return change([on](GtkWin& w) -> Status {
    // The wish is stored first because apply_shapes reads it, and because an unrealized window
    // gets its shapes only later.
    w.ignore_cursor_ = on;
    w.apply_shapes();
    return {};
  });
}

Status GtkWin::set_region(const std::vector<PhysicalPosition>& polygon) {
  return change([polygon](GtkWin& w) -> Status {
    // An empty polygon removes the shape again. apply_shapes also redoes the input shape, so
    // ignoring the pointer survives a new region.
    w.region_ = polygon;
    w.apply_shapes();
    return {};
  });
}

// An undecorated GTK window has no native frame to suppress.
Status GtkWin::suppress_native_border() {
  return change([](GtkWin&) -> Status { return {}; });
}

// GTK windows on X11 have no animated transitions of their own.
Status GtkWin::set_transitions_enabled(bool) {
  return change([](GtkWin&) -> Status { return {}; });
}

Status GtkWin::start_dragging() {
  return change([](GtkWin& w) -> Status {
    // The window manager takes over the drag from the pointer's position on the screen, as if
    // button 1 were held there. Without a pointer device the position stays 0, 0.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w.window_));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(w.window_), 1, x, y, gtk_get_current_event_time());
    return {};
  });
}

void GtkWin::on_destroyed() {
  // The exchange lets the teardown run once, and from here on change() and the page calls refuse
  // work. The shared pointer below keeps this object alive until window_gone has returned.
  if (destroyed_.exchange(true)) return;
  auto self = shared_from_this();
  // GTK may still signal while it takes the widgets apart; this object may be gone by then.
  g_signal_handlers_disconnect_by_data(window_, this);
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    // Gives back the reference that build_view got when it created the manager, after the handlers
    // are off.
    g_object_unref(content_);
    content_ = nullptr;
  }
  {
    std::lock_guard<std::mutex> g(mutex_);
    cache_.visible = false;
    cache_.focused = false;
    cache_.page_ready = false;
    cache_.pulls = false;
    listeners_.clear();
    slot_.reset();  // a frame being written holds this lock: it is done with the memory first
  }
  // Called with the mutex released, so the app can still read this window's cache.
  app_.window_gone(self);
}

gboolean GtkWin::on_delete(GtkWidget*, GdkEvent*, gpointer p) {
  static_cast<GtkWin*>(p)->close_request();
  return TRUE;  // we destroy it ourselves unless the handler kept it
}

void GtkWin::on_destroy(GtkWidget*, gpointer p) { static_cast<GtkWin*>(p)->on_destroyed(); }

gboolean GtkWin::on_configure(GtkWidget*, GdkEventConfigure*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  // The size GTK reports is updated after this signal; read it once it settled.
  std::weak_ptr<GtkWin> weak = self->shared_from_this();
  (void)self->app_.post_to_main([weak] {
    // The queued task holds only a weak pointer: a window gone by then is skipped and not kept
    // alive for a measurement.
    if (auto w = weak.lock()) w->refresh_geometry(true);
  });
  return FALSE;
}

gboolean GtkWin::on_state(GtkWidget*, GdkEventWindowState* e, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  std::lock_guard<std::mutex> g(self->mutex_);
  // Only bits named in changed_mask are copied. The others may hold a state a setter has just
  // asked for, which an unrelated event must not overwrite with the old one.
  auto has = [e](GdkWindowState s) { return (e->new_window_state & s) != 0; };
  if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) self->cache_.minimized = has(GDK_WINDOW_STATE_ICONIFIED);
  if (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) self->cache_.maximized = has(GDK_WINDOW_STATE_MAXIMIZED);
  if (e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) self->cache_.fullscreen = has(GDK_WINDOW_STATE_FULLSCREEN);
  if (e->changed_mask & GDK_WINDOW_STATE_ABOVE) self->cache_.above = has(GDK_WINDOW_STATE_ABOVE);
  return FALSE;
}

gboolean GtkWin::on_focus_in(GtkWidget*, GdkEvent*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  {
    std::lock_guard<std::mutex> g(self->mutex_);
    // Raises an event only when the cached focus really changes, so a repeated signal is not
    // reported twice. The lock is released before the handler is called, as the handler may read
    // this window.
    if (self->cache_.focused) return FALSE;
    self->cache_.focused = true;
  }
  WindowEvent ev{WindowEventKind::Focused};
  ev.focused = true;
  self->app_.window_event(*self, ev);
  return FALSE;
}

gboolean GtkWin::on_focus_out(GtkWidget*, GdkEvent*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  {
    std::lock_guard<std::mutex> g(self->mutex_);
    if (!self->cache_.focused) return FALSE;
    self->cache_.focused = false;
  }
  WindowEvent ev{WindowEventKind::Focused};
  ev.focused = false;
  self->app_.window_event(*self, ev);
  return FALSE;
}

// Catches showing that does not pass through show(), such as the last step of build().
void GtkWin::on_show(GtkWidget*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  std::lock_guard<std::mutex> g(self->mutex_);
  self->cache_.visible = true;
}

void GtkWin::on_hide(GtkWidget*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  std::lock_guard<std::mutex> g(self->mutex_);
  self->cache_.visible = false;
  self->cache_.focused = false;
}

// A newly created native window has no shapes yet, so a region or pointer setting made earlier is
// applied now.
void GtkWin::on_realize(GtkWidget*, gpointer p) { static_cast<GtkWin*>(p)->apply_shapes(); }

void GtkWin::on_scale(GObject*, GParamSpec*, gpointer p) { static_cast<GtkWin*>(p)->refresh_geometry(true); }

}  // namespace plinkard::fw::gtk::detail
