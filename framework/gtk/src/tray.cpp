// The tray icon: clicks in physical pixels, the menu popped up on request.
#include "app.hpp"

namespace plinkard::fw::gtk::detail {

// Creates the tray icon on the main thread and keeps it in the app, so that menu choices can find
// it. A button event becomes a TrayClick for on_click and may then pop up the menu; a chosen entry
// comes back through menu_selected to on_menu. The setters also run on the main thread, where the
// button handler reads the same options.
Result<TrayPtr> GtkApp::create_tray(TrayOptions options) {
  auto r = run_on_main([this, options = std::move(options)]() mutable -> Result<TrayPtr> {
    auto tray = std::make_shared<GtkTrayImpl>(*this, std::move(options));
    if (Status s = tray->build(); !s) return error(s.error());
    tray_ = tray;
    return TrayPtr(tray);
  });
  if (!r) return error(r.error());
  return std::move(r.value());
}

void GtkApp::menu_selected(const std::string& id) {
  // The local copy keeps the tray alive while its handler runs, even if the handler replaces the
  // app's tray.
  auto tray = tray_;
  if (tray && tray->options().on_menu) tray->options().on_menu(*this, id);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

GtkTrayImpl::~GtkTrayImpl() {
  if (icon_) {
    // The handlers carry a raw pointer to this object, so they must go before it does, even if
    // something else still holds the icon.
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
  }
}

Status GtkTrayImpl::build() {
  // The tray's own icon comes first, then the context's default; if neither exists or decodes, a
  // themed icon is used.
  const std::vector<std::uint8_t>* png = options_.icon_png ? &*options_.icon_png : nullptr;
  if (!png && app_.config().context.default_icon_png) png = &*app_.config().context.default_icon_png;
  GdkPixbuf* pixbuf = nullptr;
  if (png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool ok = gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr);
    // The close comes first in the condition so that it runs even after a failed write: a loader
    // must be closed before its last reference is dropped.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    if (ok && gdk_pixbuf_loader_get_pixbuf(loader))
      pixbuf = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
    g_object_unref(loader);
  }
  icon_ = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new_from_icon_name("audio-x-generic");
  if (pixbuf) g_object_unref(pixbuf);
  if (!icon_) return error("Could not create the tray icon.");
  gtk_status_icon_set_title(icon_, app_.config().context.product_name.value_or("Plinkard").c_str());
  if (!options_.tooltip.empty()) gtk_status_icon_set_tooltip_text(icon_, options_.tooltip.c_str());
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(&GtkTrayImpl::on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(&GtkTrayImpl::on_button), this);
  gtk_status_icon_set_visible(icon_, TRUE);
  return {};
}

Status GtkTrayImpl::set_tooltip(const std::string& text) {
  auto r = app_.run_on_main([this, text] { gtk_status_icon_set_tooltip_text(icon_, text.c_str()); });
  if (!r) return error(r.error());
  return {};
}

Status GtkTrayImpl::set_menu(MenuPtr menu) {
  // Assigned on the main thread, so it cannot change while on_button is using it.
  auto r = app_.run_on_main([this, menu] { options_.menu = menu; });
  if (!r) return error(r.error());
  return {};
}

Status GtkTrayImpl::set_visible(bool visible) {
  auto r = app_.run_on_main([this, visible] { gtk_status_icon_set_visible(icon_, visible); });
  if (!r) return error(r.error());
  return {};
}

// Handles both press and release. Returning TRUE stops GTK from handling the event further.
gboolean GtkTrayImpl::on_button(GtkStatusIcon* icon, GdkEventButton* e, gpointer p) {
  auto* self = static_cast<GtkTrayImpl*>(p);
  // GDK sends a double click as an extra event besides the ordinary presses, so dropping it loses
  // no click.
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;  // no double clicks
  TrayClick click;
  click.button = e->button == 3 ? MouseButton::Right : e->button == 2 ? MouseButton::Middle : MouseButton::Left;
  click.state = e->type == GDK_BUTTON_PRESS ? ButtonState::Down : ButtonState::Up;
  // GDK reports logical pixels; monitors and placement are physical.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), int(e->x_root), int(e->y_root));
  // With scale 2, a click at logical 700, 10 is reported as 1400, 20. If no monitor is found, the
  // scale is 1.
  const int s = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
  click.position = {round_i32(e->x_root * s), round_i32(e->y_root * s)};
  GdkRectangle area{};
  if (gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr))
    click.icon = {{area.x * s, area.y * s},
                  {std::uint32_t(std::max(0, area.width) * s), std::uint32_t(std::max(0, area.height) * s)}};
  // Called for press and release alike, and before the menu opens, so a menu set or edited here is
  // the one shown.
  if (self->options_.on_click) self->options_.on_click(self->app_, click);
  bool wants_menu =
      click.button == MouseButton::Right || (click.button == MouseButton::Left && self->options_.menu_on_left_click);
  // Only the press opens the menu; the release of the same click would otherwise open it again.
  if (click.state == ButtonState::Down && wants_menu && self->options_.menu) {
    // The cast is unchecked: a menu given to the tray must be a GtkMenuImpl.
    auto menu = std::static_pointer_cast<GtkMenuImpl>(self->options_.menu);
    gtk_menu_popup(GTK_MENU(menu->widget()), nullptr, nullptr, gtk_status_icon_position_menu, icon, e->button, e->time);
  }
  return TRUE;
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace plinkard::fw::gtk::detail
