#pragma once
// A floor's own stand-in service, whose frame events reach a bare page as the
// shell hands its page messages (one script each), and the page that draws
// 64 bars on one full-window canvas for each of them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace plinkard::bench {

// Counts its frames in `window.__frames`; sizes its canvas only when the window's size changes.
inline const char* kBarsPage =
    "<!doctype html><html><body style='margin:0;background:#0e1015;overflow:hidden'>"
    "<canvas id=c style='display:block;width:100vw;height:100vh'></canvas><script>"
    "const c = document.getElementById('c'); const g = c.getContext('2d'); let bands = null, due = false;"
    "window.__frames = 0;"
    "function draw() { due = false; window.__frames += 1;"
    "  if (c.width !== innerWidth || c.height !== innerHeight) { c.width = innerWidth; c.height = innerHeight; }"
    "  g.fillStyle = '#121520'; g.fillRect(0, 0, c.width, c.height); g.fillStyle = '#a9baff';"
    "  const w = c.width / 64;"
    "  for (let i = 0; i < 64; i++) { const v = bands[i] || 0; g.fillRect(i * w, c.height * (1 - v), w * 0.8, "
    "c.height * v); } }"
    "window.__frame = (text) => { bands = JSON.parse(text).bands; if (!due) { due = true; requestAnimationFrame(draw); "
    "} };"
    "</script></body></html>";

struct Feed {
  WebKitWebView* view = nullptr;
  GIOChannel* to_service = nullptr;
  bool frames = true;  // whether frame events go to the page
};

inline void feed_send(Feed& f, const std::string& method, const nlohmann::json& params) {
  static int id = 0;
  std::string text =
      nlohmann::json{
          {"v", 1}, {"id", "floor-" + std::to_string(++id)}, {"token", "floor"}, {"method", method}, {"params", params}}
          .dump() +
      "\n";
  gsize written = 0;
  g_io_channel_write_chars(f.to_service, text.data(), gssize(text.size()), &written, nullptr);
  g_io_channel_flush(f.to_service, nullptr);
}

// Each frame event goes to the page as one script, as the shell posts a page message.
inline gboolean feed_on_service(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& f = *static_cast<Feed*>(data);
  gchar* text = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) return G_SOURCE_REMOVE;
  if (!text) return G_SOURCE_CONTINUE;
  std::string line(text, length);
  g_free(text);
  if (!f.frames || line.find("\"event\":\"frame\"") == std::string::npos) return G_SOURCE_CONTINUE;
  auto message = nlohmann::json::parse(line, nullptr, false);
  if (!message.is_object() || !message.contains("data")) return G_SOURCE_CONTINUE;
  std::string script = "window.__frame && window.__frame(" + nlohmann::json(message["data"].dump()).dump() + ");";
  webkit_web_view_evaluate_javascript(f.view, script.data(), gssize(script.size()), nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  return G_SOURCE_CONTINUE;
}

// Starts the service found in "backend" beside the executable `self`; `demand` asks it for frames, `paused`
// pauses its playback (its frames then carry silence).
inline bool feed_start(Feed& f, const char* self, bool demand, bool paused) {
  std::filesystem::path dir = std::filesystem::absolute(self).parent_path() / "backend";
  std::string script = (dir / "service.py").string();
  gchar* argv[] = {const_cast<gchar*>("python3"),
                   const_cast<gchar*>("-I"),
                   const_cast<gchar*>("-B"),
                   const_cast<gchar*>("-S"),
                   script.data(),
                   nullptr};
  gchar** envp = g_environ_setenv(g_get_environ(), "QUORVANE_TOKEN", "floor", TRUE);
  gint in = -1, out = -1;
  GError* error = nullptr;
  std::string cwd = dir.string();
  bool ok =
      g_spawn_async_with_pipes(cwd.c_str(), argv, envp, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                               nullptr, nullptr, nullptr, &in, &out, nullptr, &error);
  g_strfreev(envp);
  if (!ok) {
    std::fprintf(stderr, "floor: the service did not start: %s\n", error->message);
    g_error_free(error);
    return false;
  }
  f.to_service = g_io_channel_unix_new(in);
  GIOChannel* from = g_io_channel_unix_new(out);
  g_io_add_watch(from, GIOCondition(G_IO_IN | G_IO_HUP), feed_on_service, &f);
  feed_send(f, "state.get", nlohmann::json::object());
  feed_send(f, "frames.demand", {{"enabled", demand}});
  if (paused) feed_send(f, "media.toggle", nlohmann::json::object());
  return true;
}

}  // namespace plinkard::bench
