/*
 * Opens a plain WebKit window and answers its plinkard: requests from the built-in asset table.
 * bare_window registers bare_serve for the scheme before it loads the page, so the page and the
 * files it asks for all go through that one function. Each request unpacks its asset afresh, and
 * HTML replies also carry the policy that bare_policy builds.
 */
#pragma once
// The floor of the window benchmarks: a bare WebKitGTK window that serves the
// same asset table on the same scheme, with nothing of the shell around it.
#include <brotli/decode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plinkard/app/assets.hpp"
#include "plinkard/app/context.hpp"
#include "view.hpp"

namespace plinkard::bench {

// The script hashes are appended to the end of the string, so script-src has to stay the last
// directive.
inline std::string bare_policy() {
  std::string policy(app::kSecurityPolicy);
  policy += "; script-src 'self'";
  for (auto& h : app::script_hashes()) policy += " " + h;
  return policy;
}

inline void bare_serve(WebKitURISchemeRequest* request, gpointer) {
  // Built on the first request and reused for the later ones.
  static const std::string policy = bare_policy();
  const fw::Asset* asset = app::serve_asset(webkit_uri_scheme_request_get_path(request));
  // A path with no asset is answered with an empty text/plain body, not with an error.
  auto* bytes = new std::string(asset ? asset->size : 0, '\0');
  size_t size = bytes->size();
  if (asset)
    BrotliDecoderDecompress(asset->brotli.size(), asset->brotli.data(), &size,
                            reinterpret_cast<uint8_t*>(bytes->data()));
  // The stream does not copy the bytes. Tying the string to the stream object frees it when the
  // stream goes away, which may be long after this function returns.
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes->data(), gssize(bytes->size()), nullptr);
  g_object_set_data_full(
      G_OBJECT(stream), "bytes", bytes, +[](gpointer b) { delete static_cast<std::string*>(b); });
  // The type the generated table gives, as the shell serves it.
  const std::string mime(asset ? asset->mime : "text/plain");
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(bytes->size()));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  if (mime == "text/html") soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// A visible window like the program's main window, loading `path` of the table.
inline WebKitWebView* bare_window(WebKitUserContentManager* content, const char* path) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A directory of its own keeps this window's data and cache apart from other WebKit data under
  // the same base.
  std::filesystem::path base = std::filesystem::path(config ? config : "/tmp") / "bench-floor";
  std::string data = (base / "data").string(), cache = (base / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A custom scheme gets neither right by default: without these calls, pages on it are no secure
  // context and cross-origin requests to it are refused.
  webkit_security_manager_register_uri_scheme_as_secure(security, "plinkard");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "plinkard");
  webkit_web_context_register_uri_scheme(context, "plinkard", bare_serve, nullptr, nullptr);
  WebKitWebView* view = floor_window(kMainWidth, kMainHeight, context, content);
  webkit_web_view_load_uri(view, (std::string("plinkard://localhost/") + path).c_str());
  return view;
}

}  // namespace plinkard::bench
