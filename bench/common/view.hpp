#pragma once
// Every floor's window and view, made as the program makes its main window's:
// the same size, no frame, the same background and rendering mode. Without a
// GPU the program paints without compositing; a floor that composited with GL
// on the CPU would pay many times the program's price for each frame.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "plinkard/framework/gtk.hpp"

namespace plinkard::bench {

// The main window's size, as the program opens it.
constexpr int kMainWidth = 1440;
constexpr int kMainHeight = 940;

// A view with the program's settings, in `context` (the default one when null).
inline WebKitWebView* program_view(WebKitWebContext* context = nullptr, WebKitUserContentManager* content = nullptr) {
  WebKitSettings* settings = webkit_settings_new();
  g_object_set(settings, "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
               "enable-back-forward-navigation-gestures", FALSE, nullptr);
  if (fw::gtk::software_rendering()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    setenv("LP_NUM_THREADS", fw::gtk::kSoftwareRasterThreads, 0);  // before its web process starts, as the shell
  }
  WebKitUserContentManager* own = content ? nullptr : webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context ? context : webkit_web_context_get_default(),
                   "user-content-manager", content ? content : own, "settings", settings, nullptr));
  g_object_unref(settings);
  if (own) g_object_unref(own);
  return view;
}

// A shown top-level window of `width` x `height` holding such a view.
inline WebKitWebView* floor_window(int width, int height, WebKitWebContext* context = nullptr,
                                   WebKitUserContentManager* content = nullptr) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  WebKitWebView* view = program_view(context, content);
  GdkRGBA bg{14 / 255.0, 16 / 255.0, 21 / 255.0, 1};
  webkit_web_view_set_background_color(view, &bg);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  return view;
}

// Hands `text` (valid UTF-8) to the page as the shell hands its events and
// messages: the constant function `body` with the text as its argument `text`.
inline void call_with_text(WebKitWebView* view, const char* body, const std::string& text) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "text", g_variant_new_string(text.c_str()));
  GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&b));
  webkit_web_view_call_async_javascript_function(view, body, -1, arguments, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
  g_variant_unref(arguments);
}

}  // namespace plinkard::bench
