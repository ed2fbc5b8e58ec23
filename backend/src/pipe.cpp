#include "plinkard/backend/pipe.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plinkard/backend/texts.hpp"

namespace plinkard::backend {

bool ReplySlot::put(Reply reply) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (reply_) return false;
    reply_.emplace(std::move(reply));
  }
  cv_.notify_one();  // one caller waits on a slot
  return true;
}

std::optional<Reply> ReplySlot::wait_until(fw::Clock& clock, fw::Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  clock.wait_until(lock, cv_, deadline, [&] { return reply_.has_value(); });
  if (!reply_) return std::nullopt;
  return std::move(*reply_);
}

std::optional<Reply> ReplySlot::take() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!reply_) return std::nullopt;
  return std::move(*reply_);
}

Reply pipe_send_and_wait(CommandPipe& pipe, std::string id, std::string line, fw::Clock::time_point deadline) {
  auto slot = std::make_shared<ReplySlot>();
  bool was_empty;
  {
    std::lock_guard<std::mutex> g(pipe.mutex);
    if (pipe.closed) return fw::error(text::kDisconnected);
    if (pipe.pending.size() >= kMaxPending) return fw::error(text::kBusy);
    if (!(pipe.clock.now() < deadline)) return fw::error(text::kTimedOut);
    pipe.pending[id] = slot;
    was_empty = pipe.queue.empty();
    pipe.queue.push_back(OutgoingCommand{id, std::move(line), deadline});
  }
  // The writer only sleeps on an empty queue.
  if (was_empty) pipe.writer_cv.notify_one();

  if (auto reply = slot->wait_until(pipe.clock, deadline)) return std::move(*reply);

  {
    std::lock_guard<std::mutex> g(pipe.mutex);
    auto it = pipe.pending.find(id);
    if (it != pipe.pending.end() && it->second == slot) pipe.pending.erase(it);
    std::erase_if(pipe.queue, [&](const OutgoingCommand& c) { return c.id == id; });
  }
  // The reader may have answered between the wait and the removal.
  if (auto reply = slot->take()) return std::move(*reply);
  return fw::error(text::kTimedOut);
}

std::optional<std::string> pipe_next_outgoing(CommandPipe& pipe) { return pipe_next_outgoing_batch(pipe, 0); }

std::optional<std::string> pipe_next_outgoing_batch(CommandPipe& pipe, std::size_t max_bytes) {
  std::vector<std::shared_ptr<ReplySlot>> expired;
  std::optional<std::string> next;
  {
    std::unique_lock<std::mutex> lock(pipe.mutex);
    while (!pipe.closed) {
      if (pipe.queue.empty()) {
        if (next) break;
        pipe.writer_cv.wait(lock);
        continue;
      }
      OutgoingCommand& cmd = pipe.queue.front();
      auto it = pipe.pending.find(cmd.id);
      if (pipe.clock.now() < cmd.deadline) {
        if (it != pipe.pending.end()) {  // else its caller gave up
          if (!next) {
            next = std::move(cmd.line);
          } else if (next->size() + cmd.line.size() <= max_bytes) {
            next->append(cmd.line);
          } else {
            break;
          }
        }
      } else if (it != pipe.pending.end()) {
        expired.push_back(std::move(it->second));
        pipe.pending.erase(it);
      }
      pipe.queue.pop_front();
      if (next && max_bytes == 0) break;
    }
    if (pipe.closed) {
      // Lines taken before the close are dropped with the queue; only the final line goes out.
      next = std::move(pipe.final_line);
      pipe.final_line.reset();
    }
  }
  for (auto& slot : expired) slot->put(fw::error(text::kTimedOut));
  return next;
}

void pipe_disconnect(CommandPipe& pipe, std::optional<std::string> final_line, const std::string& reason) {
  std::unordered_map<std::string, std::shared_ptr<ReplySlot>> waiting;
  {
    std::lock_guard<std::mutex> g(pipe.mutex);
    if (pipe.closed) return;
    pipe.closed = true;
    pipe.final_line = std::move(final_line);
    pipe.queue.clear();
    waiting.swap(pipe.pending);
  }
  pipe.writer_cv.notify_all();
  for (auto& [id, slot] : waiting) slot->put(fw::error(reason));
}

std::shared_ptr<ReplySlot> pipe_take_pending(CommandPipe& pipe, const std::string& id) {
  std::lock_guard<std::mutex> g(pipe.mutex);
  auto it = pipe.pending.find(id);
  if (it == pipe.pending.end()) return nullptr;
  auto slot = std::move(it->second);
  pipe.pending.erase(it);
  return slot;
}

// Marked hot, as the rest of the frame path: its code lies together, and a
// frame that comes after a sleep touches few pages of it.
[[gnu::hot]] bool pipe_is_disconnected(CommandPipe& pipe) { return pipe.closed.load(); }

