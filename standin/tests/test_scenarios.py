"""The scripted faults that the shell's tests switch on with PLINKARD_STANDIN_SCENARIO."""

import json
import signal
import time
import unittest

from support import WAIT, ServiceProcess, as_result, valid_state_snapshot

from controller import playback, scenarios, wire

LIMIT = 8388608


def scenario(name, **extra):
    env = {"PLINKARD_STANDIN_SCENARIO": name}
    env.update({"PLINKARD_STANDIN_" + k.upper(): str(v) for k, v in extra.items()})
    return ServiceProcess(env=env)


class BrokenReplyLines(unittest.TestCase):
    """The trigger's reply line is replaced; what the shell then reads, byte for byte."""

    CASES = [
        ("blank-line", lambda line, rid: line == b"\n"),
        ("space-line", lambda line, rid: line.strip() == b"" and line != b"\n"),
        ("non-json-line", lambda line, rid: line == b"this is not json\n"),
        ("v-text", lambda line, rid: json.loads(line)["v"] == "1" and json.loads(line)["id"] == rid),
        ("error-no-message", lambda line, rid: json.loads(line) == {"v": 1, "id": rid, "ok": False, "error": {}}),
        (
            "error-empty-message",
            lambda line, rid: json.loads(line) == {"v": 1, "id": rid, "ok": False, "error": {"message": ""}},
        ),
    ]

    def test_each_broken_line(self):
        for name, check in self.CASES:
            with self.subTest(name), scenario(name) as s:
                s.result("state.get")  # other methods are untouched
                rid = s.send("media.next")
                while True:
                    line = s.raw_line()
                    if not line.startswith(b'{"v":1,"event"'):
                        break
                self.assertTrue(check(line, rid), line[:200])


class LineDepth(unittest.TestCase):
    def test_reply_at_the_nesting_limit_and_a_state_far_past_it(self):
        def depth(line):
            deepest = level = 0
            in_text = escaped = False
            for c in line.decode():
                if in_text:
                    escaped, in_text = (False, True) if escaped else (c == "\\", c != '"')
                elif c == '"':
                    in_text = True
                elif c in "[{":
                    level += 1
                    deepest = max(deepest, level)
                elif c in "]}":
                    level -= 1
            return deepest

        for name, deepest, first in (
            ("limit-depth-line", wire.SHELL_NESTING_LIMIT, b'{"id"'),
            ("deep-line", 100001, b'{"data"'),
        ):
            with self.subTest(name), scenario(name) as s:
                s.send("media.next")
                while True:
                    line = s.raw_line()
                    if not line.startswith(b'{"v":1,"event"'):
                        break
                self.assertTrue(line.startswith(first), line[:80])
                self.assertEqual(depth(line), deepest)


class LineSize(unittest.TestCase):
    def test_reply_lines_at_and_one_past_the_limit(self):
        for name, size in (("limit-line", LIMIT), ("oversize-line", LIMIT + 1)):
            with self.subTest(name), scenario(name) as s:
                rid = s.send("media.next")
                while True:
                    line = s.raw_line()
                    reply = json.loads(line)
                    if "id" in reply:
                        break
                self.assertEqual(len(line), size)
                self.assertTrue(line.endswith(b" \n"))
                self.assertEqual(reply["id"], rid)
                self.assertTrue(valid_state_snapshot(as_result(reply["result"]), require_session=True))


class OddReplies(unittest.TestCase):
    """Lines the shell must take in its stride: every one is followed by the real reply."""

    def messages_until_reply(self, s, rid):
        seen = []
        while True:
            message = s.next_message()
            if message.get("id") == rid:
                return seen, message
            if "event" not in message or message["event"] not in ("state", "notification", "frame"):
                seen.append(message)

    def test_each_odd_line(self):
        cases = [
            ("stray-reply", lambda seen, reply, rid: [m["id"] for m in seen] == ["never-issued-" + rid]),
            (
                "unknown-event",
                lambda seen, reply, rid: (
                    seen == [{"v": 1, "event": "mystery", "data": {}}, {"v": 1, "data": {"no": "event"}}]
                ),
            ),
            ("foreign-session", lambda seen, reply, rid: reply["result"]["_sessionId"] == "not-this-session"),
            ("number-result", lambda seen, reply, rid: reply["result"] == 42),
        ]
        for name, check in cases:
            with self.subTest(name), scenario(name) as s:
                rid = s.send("media.next")
                seen, reply = self.messages_until_reply(s, rid)
                self.assertIs(reply["ok"], True)
                self.assertTrue(check(seen, reply, rid), (seen, reply))


