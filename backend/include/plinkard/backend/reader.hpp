#pragma once
// The threads of one session: the writer into the service's input, and the
// output reader that turns its lines into replies, state, notices and frames.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plinkard/backend/page_message.hpp"
#include "plinkard/backend/pipe.hpp"
#include "plinkard/framework/framework.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/os/process.hpp"

namespace plinkard::backend {

class Backend;
struct ServiceSession;

struct ReaderContext {
  fw::AppHandle* app = nullptr;
  Backend* backend = nullptr;
  std::shared_ptr<CommandPipe> pipe;
  std::string session_id;
  std::shared_ptr<std::atomic<bool>> capturing;
  std::shared_ptr<LastErrorLine> last_error;
  bool first_state_done = false;
  // The session's child, reaped as soon as the output ends.
  std::weak_ptr<ServiceSession> session;
  // The outermost members of the line being handled (kept to reuse its storage).
  std::vector<fw::JsonMemberText> members;
  std::optional<fw::CheckedJson> session_text;  // the session identifier as JSON, made once
  FrameMessages frames;                         // the last frame's messages (their storage kept)
  // The frame windows, in their table's order: each as last found, until it
  // is gone, and the page test's answer for it.
  fw::WindowPtr windows[2];
  fw::PageMemo pages[2];
};

// Handles one line of the service's output; false when the line breaks the
// framing (not JSON, "v" not the integer 1) and the reader must end.
bool handle_service_line(ReaderContext& ctx, const std::string& line);
// Reads until the output ends, then closes the pipe with the reason and sends
// the disconnected status once.
void pipe_reader_loop(ReaderContext& ctx, BufferedReader& reader);
// Waits briefly for the session's child to exit once its output has ended.
void reap_after_output_end(const std::weak_ptr<ServiceSession>& session);

void pipe_writer_loop(const std::shared_ptr<CommandPipe>& pipe, os::Fd input, const std::string& session_id,
                      fw::AppHandle* app);

// A reply's value or error text; object results carry the session's "_sessionId".
Reply unwrap_backend_response(Json& message, const std::string& session_id, std::atomic<bool>& capturing,
                              std::atomic<bool>& close_to_tray);
void read_backend_flags(const Json& value, std::atomic<bool>& capturing, std::atomic<bool>& close_to_tray);

// Closes the pipe with `reason`; the first caller of a session also tells the windows.
void report_pipe_failure_once(CommandPipe& pipe, const std::string& reason, fw::AppHandle* app,
                              const std::string& session_id);

}  // namespace plinkard::backend
