// The queue, its deadlines and closing, and the line readers, on a fake clock.
#include <gtest/gtest.h>

#include <future>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/reader.hpp"
#include "plinkard/backend/texts.hpp"
#include "plinkard/framework/memory.hpp"

namespace plinkard::backend {
namespace {

using namespace std::chrono_literals;
using fw::memory::FakeClock;

// Feeds a BufferedReader from memory, at most chunk bytes a call. With chunk 3, "abc\ndef" arrives
// as "abc", "\nde" and "f". The bytes and the position are held by shared pointers, so they
// outlive this function and copies of the callable go on from the same place.
BufferedReader reader_of(std::string bytes, std::size_t chunk = 8192) {
  auto data = std::make_shared<std::string>(std::move(bytes));
  auto pos = std::make_shared<std::size_t>(0);
  return BufferedReader([data, pos, chunk](char* buf, std::size_t n) -> long {
    // Once the bytes are used up the remainder is 0, so the callable returns 0, which the reader
    // takes as the end of input.
    std::size_t k = std::min({n, chunk, data->size() - *pos});
    std::memcpy(buf, data->data() + *pos, k);
    *pos += k;
    return long(k);
  });
}

TEST(Pipe, QueueHoldsSixtyFourAndRefusesTheNext) {
  FakeClock clock;
  CommandPipe pipe(clock);
  // The fake clock is not moved in this test, so no request can time out. The callers are released
  // only by the disconnect below.
  auto deadline = clock.now() + 10s;
  std::vector<std::future<Reply>> waiting;
  // Each call blocks until it has a reply, so each needs a thread of its own. The ids differ
  // because pending requests are keyed by id.
  for (int i = 0; i < 64; ++i)
    waiting.push_back(std::async(
        std::launch::async, [&, i] { return pipe_send_and_wait(pipe, "id" + std::to_string(i), "{}\n", deadline); }));
  // All 64 must be registered before the next send. Otherwise that send could take a free place
  // and block the test thread instead of being refused.
  ASSERT_TRUE(fw::memory::eventually([&] { return pipe_pending_count(pipe) == 64; }));
  Reply busy = pipe_send_and_wait(pipe, "one-more", "{}\n", deadline);
  EXPECT_EQ(busy.error(), text::kBusy);
  // Closing answers every waiting caller with the reason.
  pipe_disconnect(pipe, std::nullopt, "gone");
  for (auto& w : waiting) EXPECT_EQ(w.get().error(), "gone");
  EXPECT_EQ(pipe_send_and_wait(pipe, "late", "{}\n", deadline).error(), text::kDisconnected);
}

TEST(Pipe, ExpiredRequestsAreAnsweredByTheWriterAndNeverWritten) {
  FakeClock clock;
  CommandPipe pipe(clock);
  auto slot = std::make_shared<ReplySlot>();
  {
    // The queue and the pending map are filled by hand to get states that are hard to time with
    // real callers. The scope ends, and the lock with it, before the writer's function is called.
    std::lock_guard<std::mutex> g(pipe.mutex);
    pipe.pending["old"] = slot;
    pipe.queue.push_back({"old", "old\n", clock.now() + 1s});
    pipe.queue.push_back({"gone", "gone\n", clock.now() + 20s});  // its caller gave up: not pending
    pipe.pending["new"] = std::make_shared<ReplySlot>();
    pipe.queue.push_back({"new", "new\n", clock.now() + 20s});
  }
  // Brings the clock exactly to the deadline of "old", which already counts as expired. One call
  // then answers "old", passes over "gone" because nobody waits for it, and returns "new".
  clock.advance(1s);
  EXPECT_EQ(pipe_next_outgoing(pipe), "new\n");
  auto r = slot->take();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->error(), text::kTimedOut);
}

TEST(Pipe, RequestAtItsDeadlineIsRefusedAndTheFinalLineGoesOutOnce) {
  FakeClock clock;
  CommandPipe pipe(clock);
  // A deadline equal to the present time is already over. The refusal has to come at once, since
  // nothing here reads the queue or moves the clock.
  EXPECT_EQ(pipe_send_and_wait(pipe, "x", "x\n", clock.now()).error(), text::kTimedOut);
  pipe_disconnect(pipe, std::string("bye\n"), "stopped");
  pipe_disconnect(pipe, std::string("again\n"), "ignored");  // a closed pipe keeps its first reason and line
  EXPECT_EQ(pipe_next_outgoing(pipe), "bye\n");
  EXPECT_EQ(pipe_next_outgoing(pipe), std::nullopt);
  // A closed pipe does not count as idle, even with its last line handed out and nothing left in
  // it.
  EXPECT_FALSE(pipe_is_idle(pipe));
}

TEST(Pipe, RequestLineIsSortedCompactAndLimited) {
  Json params = Json::parse(R"({"b":{"z":1,"y":[true,null]},"a":"é"})");
  auto line = build_request_line("0000", "m.x", params, "tok");
  ASSERT_TRUE(line.ok());
  // Keys are sorted at every level, there are no spaces, and the accented letter stays as UTF-8
  // instead of being escaped. The newline at the end marks the end of the request.
  EXPECT_EQ(*line,
            "{\"id\":\"0000\",\"method\":\"m.x\",\"params\":{\"a\":\"é\",\"b\":{\"y\":[true,null],\"z\":1}},\"token\":"
            "\"tok\",\"v\":1}\n");
  // The large number is 2^64 - 1, which does not fit a signed 64-bit integer. It has to come
  // through the conversion unsigned and exact, while -1 stays negative and 1.5 stays a fraction.
  commands::OJson page = commands::OJson::parse(R"({"z":18446744073709551615,"a":-1,"m":1.5})");
  EXPECT_EQ(to_sorted_json(page).dump(), R"({"a":-1,"m":1.5,"z":18446744073709551615})");
}

TEST(LineReader, LimitsCountTheLineEnd) {
  // With a limit of 4, "abc\n" just fits and "abcd\n" is too long at 5 bytes. "abcd" fits because
  // the input ends without a newline, and such a last piece is still returned as a line.
  struct Case {
    std::string input;
    std::size_t limit;
    std::vector<std::pair<LineRead, std::string>> reads;
  };
  const Case cases[] = {
      {"abc\ndef", 4, {{LineRead::Line, "abc\n"}, {LineRead::Line, "def"}, {LineRead::End, ""}}},
      {"abcd\n", 4, {{LineRead::TooLong, ""}}},
      {"abcd", 4, {{LineRead::Line, "abcd"}, {LineRead::End, ""}}},
      {"", 4, {{LineRead::End, ""}}},
      {"\n\n", 4, {{LineRead::Line, "\n"}, {LineRead::Line, "\n"}, {LineRead::End, ""}}},
  };
  // The same reads must come out however the bytes are split. A chunk of 1 puts every byte in a
  // call of its own, 3 lets a line run across calls, and 8192 delivers each of these inputs at
  // once.
  for (const auto& c : cases)
    for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(8192)}) {
      BufferedReader r = reader_of(c.input, chunk);
      std::string line;
      for (const auto& [want, text] : c.reads) {
        LineRead got = read_limited_line(r, c.limit, line);
        EXPECT_EQ(got, want) << c.input << " chunk " << chunk;
        if (got == LineRead::Line) {
          EXPECT_EQ(line, text);
        }
      }
    }
}

