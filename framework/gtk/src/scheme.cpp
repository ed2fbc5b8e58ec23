// The app's own URI scheme: every page and file comes from the embedded asset table.
#include "app.hpp"

namespace plinkard::fw::gtk::detail {

void GtkApp::serve_request(WebKitURISchemeRequest* request, gpointer p) {
  auto* self = static_cast<GtkApp*>(p);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto fail = [request](const char* text) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
  };
  if (!uri || !is_app_url(uri)) return fail("Not an address of this application.");
  const Asset* asset = resolve_asset(self->config_.context.assets, app_path(uri));
  if (!asset) return fail("Not found.");
  auto bytes = unpack(*asset);
  if (!bytes) return fail("The file is damaged.");
  // The type is the asset table's, decided once when the table was generated.
  std::string mime = asset->mime.empty() ? std::string("application/octet-stream") : std::string(asset->mime);
  auto* held = new std::string(std::move(*bytes));
  GInputStream* stream = g_memory_input_stream_new_from_data(
      held->data(), gssize(held->size()), +[](gpointer) {});
  // The bytes live as long as the stream.
  g_object_set_data_full(
      G_OBJECT(stream), "plinkard-bytes", held, +[](gpointer b) { delete static_cast<std::string*>(b); });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(held->size()));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // fetch() reads the type from the headers, not from the content-type setter.
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  if (mime == "text/html") soup_message_headers_append(headers, "Content-Security-Policy", self->policy_.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace plinkard::fw::gtk::detail
