// The minimal service for the pipe benchmark: every request line gets
// {"v":1,"id":<its id>,"ok":true,"result":{}} at once.
#include <unistd.h>

#include <cstring>
#include <string>

int main() {
  std::string in, out;
  char buf[65536];
  for (;;) {
    // A read may end mid-line or hold several lines; replies gather in out and leave in one batch.
    // End of input ends the program.
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) return 0;
    in.append(buf, std::size_t(n));
    std::size_t start = 0;
    for (std::size_t nl; (nl = in.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::size_t id = in.find("\"id\":\"", start);
      // An id found past this newline belongs to a later line, so this line gets no reply.
      if (id == std::string::npos || id > nl) continue;
      id += 6;
      std::size_t end = in.find('"', id);
      out += "{\"v\":1,\"id\":\"";
      out.append(in, id, end - id);
      out += "\",\"ok\":true,\"result\":{}}\n";
    }
    // Keeps an unfinished last line for the next read.
    in.erase(0, start);
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t w = ::write(1, out.data() + done, out.size() - done);
      if (w <= 0) return 1;
      done += std::size_t(w);
    }
    out.clear();
  }
}