TEST(LineReader, EightMebibyteLineIsTheLongestMessage) {
  // One byte is kept back for the newline, so the whole line is exactly kMaxMessageBytes long.
  std::string exact(kMaxMessageBytes - 1, ' ');
  exact += '\n';
  BufferedReader ok = reader_of(exact + "x");
  std::string line;
  EXPECT_EQ(read_limited_line(ok, kMaxMessageBytes, line), LineRead::Line);
  EXPECT_EQ(line.size(), kMaxMessageBytes);
  EXPECT_EQ(read_limited_line(ok, kMaxMessageBytes, line), LineRead::Line);
  EXPECT_EQ(line, "x");
  EXPECT_LE(line.capacity(), kLineBufferKeepBytes);  // the big buffer was let go

  // One more space in front makes the line a single byte longer than the limit.
  BufferedReader over = reader_of(" " + exact);
  EXPECT_EQ(read_limited_line(over, kMaxMessageBytes, line), LineRead::TooLong);
}

TEST(ErrorLine, MaskedDecodedAndCutByCodePoint) {
  const std::string token = "0f8e2a4c-1111-4222-8333-944445555666";
  EXPECT_EQ(clean_error_line("a " + token + " b " + token + "\n", token), "a [redacted] b [redacted]\n");
  EXPECT_EQ(clean_error_line(" \t\r\n", token), "");
  EXPECT_EQ(clean_error_line("bad \xFF\xFE end", token), "bad \xEF\xBF\xBD\xEF\xBF\xBD end");
  // One replacement for each byte that is not part of a valid sequence.
  EXPECT_EQ(clean_error_line("cut \xE2\x82", token), "cut \xEF\xBF\xBD\xEF\xBF\xBD");
  // Three bytes of a four-byte character followed by a plain letter. Each of the three gets its
  // own replacement and the z survives, so decoding picks up again at the first byte that does not
  // belong.
  EXPECT_EQ(clean_error_line("a\xF0\x9F\x98z", token), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_EQ(clean_error_line("\xC0\xAF", token), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // Each of the 1200 characters takes two bytes. The cut is at 1000 characters, hence 2000 bytes;
  // a cut at 1000 bytes would keep only half of them. Serialising the result shows that no
  // character was split.
  std::string e;
  for (int i = 0; i < 1200; ++i) e += "\xC3\xA9";
  std::string kept = clean_error_line(e, token);
  EXPECT_EQ(kept.size(), 2000u);
  EXPECT_NO_THROW((void)Json(kept).dump());
  std::string ascii(999, 'x');
  EXPECT_EQ(clean_error_line(ascii + "\n", token), ascii + "\n");  // the line end within the 1000 stays
}

TEST(ErrorLine, OverlongLinesAreSkippedAndBlankLinesKeepTheLastOne) {
  LastErrorLine last;
  // The long line is dropped as a whole and reading goes on behind it, so "second" is still seen.
  // The line of spaces is blank after cleaning and does not replace the stored text.
  BufferedReader r = reader_of("first\n" + std::string(20000, 'x') + "\nsecond\n   \n");
  stderr_reader_loop(r, "t", last);
  EXPECT_EQ(last.text, "second\n");
}

struct UnwrapCase {
  const char* message;
  bool ok;
  Json value;  // or the error text
};

TEST(Unwrap, RepliesBecomeValuesOrTexts) {
  // A result object gets the caller's session id, replacing any id the reply brought, while an
  // array is left as it is. A missing result becomes null. Only a boolean true counts as success,
  // so the text "true" fails. The error message is used when it is text, and the general text
  // stands in when it is missing or a number.
  const UnwrapCase cases[] = {
      {R"({"v":1,"id":"a","ok":true,"result":{"x":1,"_sessionId":"theirs"}})", true, {{"x", 1}, {"_sessionId", "S"}}},
      {R"({"v":1,"id":"a","ok":true,"result":[1]})", true, Json::array({1})},
      {R"({"v":1,"id":"a","ok":true})", true, nullptr},
      {R"({"v":1,"id":"a","ok":false,"error":{"message":"no"}})", false, "no"},
      {R"({"v":1,"id":"a","ok":false,"error":{"message":""}})", false, ""},
      {R"({"v":1,"id":"a","ok":false,"error":{}})", false, text::kRequestFailed},
      {R"({"v":1,"id":"a","ok":"true","result":1})", false, text::kRequestFailed},
      {R"({"v":1,"id":"a","ok":false,"error":{"message":7}})", false, text::kRequestFailed},
  };
  for (const auto& c : cases) {
    std::atomic<bool> capturing{false}, tray{false};
    Json m = Json::parse(c.message);
    Reply r = unwrap_backend_response(m, "S", capturing, tray);
    EXPECT_EQ(r.ok(), c.ok) << c.message;
    if (r.ok()) {
      EXPECT_EQ(*r, c.value) << c.message;
    } else {
      // The error text is wrapped as JSON because the table keeps results and error texts in the
      // same field.
      EXPECT_EQ(Json(r.error()), c.value) << c.message;
    }
  }
}

TEST(Unwrap, FlagsFollowCaptureAndCloseToTray) {
  std::atomic<bool> capturing{false}, tray{false};
  // Index 2 means a recording is under way and -1 means there is none. The second call brings a
  // fraction and a text where an integer and a boolean belong, so both flags keep their values
  // from this one.
  read_backend_flags(Json::parse(R"({"hotkeyStatus":{"capturingIndex":2},"behavior":{"closeToTray":true}})"), capturing,
                     tray);
  EXPECT_TRUE(capturing.load());
  EXPECT_TRUE(tray.load());
  read_backend_flags(Json::parse(R"({"hotkeyStatus":{"capturingIndex":1.0},"behavior":{"closeToTray":"no"}})"),
                     capturing, tray);
  EXPECT_TRUE(capturing.load());  // a non-integer leaves it
  EXPECT_TRUE(tray.load());
  read_backend_flags(Json::parse(R"({"hotkeyStatus":{"capturingIndex":-1},"behavior":{"closeToTray":false}})"),
                     capturing, tray);
  EXPECT_FALSE(capturing.load());
  EXPECT_FALSE(tray.load());
}

// A child process under the test's control. With exit_on_kill false the kill call still reports
// success but the process stays, which is the case where the caller has to give up.
struct FakeChild final : os::ChildControl {
  std::atomic<bool> exited{false};
  bool exit_on_kill = true;
  int kills = 0;
  bool try_wait() override { return exited.load(); }
  fw::Status kill() override {
    ++kills;
    if (exit_on_kill) exited = true;
    return {};
  }
};

TEST(ChildExit, WaitsThreeSecondsThenKillsThenOneMore) {
  for (bool dies : {true, false}) {
    FakeClock clock;
    FakeChild child;
    child.exit_on_kill = dies;
    auto done =
        std::async(std::launch::async, [&] { return ensure_previous_backend_exited(child, clock, clock.now() + 3s); });
    // The wait has to be registered on the fake clock before time moves, so that the three seconds
    // are counted from the starting time.
    ASSERT_TRUE(clock.await_waiters(1));
    clock.advance(2999ms);
    // These 20 ms are real time. They give the other thread a chance to finish too early, 1 ms of
    // fake time before the limit.
    EXPECT_EQ(done.wait_for(20ms), std::future_status::timeout);
    EXPECT_EQ(child.kills, 0);
    // Counted before the last millisecond passes, so that the wait begun after the kill can be
    // told from the earlier ones.
    auto waits = clock.waits_started();
    clock.advance(1ms);
    if (!dies) {
      ASSERT_TRUE(clock.await_waits_started(waits));  // the wait after the kill
      clock.advance(999ms);
      EXPECT_EQ(done.wait_for(20ms), std::future_status::timeout);
      clock.advance(1ms);
    }
    fw::Status s = done.get();
    EXPECT_EQ(child.kills, 1);
    EXPECT_EQ(s.ok(), dies);
    if (!dies) {
      EXPECT_EQ(s.error(), text::kNotExited);
    }
  }
}

}  // namespace
}  // namespace plinkard::backend
