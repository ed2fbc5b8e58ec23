"""The service over its pipes: the replies and events the shell and the interface accept."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from support import DROP, SERVICE, WAIT, ServiceProcess, as_result, valid_state_snapshot

SEEK_TRACK = ["Tidal Lanterns", "Harbor Static", "Tides", 482]

# (method, params, what the result is)
EVERY_METHOD = [
    ("state.get", {}, "snapshot"),
    ("media.toggle", {}, "snapshot"),
    ("media.toggle", {}, "snapshot"),
    ("media.seek", {"seconds": 120.5, "track": SEEK_TRACK}, "snapshot"),
    ("volume.set", {"percent": 40}, "snapshot"),
    ("volume.set", {"percent": 41, "notify": False, "queuedAck": True}, "ack"),
    ("volume.preset", {"index": 2}, "snapshot"),
    ("volume.cycle", {}, "snapshot"),
    ("volume.action", {"action": "mute"}, "snapshot"),
    ("settings.patch", {"patch": {"cycleMode": "replacePreset4"}}, "snapshot"),
    ("behavior.patch", {"patch": {"closeToTray": True}}, "snapshot"),
    ("extras.patch", {"patch": {"step": 7}}, "snapshot"),
    ("capture.configure", {"enabled": True}, "snapshot"),
    ("hotkey.capture", {"index": 5}, "snapshot"),
    ("hotkey.cancel", {}, "snapshot"),
    ("device.refresh", {}, "snapshot"),
    ("device.select", {"index": 1}, "snapshot"),
    ("device.route", {}, "snapshot"),
    ("media.next", {}, "snapshot"),
    ("media.previous", {}, "snapshot"),
    ("visualizer.presets", {}, "presets"),
    ("frames.demand", {"enabled": False}, "demand"),
]


class Handshake(unittest.TestCase):
    def test_first_state_event_and_state_get_pass_the_shell_checks(self):
        with ServiceProcess() as s:
            first = s.next_message()
            self.assertEqual(first["event"], "state")
            self.assertEqual(first["revision"], first["data"]["_revision"])
            self.assertTrue(valid_state_snapshot(first["data"], require_session=False))

            state = s.result("state.get")
            self.assertNotIn("_sessionId", state, "the shell adds the session, the service does not")
            self.assertTrue(valid_state_snapshot(as_result(state), require_session=True))
            self.assertTrue(state["artwork"].startswith("data:image/png;base64,"))
            self.assertEqual((state["error"], state["duckRemaining"], state["fadeRemaining"]), ("", 0, 0))
            self.assertEqual(state["hotkeyStatus"]["capturingIndex"], -1)
            self.assertEqual(state["media"]["durationSeconds"], 482)


class EveryMethod(unittest.TestCase):
    def test_each_method_answers_in_the_shape_the_shell_accepts(self):
        with ServiceProcess() as s:
            last_revision = 0
            for method, params, kind in EVERY_METHOD:
                with self.subTest(method=method, params=params):
                    reply = s.call(method, params)
                    self.assertEqual(reply["v"], 1)
                    self.assertIs(reply["ok"], True, reply)
                    result = reply["result"]
                    if kind == "snapshot":
                        self.assertTrue(valid_state_snapshot(as_result(result), require_session=True), result)
                    elif kind == "ack":
                        self.assertEqual(result, {"queuedVolume": params["percent"]})
                    elif kind == "demand":
                        self.assertEqual(result, {"enabled": params["enabled"]})
                    else:
                        self.assertEqual(result["format"], "quorvane/visualizer-presets")
                        self.assertEqual(result["version"], 10)
                        self.assertTrue(result["presets"])
                    for event in s.take_events("state"):
                        self.assertEqual(event["revision"], event["data"]["_revision"])
                        self.assertGreater(event["revision"], last_revision)
                        last_revision = event["revision"]
                        self.assertTrue(valid_state_snapshot(event["data"], require_session=False))
                    for note in s.take_events("notification"):
                        self.assertNotIn(None, [note["data"].get(k) for k in ("id", "key", "title", "detail")])

    def test_action_reply_carries_the_revision_of_its_state_event(self):
        with ServiceProcess() as s:
            result = s.result("volume.preset", {"index": 0})
            events = s.take_events("state")
            self.assertEqual(events[-1]["data"]["_revision"], result["_revision"])
            self.assertEqual(result["volume"], 10)


class QueuedVolume(unittest.TestCase):
    def test_ack_is_exactly_the_queued_volume_and_the_state_follows(self):
        with ServiceProcess() as s:
            s.next_message()
            reply = s.call("volume.set", {"percent": 37, "notify": False, "queuedAck": True})
            self.assertEqual(reply["result"], {"queuedVolume": 37})
            self.assertEqual([e["data"]["volume"] for e in s.take_events("state")], [37])
            self.assertEqual(s.take_events("notification"), [], "notify false raises no notice")

    def test_notify_raises_the_volume_notice(self):
        with ServiceProcess() as s:
            state = s.result("volume.set", {"percent": 64, "notify": True})
            self.assertEqual(state["volume"], 64)
            notes = [n["data"] for n in s.take_events("notification")]
            self.assertEqual(
                notes,
                [
                    {
                        "id": notes[0]["id"],
                        "key": "volume",
                        "title": "Spotify volume",
                        "detail": "64%",
                        "category": "volume",
                        "kind": "success",
                    }
                ],
            )


class Refusals(unittest.TestCase):
    CASES = [
        ("wrong token", {"token": "not-the-token"}, "Invalid request token"),
        ("token missing", {"token": DROP}, "Invalid request token"),
        ("v as text", {"v": "1"}, "Unsupported protocol version"),
        ("v as 1.0", {"v": 1.0}, "Unsupported protocol version"),
        ("v true", {"v": True}, "Unsupported protocol version"),
        ("params a list", {"params": []}, "Request params must be an object"),
        ("method missing", {"method": 7}, "Missing method"),
        ("unknown method", {"method": "media.shuffle"}, "Unknown controller method"),
        ("advance without manual clock is unknown", {"method": "standin.advance"}, "Unknown controller method"),
    ]

    def test_bad_requests_get_an_error_reply_and_change_nothing(self):
        with ServiceProcess(manual_clock=False) as s:
            before = s.result("state.get")
            for name, overrides, message in self.CASES:
                with self.subTest(name):
                    request = {"method": "volume.cycle", "params": {"seconds": 1}}
                    request.update(overrides)
                    reply = s.reply_to(s.send(**request))
                    self.assertEqual((reply["ok"], reply["error"]), (False, {"message": message}))
            after = s.result("state.get")
            self.assertEqual((after["volume"], after["cycleIndex"]), (before["volume"], before["cycleIndex"]))

    def test_lines_without_an_id_are_skipped_and_serving_goes_on(self):
        with ServiceProcess() as s:
            for junk in (b"not json\n", b"[1,2]\n", b'{"v":1,"method":"state.get"}\n', b"\n", b"\xff\xfe\n"):
                s.write_line(junk)
            self.assertTrue(s.result("state.get"))
            s.end_input()
            s.proc.wait(WAIT)
            self.assertTrue(any(b"Ignored" in line for line in s.stderr_lines()))


class Ending(unittest.TestCase):
    def test_shutdown_and_end_of_input_exit_at_once(self):
        for how in ("app.shutdown", "end of input"):
            with self.subTest(how), ServiceProcess(manual_clock=False) as s:
                if how == "app.shutdown":
                    reply = s.call("app.shutdown")
                    self.assertIs(reply["ok"], True)
                else:
                    s.end_input()
                self.assertEqual(s.proc.wait(WAIT), 0)

    def test_refuses_to_run_without_a_token_or_with_a_bad_setting(self):
        cases = [
            ({"QUORVANE_TOKEN": None}, b"QUORVANE_TOKEN"),
            ({"QUORVANE_TOKEN": ""}, b"QUORVANE_TOKEN"),
            ({"PLINKARD_STANDIN_SCENARIO": "nonsense"}, b"PLINKARD_STANDIN_SCENARIO"),
            ({"PLINKARD_STANDIN_SPEED": "fast"}, b"PLINKARD_STANDIN_SPEED"),
        ]
        for env, text in cases:
            with self.subTest(env=env), ServiceProcess(env=env) as s:
                self.assertEqual(s.proc.wait(WAIT), 2)
                self.assertTrue(any(text in line for line in s.stderr_lines()))


class LaunchLikeTheShell(unittest.TestCase):
    def test_runs_isolated_from_the_backend_folder_and_logs_without_the_token(self):
        backend = tempfile.mkdtemp(prefix="standin-backend-")
        try:
            script = os.path.join(backend, "service.py")
            shutil.copy(SERVICE, script)
            package = os.path.join(os.path.dirname(SERVICE), "controller")
            shutil.copytree(package, os.path.join(backend, "controller"), ignore=shutil.ignore_patterns("__pycache__"))
            log = os.path.join(backend, "requests.log")
            env = dict(
                os.environ,
                QUORVANE_TOKEN="0c4d6c2e-5a64-4c11-9a7e-4b0f3d7b1a55",
                PYTHONDONTWRITEBYTECODE="1",
                OPENBLAS_NUM_THREADS="4",
                PLINKARD_STANDIN_LOG=log,
            )
            line = json.dumps(
                {"v": 1, "id": "a", "token": env["QUORVANE_TOKEN"], "method": "state.get", "params": {}},
                sort_keys=True,
                separators=(",", ":"),
            )
            done = subprocess.run(
                [sys.executable, "-I", "-B", "-S", script],
                input=(line + "\n").encode(),
                cwd=backend,
                env=env,
                capture_output=True,
                timeout=WAIT,
            )
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn(b'"id":"a","ok":true', done.stdout)
            with open(log, encoding="utf-8") as f:
                text = f.read()
            records = [json.loads(r) for r in text.splitlines()]
            start = records[0]
            self.assertEqual(start["kind"], "start")
            self.assertEqual(os.path.realpath(start["cwd"]), os.path.realpath(backend))
            self.assertEqual(start["flags"], {"isolated": 1, "dontWriteBytecode": 1, "noSite": 1})
            self.assertEqual(start["env"], {"OPENBLAS_NUM_THREADS": "4", "PYTHONDONTWRITEBYTECODE": "1"})
            request = next(r for r in records if r["kind"] == "request")
            self.assertEqual(request["line"], line.replace(env["QUORVANE_TOKEN"], "[redacted]"))
            self.assertTrue(request["tokenOk"])
            self.assertNotIn(env["QUORVANE_TOKEN"], text)
            self.assertEqual(
                sorted(os.listdir(backend)), ["controller", "requests.log", "service.py"], "no bytecode written"
            )
            self.assertNotIn("__pycache__", os.listdir(os.path.join(backend, "controller")), "no bytecode written")
        finally:
            shutil.rmtree(backend)


class Frames(unittest.TestCase):
    def frames_after(self, s, seconds):
        s.advance(seconds)
        return [m["data"] for m in s.take_events("frame")]

    def test_thirty_frames_a_second_within_the_interface_limits(self):
        with ServiceProcess() as s:
            frames = self.frames_after(s, 1.0)
            self.assertEqual(len(frames), 30)
            stamps = [f["timestamp"] for f in frames]
            self.assertEqual(stamps, sorted(set(stamps)))
            for f in frames:
                self.assertEqual(f["source"], "spotify")
                self.assertEqual((len(f["bands"]), len(f["waveform"])), (64, 256))
                self.assertTrue(all(0 <= b <= 1 for b in f["bands"]))
                self.assertTrue(all(-1 <= w <= 1 for w in f["waveform"]))
            self.assertTrue(any(b > 0 for f in frames for b in f["bands"]))

    def test_frames_flow_only_while_demanded_and_captured(self):
        with ServiceProcess() as s:
            self.assertEqual(s.result("frames.demand", {"enabled": False}), {"enabled": False})
            self.assertEqual(self.frames_after(s, 2.0), [])
            self.assertEqual(s.result("frames.demand", {"enabled": True}), {"enabled": True})
            self.assertEqual(len(self.frames_after(s, 1.0)), 30, "resuming sends no burst of missed frames")
            s.result("capture.configure", {"enabled": False})
            self.assertEqual(self.frames_after(s, 1.0), [])
            s.result("capture.configure", {"enabled": True})
            s.result("media.toggle")  # pause: silence
            frames = self.frames_after(s, 0.5)
            self.assertEqual(len(frames), 15)
            self.assertTrue(all(b == 0 for f in frames for b in f["bands"] + f["waveform"]))

    def test_bad_demand_is_refused(self):
        with ServiceProcess() as s:
            reply = s.call("frames.demand", {"enabled": "no"})
            self.assertEqual(reply["error"], {"message": "Invalid frame demand"})


class RealClock(unittest.TestCase):
    def test_sped_up_clock_runs_the_duck_timer_by_itself(self):
        # 15 simulated seconds at 60x: the notice comes without any stepping.
        with ServiceProcess(
            env={"PLINKARD_STANDIN_SPEED": "60", "PLINKARD_STANDIN_FRAME_HZ": "1"}, manual_clock=False
        ) as s:
            s.result("volume.action", {"action": "duck"})
            while True:
                message = s.next_message()
                if (
                    message.get("event") == "notification"
                    and message["data"]["key"] == "duck"
                    and message["data"]["title"] == "Temporary duck finished"
                ):
                    break
            state = s.result("state.get")
            self.assertEqual((state["volume"], state["duckRemaining"]), (50, 0))
            self.assertGreater(state["media"]["positionSeconds"], 15)


if __name__ == "__main__":
    unittest.main()