bool pipe_is_idle(CommandPipe& pipe) {
  std::unique_lock<std::mutex> lock(pipe.mutex, std::try_to_lock);
  return lock.owns_lock() && !pipe.closed && pipe.pending.empty();
}

std::size_t pipe_pending_count(CommandPipe& pipe) {
  std::lock_guard<std::mutex> g(pipe.mutex);
  return pipe.pending.size();
}

fw::Result<std::string> build_request_line(const std::string& id, const std::string& method, const Json& params,
                                           const std::string& token) {
  // Written by hand in sorted key order: "id" < "method" < "params" < "token" < "v".
  std::string line;
  line.reserve(128);
  line += "{\"id\":";
  line += Json(id).dump();
  line += ",\"method\":";
  line += Json(method).dump();
  line += ",\"params\":";
  line += params.dump();
  line += ",\"token\":";
  line += Json(token).dump();
  line += ",\"v\":1}";
  if (line.size() >= kMaxRequestBytes) return fw::error(text::kTooLarge);
  line.push_back('\n');
  return line;
}

// ---- reading ----------------------------------------------------------------------------

BufferedReader BufferedReader::from_fd(int fd) {
  return BufferedReader([fd](char* buf, std::size_t n) -> long {
    for (;;) {
      ssize_t r = ::read(fd, buf, n);
      if (r < 0 && errno == EINTR) continue;
      return long(r);
    }
  });
}

[[gnu::hot]] bool BufferedReader::fill() {
  if (pos_ < len_) return true;
  if (failed_) return false;
  pos_ = len_ = 0;
  long n = read_(buf_, sizeof buf_);
  if (n < 0) failed_ = true;
  if (n <= 0) return false;
  len_ = std::size_t(n);
  return true;
}

[[gnu::hot]] LineRead read_limited_line(BufferedReader& reader, std::size_t limit, std::string& line) {
  if (line.capacity() > kLineBufferKeepBytes) std::string().swap(line);
  line.clear();
  for (;;) {
    if (!reader.fill()) {
      if (reader.failed()) return LineRead::Error;
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    std::string_view chunk = reader.available();
    std::size_t nl = chunk.find('\n');
    std::size_t take = nl == std::string_view::npos ? chunk.size() : nl + 1;
    if (line.size() + take > limit) return LineRead::TooLong;
    line.append(chunk.data(), take);
    reader.consume(take);
    if (nl != std::string_view::npos) return LineRead::Line;
  }
}

bool discard_rest_of_line(BufferedReader& reader) {
  for (;;) {
    if (!reader.fill()) return !reader.failed();
    std::string_view chunk = reader.available();
    std::size_t nl = chunk.find('\n');
    if (nl != std::string_view::npos) {
      reader.consume(nl + 1);
      return true;
    }
    reader.consume(chunk.size());
  }
}

namespace {

// Length of the valid UTF-8 sequence at `s[i]`, or 0 when it is not one.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if ((c >= 0xE1 && c <= 0xEC) || (c >= 0xEE && c <= 0xEF)) n = 3;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  if (i + 1 >= s.size() || b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string clean_error_line(std::string_view bytes, const std::string& token) {
  // Decode: every byte that is not part of a valid sequence becomes one U+FFFD.
  std::string decoded;
  decoded.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = utf8_sequence(bytes, i);
    if (n) {
      decoded.append(bytes.data() + i, n);
      i += n;
    } else {
      decoded += "\xEF\xBF\xBD";
      ++i;
    }
  }
  if (!token.empty()) {
    std::string masked;
    masked.reserve(decoded.size());
    std::size_t pos = 0;
    for (std::size_t at; (at = decoded.find(token, pos)) != std::string::npos; pos = at + token.size()) {
      masked.append(decoded, pos, at - pos);
      masked += "[redacted]";
    }
    masked.append(decoded, pos, std::string::npos);
    decoded.swap(masked);
  }
  bool blank = true;
  for (char c : decoded)
    if (!is_space(c)) {
      blank = false;
      break;
    }
  if (blank) return {};
  // Cut by code point, so the kept text stays valid UTF-8.
  std::size_t chars = 0, i = 0;
  while (i < decoded.size() && chars < kMaxErrorLineChars) {
    unsigned char c = static_cast<unsigned char>(decoded[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  decoded.resize(std::min(i, decoded.size()));
  return decoded;
}

void stderr_reader_loop(BufferedReader& reader, const std::string& token, LastErrorLine& last) {
  std::string line;
  for (;;) {
    LineRead r = read_limited_line(reader, kMaxErrorLineBytes, line);
    if (r == LineRead::End || r == LineRead::Error) return;
    if (r == LineRead::TooLong) {
      if (!discard_rest_of_line(reader)) return;
      continue;
    }
    std::string kept = clean_error_line(line, token);
    if (kept.empty()) continue;
    std::lock_guard<std::mutex> g(last.mutex);
    last.text = std::move(kept);
  }
}

}  // namespace plinkard::backend
