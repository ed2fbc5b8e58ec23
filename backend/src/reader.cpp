#include "plinkard/backend/reader.hpp"

#include <algorithm>
#include <array>
#include <thread>

#include "plinkard/framework/json_limit.hpp"

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/delivery.hpp"
#include "plinkard/backend/page_message.hpp"
#include "plinkard/backend/texts.hpp"

namespace plinkard::backend {

void read_backend_flags(const Json& value, std::atomic<bool>& capturing, std::atomic<bool>& close_to_tray) {
  if (!value.is_object()) return;
  if (auto hs = value.find("hotkeyStatus"); hs != value.end() && hs->is_object()) {
    if (auto ci = hs->find("capturingIndex"); ci != hs->end() && ci->is_number_integer())
      capturing.store(ci->is_number_unsigned() || ci->get<std::int64_t>() >= 0);
  }
  if (auto b = value.find("behavior"); b != value.end() && b->is_object()) {
    if (auto ct = b->find("closeToTray"); ct != b->end() && ct->is_boolean()) close_to_tray.store(ct->get<bool>());
  }
}

Reply unwrap_backend_response(Json& message, const std::string& session_id, std::atomic<bool>& capturing,
                              std::atomic<bool>& close_to_tray) {
  auto ok = message.find("ok");
  if (ok != message.end() && ok->is_boolean() && ok->get<bool>()) {
    Json result;
    if (auto r = message.find("result"); r != message.end()) result = std::move(*r);
    read_backend_flags(result, capturing, close_to_tray);
    if (result.is_object()) result["_sessionId"] = session_id;
    return result;
  }
  if (auto e = message.find("error"); e != message.end() && e->is_object()) {
    if (auto m = e->find("message"); m != e->end() && m->is_string()) return fw::error(m->get<std::string>());
  }
  return fw::error(text::kRequestFailed);
}

void report_pipe_failure_once(CommandPipe& pipe, const std::string& reason, fw::AppHandle* app,
                              const std::string& session_id) {
  pipe_disconnect(pipe, std::nullopt, reason);
  if (!pipe.status_sent.exchange(true) && app) broadcast_disconnected(*app, session_id, reason);
}

namespace {

void default_hide_if_started_minimised(fw::AppHandle& app, bool start_minimised) {
  Backend& b = app.state<Backend>();
  if (b.startup_launch.exchange(false) && start_minimised)
    if (auto main = app.get_window("main")) (void)main->hide();
}

// To the windows that show frames: one text around the frame's own, each
// window looked at once, and one post to the main thread for all of them.
// Marked hot, as the rest of the frame path: its code lies together, and a
// frame that comes after a sleep touches few pages of it.
[[gnu::hot]] void forward_frame(ReaderContext& ctx, fw::CheckedText frame) {
  fw::AppHandle& app = *ctx.app;
  std::array<PageMessage, kFrameWindows.size()> batch;
  std::array<std::size_t, kFrameWindows.size()> target_of;
  std::size_t n = 0;
  for (std::size_t i = 0; i < kFrameWindows.size(); ++i) {
    const FrameWindow& target = kFrameWindows[i];
    if (target.kind == MessageKind::ControllerFrameMini && !ctx.backend->hooks.mini_wants_frames(app)) continue;
    fw::WindowPtr& w = ctx.windows[i];
    if (!w && !(w = app.get_window(std::string(target.label)))) continue;
    if (n == 0) {
      if (!ctx.session_text) ctx.session_text = fw::CheckedJson::string(ctx.session_id);
      if (!ctx.frames.build(*ctx.session_text, frame)) return;  // too deep to send
    }
    batch[n] = {w.get(), target.kind, ctx.frames.message(target.kind), ctx.frames.payload(), &ctx.pages[i]};
    target_of[n++] = i;
  }
  post_page_messages(app, std::span(batch).first(n));
  for (std::size_t k = 0; k < n; ++k) {
    // A window that is gone may have been made again under its label.
    fw::WindowPtr& w = ctx.windows[target_of[k]];
    if (batch[k].result != fw::PagePost::Gone || !(w = app.get_window(std::string(kFrameWindows[target_of[k]].label))))
      continue;
    batch[k].window = w.get();
    post_page_messages(app, std::span(batch).subspan(k, 1));
  }
}

void handle_event(ReaderContext& ctx, Json& message, const std::string& event) {
  fw::AppHandle& app = *ctx.app;
  Backend& b = *ctx.backend;
  if (event == "frame") {
    auto d = message.find("data");
    if (auto frame = fw::CheckedJson::of(d == message.end() ? Json() : *d)) forward_frame(ctx, *frame);
  } else if (event == "state") {
    static const Json kNull;
    auto d = message.find("data");
    const Json& data = d != message.end() ? *d : kNull;
    read_backend_flags(data, *ctx.capturing, b.close_to_tray);
    if (!ctx.first_state_done && b.startup_launch.load()) {
      ctx.first_state_done = true;
      bool start_minimised = false;
      if (data.is_object())
        if (auto beh = data.find("behavior"); beh != data.end() && beh->is_object())
          if (auto sm = beh->find("startMinimized"); sm != beh->end() && sm->is_boolean())
            start_minimised = sm->get<bool>();
      fw::AppHandle* a = ctx.app;
      (void)app.post_to_main([a, start_minimised] {
        Backend& backend = a->state<Backend>();
        if (backend.hooks.hide_if_started_minimised) backend.hooks.hide_if_started_minimised(*a, start_minimised);
        else default_hide_if_started_minimised(*a, start_minimised);
      });
    }
    handle_state_event(app, ctx.session_id, message);
  } else if (event == "notification") {
    Json notice;
    if (auto d = message.find("data"); d != message.end()) notice = std::move(*d);
    b.hooks.notification(app, ctx.session_id, notice);
  }
}

}  // namespace

namespace {

[[gnu::hot]] bool is_object_text(std::string_view s) {
  std::size_t i = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i < s.size() && s[i] == '{';
}

enum class Route { Broken, Ignored, Frame, Parse };

// What the outermost members say, read from their text: frames, the most
// frequent lines, need nothing more. Keys written with escapes are left to the
// parsed form, which alone knows what they spell.
[[gnu::hot]] Route route_from_text(std::string_view line, const std::vector<fw::JsonMemberText>& members,
                                   const fw::JsonMemberText*& frame) {
  if (!is_object_text(line)) return Route::Broken;
  const fw::JsonMemberText *v = nullptr, *id = nullptr, *event = nullptr, *data = nullptr;
  for (const auto& m : members) {
    if (m.key.find('\\') != std::string_view::npos) return Route::Parse;
    if (m.key == "v") v = &m;  // the last one of a name counts, as in the parsed form
    else if (m.key == "id") id = &m;
    else if (m.key == "event") event = &m;
    else if (m.key == "data") data = &m;
  }
  if (!v || v->value != "1") return Route::Broken;  // the integer 1 has no other spelling
  if (id && id->value.front() == '"') return Route::Parse;
  if (!event || event->value.front() != '"') return Route::Ignored;
  if (event->value == R"("frame")") {
    frame = data;
    return Route::Frame;
  }
  if (event->value == R"("state")" || event->value == R"("notification")" ||
      event->value.find('\\') != std::string_view::npos)
    return Route::Parse;
  return Route::Ignored;
}

}  // namespace

[[gnu::hot]] bool handle_service_line(ReaderContext& ctx, const std::string& line) {
  // One check of the whole line; too deep to handle is broken framing, like
  // any line that is not JSON.
  if (!fw::scan_json_limited(line, ctx.members)) return false;
  const fw::JsonMemberText* frame = nullptr;
  switch (route_from_text(line, ctx.members, frame)) {
    case Route::Broken: return false;
    case Route::Ignored: return true;
    case Route::Frame: forward_frame(ctx, frame ? fw::CheckedText::of(*frame) : fw::CheckedText{"null"}); return true;
    case Route::Parse: break;
  }
  auto parsed = fw::parse_json_limited<Json>(line);
  if (!parsed || !parsed->is_object()) return false;
  Json& message = *parsed;
  auto v = message.find("v");
  if (v == message.end() || !v->is_number_integer() || v->get<std::int64_t>() != 1) return false;

  if (auto id = message.find("id"); id != message.end() && id->is_string()) {
    auto slot = pipe_take_pending(*ctx.pipe, id->get_ref<const std::string&>());
    if (!slot) return true;  // late, or never issued
    slot->put(unwrap_backend_response(message, ctx.session_id, *ctx.capturing, ctx.backend->close_to_tray));
    return true;
  }
  auto event = message.find("event");
  if (event == message.end() || !event->is_string()) return true;
  std::string name = event->get<std::string>();
  handle_event(ctx, message, name);
  return true;
}

[[gnu::hot]] void pipe_reader_loop(ReaderContext& ctx, BufferedReader& reader) {
  std::string line;
  for (;;) {
    if (read_limited_line(reader, kMaxMessageBytes, line) != LineRead::Line) break;
    if (pipe_is_disconnected(*ctx.pipe)) continue;  // drain until the output ends
    if (!handle_service_line(ctx, line)) break;
  }
  std::string reason;
  {
    std::lock_guard<std::mutex> g(ctx.last_error->mutex);
    reason = ctx.last_error->text;
  }
  auto not_space = [](unsigned char c) { return !(c == ' ' || (c >= '\t' && c <= '\r')); };
  auto first = std::find_if(reason.begin(), reason.end(), not_space);
  auto last = std::find_if(reason.rbegin(), reason.rend(), not_space).base();
  reason = first < last ? std::string(first, last) : std::string();
  if (reason.empty()) reason = text::kOutputEnded;
  pipe_disconnect(*ctx.pipe, std::nullopt, reason);
  if (!ctx.pipe->status_sent.exchange(true)) broadcast_disconnected(*ctx.app, ctx.session_id, reason);
  reap_after_output_end(ctx.session);
}

void reap_after_output_end(const std::weak_ptr<ServiceSession>& weak) {
  // A service whose output has ended has exited or is about to: reap it now
  // instead of leaving a zombie until the next request replaces it. One that
  // lives on is left to the replacement, which stops it in its own order.
  constexpr auto kPoll = std::chrono::milliseconds(25);
  constexpr int kPolls = 120;  // the stop's grace time
  for (int i = 0; i < kPolls; ++i) {
    auto session = weak.lock();
    if (!session) return;
    {
      auto child = session->child.lock_ignoring_poison();
      if (!*child || (*child)->try_wait()) return;
    }
    session.reset();
    std::this_thread::sleep_for(kPoll);
  }
}

void pipe_writer_loop(const std::shared_ptr<CommandPipe>& pipe, os::Fd input, const std::string& session_id,
                      fw::AppHandle* app) {
  while (auto line = pipe_next_outgoing_batch(*pipe, 65536)) {
    if (!os::write_all(input.get(), line->data(), line->size())) {
      report_pipe_failure_once(*pipe, text::kPipeFailed, app, session_id);
      break;
    }
  }
  input.reset();  // the service sees the end of its input
}

}  // namespace plinkard::backend
