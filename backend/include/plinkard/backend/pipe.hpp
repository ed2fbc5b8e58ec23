#pragma once
// One service session's channel: the request queue with its pending replies,
// the writer, the output reader and the error-stream reader.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plinkard/framework/framework.hpp"
#include "plinkard/os/process.hpp"

namespace plinkard::backend {

using fw::Json;
using Reply = fw::Result<Json>;

inline constexpr std::size_t kMaxPending = 64;
inline constexpr std::size_t kMaxRequestBytes = 65536;    // the line must be shorter
inline constexpr std::size_t kMaxMessageBytes = 8388608;  // counting its "\n"
inline constexpr std::size_t kMaxErrorLineBytes = 16384;
inline constexpr std::size_t kMaxErrorLineChars = 1000;
inline constexpr std::size_t kReadBufferBytes = 8192;
inline constexpr std::size_t kLineBufferKeepBytes = 16384;
inline constexpr auto kRequestTimeout = std::chrono::seconds(10);

// A single-use channel for one reply.
class ReplySlot {
 public:
  // False when the slot had its answer already.
  bool put(Reply reply);
  // The reply, or none when `deadline` passes first.
  std::optional<Reply> wait_until(fw::Clock& clock, fw::Clock::time_point deadline);
  // The reply when it is there; never waits.
  std::optional<Reply> take();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<Reply> reply_;
};

struct OutgoingCommand {
  std::string id;
  std::string line;  // the request's JSON text with its "\n"
  fw::Clock::time_point deadline;
};

class CommandPipe {
 public:
  explicit CommandPipe(fw::Clock& clock) : clock(clock) {}

  fw::Clock& clock;
  std::mutex mutex;
  std::condition_variable writer_cv;
  std::deque<OutgoingCommand> queue;
  std::unordered_map<std::string, std::shared_ptr<ReplySlot>> pending;
  // Changed under the lock; the output reader reads it on every line without it.
  std::atomic<bool> closed{false};
  std::optional<std::string> final_line;  // with its "\n"
  std::atomic<bool> status_sent{false};
};

// The last non-blank line the service wrote to its error stream.
struct LastErrorLine {
  std::mutex mutex;
  std::string text;
};

Reply pipe_send_and_wait(CommandPipe& pipe, std::string id, std::string line, fw::Clock::time_point deadline);
// The next line for the writer, or none when the writer must end.
std::optional<std::string> pipe_next_outgoing(CommandPipe& pipe);
// As many waiting lines as fit in `max_bytes` (at least one), for one write.
std::optional<std::string> pipe_next_outgoing_batch(CommandPipe& pipe, std::size_t max_bytes);
void pipe_disconnect(CommandPipe& pipe, std::optional<std::string> final_line, const std::string& reason);
std::shared_ptr<ReplySlot> pipe_take_pending(CommandPipe& pipe, const std::string& id);
bool pipe_is_disconnected(CommandPipe& pipe);
// Open with nothing pending; a busy lock counts as not idle.
bool pipe_is_idle(CommandPipe& pipe);
std::size_t pipe_pending_count(CommandPipe& pipe);

// {"id","method","params","token","v":1} in sorted key order, compact, with
// its "\n"; fails when the JSON text is 65536 bytes or more.
fw::Result<std::string> build_request_line(const std::string& id, const std::string& method, const Json& params,
                                           const std::string& token);

// A page's JSON (member order kept) as the sorted form the service lines use.
template <class J>
Json to_sorted_json(const J& v);

// Reads a stream through an 8192-byte buffer.
class BufferedReader {
 public:
  // `read` fills up to n bytes: the count, 0 at end of input, negative on error.
  using ReadFn = std::function<long(char* buf, std::size_t n)>;
  explicit BufferedReader(ReadFn read) : read_(std::move(read)) {}
  static BufferedReader from_fd(int fd);

  // Refills when empty; false at end of input or on error (`failed` tells).
  bool fill();
  std::string_view available() const { return {buf_ + pos_, len_ - pos_}; }
  void consume(std::size_t n) { pos_ += n; }
  bool failed() const { return failed_; }

 private:
  ReadFn read_;
  char buf_[kReadBufferBytes];
  std::size_t pos_ = 0, len_ = 0;
  bool failed_ = false;
};

enum class LineRead { Line, End, TooLong, Error };

// One line into `line` (with its "\n" when one was read). A line that would
// exceed `limit` bytes counting its "\n" gives TooLong; a last line without
// "\n" is returned as it is; End when no bytes are left.
LineRead read_limited_line(BufferedReader& reader, std::size_t limit, std::string& line);
// Skips the rest of an over-long line through its "\n"; false on a read error.
bool discard_rest_of_line(BufferedReader& reader);

// A line of the error stream as it is kept: invalid UTF-8 replaced, the token
// masked, cut to 1000 code points; empty when the line is blank.
std::string clean_error_line(std::string_view bytes, const std::string& token);

void stderr_reader_loop(BufferedReader& reader, const std::string& token, LastErrorLine& last);

// ---- template ----------------------------------------------------------------

template <class J>
Json to_sorted_json(const J& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      Json out = Json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = to_sorted_json(it.value());
      return out;
    }
    case nlohmann::json::value_t::array: {
      Json out = Json::array();
      for (const auto& e : v) out.push_back(to_sorted_json(e));
      return out;
    }
    case nlohmann::json::value_t::string: return v.template get_ref<const std::string&>();
    case nlohmann::json::value_t::boolean: return v.template get<bool>();
    case nlohmann::json::value_t::number_integer: return v.template get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: return v.template get<std::uint64_t>();
    case nlohmann::json::value_t::number_float: return v.template get<double>();
    default: return nullptr;
  }
}

}  // namespace plinkard::backend