class Timing(unittest.TestCase):
    def test_no_reply_swallows_the_trigger_only(self):
        with scenario("no-reply") as s:
            s.send("media.next")
            state = s.result("state.get")  # would raise on the swallowed request's reply
            self.assertEqual(state["track"], 0, "a swallowed request is not carried out")

    def test_late_reply_comes_after_later_requests(self):
        with scenario("late-reply", late_ms=300) as s:
            late = s.send("media.next")
            first = s.send("state.get")
            seen = []
            while len(seen) < 2:
                message = s.next_message()
                if "id" in message:
                    seen.append(message["id"])
            self.assertEqual(seen, [first, late])

    def test_hold_releases_the_batch_once_full(self):
        with scenario("hold", hold_count=3, hold_ms=0) as s:
            held = [s.send("media.next"), s.send("media.next")]
            s.result("state.get")  # answered while two are held
            held.append(s.send("media.next"))
            replies = []
            while len(replies) < 3:
                message = s.next_message()
                if "id" in message:
                    replies.append(message["id"])
            self.assertEqual(replies, held)

    def test_fault_count_limits_how_often_it_fires(self):
        with scenario("error-empty-message", fault_count=1) as s:
            self.assertEqual(s.call("media.next")["error"], {"message": ""})
            self.assertIs(s.call("media.next")["ok"], True)

    def test_star_triggers_on_every_method(self):
        with scenario("error-no-message", fault_method="*") as s:
            self.assertEqual(s.call("state.get")["error"], {})


class Exits(unittest.TestCase):
    def test_scripted_exits_and_their_error_lines(self):
        cases = [
            ("crash", []),
            ("token-stderr", None),  # checked below: the token twice on one line
            ("stderr-long", ["\u00e9".encode() * 1200]),
            ("stderr-overlong", [b"x" * 20000, scenarios.OVERLONG_FOLLOW_LINE.encode()]),
            ("stderr-bad-utf8", [b"Stand-in diagnostic with bad bytes: \xff\xfe end"]),
        ]
        for name, expected in cases:
            with self.subTest(name), scenario(name) as s:
                s.result("state.get")
                s.send("media.next")
                self.assertEqual(s.proc.wait(WAIT), 1)
                lines = [line.rstrip(b"\n") for line in s.stderr_lines()]
                if expected is None:
                    self.assertEqual(len(lines), 1)
                    self.assertEqual(lines[0].count(s.token.encode()), 2)
                else:
                    self.assertEqual(lines, expected)
                with self.assertRaises(EOFError):
                    while True:
                        self.assertNotIn("id", s.next_message())

    def test_exit_at_start_after_one_error_line(self):
        with scenario("exit-at-start") as s:
            self.assertEqual(s.proc.wait(WAIT), 3)
            self.assertEqual(s.stderr_lines(), [(scenarios.START_FAILURE_LINE + "\n").encode()])
            with self.assertRaises(EOFError):
                s.raw_line()

    def test_ignore_shutdown_outlives_shutdown_end_of_input_and_sigterm(self):
        with scenario("ignore-shutdown", linger_s=30) as s:
            self.assertIs(s.call("app.shutdown")["ok"], True)
            self.assertIs(s.call("state.get")["ok"], True, "still serving after app.shutdown")
            s.end_input()
            s.proc.send_signal(signal.SIGTERM)
            time.sleep(0.3)
            self.assertIsNone(s.proc.poll())
            s.proc.kill()
            self.assertEqual(s.proc.wait(WAIT), -signal.SIGKILL)


class BadState(unittest.TestCase):
    def test_invalid_snapshot_on_the_trigger_then_recovery(self):
        with scenario("invalid-snapshot") as s:
            s.next_message()
            result = s.result("media.next")
            self.assertFalse(valid_state_snapshot(as_result(result), require_session=True))
            events = s.take_events("state")
            self.assertTrue(events)
            self.assertFalse(any(valid_state_snapshot(e["data"], require_session=False) for e in events))
            self.assertTrue(valid_state_snapshot(as_result(s.result("state.get")), require_session=True))

    def test_invalid_snapshot_everywhere_with_star(self):
        with scenario("invalid-snapshot", fault_method="*") as s:
            self.assertFalse(valid_state_snapshot(s.next_message()["data"], require_session=False))
            self.assertFalse(valid_state_snapshot(as_result(s.result("state.get")), require_session=True))

    def test_revision_mismatch_only_on_the_triggered_event(self):
        with scenario("revision-mismatch") as s:
            s.next_message()
            s.result("media.next")
            s.result("media.previous")
            events = s.take_events("state")
            self.assertEqual([e["revision"] - e["data"]["_revision"] for e in events], [-1, 0])
            self.assertTrue(all(valid_state_snapshot(e["data"], require_session=False) for e in events))

    def test_bad_frames_demand_reply(self):
        with scenario("bad-frames-demand") as s:
            self.assertEqual(s.result("frames.demand", {"enabled": False}), {"enabled": "yes"})
            self.assertTrue(valid_state_snapshot(as_result(s.result("media.next")), require_session=True))


class SpotifyClosed(unittest.TestCase):
    def test_valid_but_unavailable_state_and_refused_playback(self):
        with scenario("spotify-closed") as s:
            state = s.result("state.get")
            self.assertTrue(valid_state_snapshot(as_result(state), require_session=True))
            self.assertEqual((state["available"], state["volume"], state["artwork"]), (False, None, ""))
            for method, params in (("media.next", {}), ("volume.set", {"percent": 5}), ("volume.cycle", {})):
                self.assertEqual(s.call(method, params)["error"], {"message": playback.SPOTIFY_UNAVAILABLE})
            s.advance(1.0)
            self.assertEqual(s.take_events("frame"), [])


if __name__ == "__main__":
    unittest.main()
