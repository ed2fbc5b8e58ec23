"""The simulated player on its own, stepped through time by hand."""

import unittest

from support import valid_state_snapshot

from controller import capture, hotkeys, playback
from controller.model import Model
from controller.volume import SETTINGS_ERROR, SETTINGS_EXTRAS_CONFLICT, SETTINGS_LEVELS_ERROR
from controller.wire import ServiceError


class Recorder:
    def __init__(self):
        self.messages = []

    def __call__(self, message):
        self.messages.append(message)

    def take(self, kind):
        taken = [m["data"] for m in self.messages if m.get("event") == kind]
        self.messages = [m for m in self.messages if m.get("event") != kind]
        return taken


def make(**kw):
    out = Recorder()
    model = Model(out, frame_hz=kw.pop("frame_hz", 1.0), **kw)
    model.frames_wanted = False
    return model, out


def act(model, action):
    model.call("volume.action", {"action": action})


class Playback(unittest.TestCase):
    def test_position_advances_while_playing_and_stops_at_the_end(self):
        m, out = make()
        m.advance_to(100.25)
        self.assertAlmostEqual(m.snapshot()["media"]["positionSeconds"], 100.25)
        positions = [s["media"]["positionSeconds"] for s in out.take("state")]
        self.assertEqual(positions, [float(i) for i in range(1, 101)], "one state a second while playing")
        m.advance_to(600)
        s = m.snapshot()
        self.assertEqual((s["playing"], s["media"]["positionSeconds"]), (False, 482.0))
        m.call("media.toggle", {})
        self.assertEqual(
            (m.playing, m.snapshot()["media"]["positionSeconds"]), (True, 0.0), "play at the end starts the track again"
        )

    def test_pause_holds_the_position(self):
        m, out = make()
        m.advance_to(10)
        m.call("media.toggle", {})
        m.advance_to(50)
        self.assertEqual(m.snapshot()["media"]["positionSeconds"], 10.0)
        self.assertEqual([n["title"] for n in out.take("notification")], ["Playback paused"])

    def test_next_and_previous_wrap_over_three_tracks(self):
        cases = [("media.next", 0, 1), ("media.next", 2, 0), ("media.previous", 0, 2), ("media.previous", 1, 0)]
        for method, start, end in cases:
            with self.subTest(method=method, start=start):
                m, out = make()
                m.track = start
                m.advance_to(30)
                s = m.call(method, {})
                self.assertEqual((s["track"], s["media"]["positionSeconds"]), (end, 0.0))
                self.assertEqual(s["media"]["durationSeconds"], (482, 317, 471)[end])
                self.assertEqual(out.take("notification")[-1]["title"], "Track changed")

    def test_seek_checks_the_track_and_clamps(self):
        track = ["Tidal Lanterns", "Harbor Static", "Tides", 482]
        m, _ = make()
        self.assertEqual(m.call("media.seek", {"seconds": 900, "track": track})["media"]["positionSeconds"], 482.0)
        errors = [
            ({"seconds": 5, "track": ["Solstice Run", "Vela Park", "Solstice", 317]}, playback.TRACK_CHANGED),
            ({"seconds": 5, "track": track[:3] + [481]}, playback.TRACK_CHANGED),
            ({"seconds": 5}, playback.TRACK_UNKNOWN),
            ({"seconds": "5", "track": track}, "Invalid playback position"),
        ]
        for params, message in errors:
            with self.subTest(params=params):
                with self.assertRaisesRegex(ServiceError, "^" + message + "$"):
                    m.call("media.seek", params)


class Volume(unittest.TestCase):
    def test_cycle_and_its_tools(self):
        # (steps, cycleIndex after, volume after) from the defaults: levels 10 25 50 100, index -1
        cases = [
            (["cycle"], 0, 10),
            (["cycle"] * 5, 0, 10),
            (["cycleBack"], 3, 100),
            (["cycle", "cycle", "cycleBack"], 0, 10),
            (["cycle", "cycle", "cycleReset"], -1, 25),
            (["cycle", "cycle", "cycleReset", "cycle"], 0, 10),
        ]
        for steps, index, volume in cases:
            with self.subTest(steps=steps):
                m, _ = make()
                for step in steps:
                    if step == "cycle":
                        m.call("volume.cycle", {})
                    else:
                        act(m, step)
                self.assertEqual((m.cycle_index, m.volume), (index, volume))

    def test_mute_step_and_ab(self):
        # (start volume, actions, end volume)
        cases = [
            (30, ["mute"], 0),
            (30, ["mute", "mute"], 30),
            (0, ["mute"], 50),  # nothing remembered yet: 50
            (98, ["stepUp"], 100),
            (3, ["stepDown"], 0),
            (25, ["ab"], 50),
            (40, ["ab"], 25),
            (25, ["ab", "ab"], 25),
        ]
        for start, actions, end in cases:
            with self.subTest(start=start, actions=actions):
                m, _ = make()
                m.volume = start
                for a in actions:
                    act(m, a)
                self.assertEqual(m.volume, end)

    def test_volume_set_rounds_clamps_and_refuses_non_numbers(self):
        m, _ = make()
        for percent, expected in ((40.5, 41), (-3, 0), (250, 100)):
            self.assertEqual(m.call("volume.set", {"percent": percent})["volume"], expected)
        for params in ({"percent": True}, {"percent": "40"}, {}, {"percent": 5, "notify": "no"}):
            with self.subTest(params=params), self.assertRaisesRegex(ServiceError, "^Invalid volume$"):
                m.call("volume.set", params)
        with self.assertRaisesRegex(ServiceError, "^Invalid preset$"):
            m.call("volume.preset", {"index": 4})
        with self.assertRaisesRegex(ServiceError, "^" + hotkeys.UNSUPPORTED_ACTION + "$"):
            act(m, "louder")


class DuckAndFade(unittest.TestCase):
    def test_duck_lowers_counts_down_restores_and_notices(self):
        m, out = make()
        m.volume = 60
        act(m, "duck")
        self.assertEqual((m.volume, m.snapshot()["duckRemaining"]), (10, 15))
        m.advance_to(5.5)
        self.assertEqual(m.snapshot()["duckRemaining"], 10)
        act(m, "duck")  # a second duck keeps the volume to restore and restarts the timer
        m.advance_to(20.0)
        self.assertEqual((m.volume, m.snapshot()["duckRemaining"]), (10, 1))
        m.advance_to(20.5)
        s = m.snapshot()
        self.assertEqual((s["volume"], s["duckRemaining"]), (60, 0))
        notes = out.take("notification")
        self.assertEqual(
            [(n["key"], n["title"]) for n in notes],
            [("duck", "Temporary duck started")] * 2 + [("duck", "Temporary duck finished")],
        )
        self.assertEqual(notes[0]["detail"], "Up to 10% for 15s")
        self.assertEqual(notes[-1]["detail"], "Restored Spotify volume · 60%")
        remaining = [st["duckRemaining"] for st in out.take("state")]
        shown = [r for i, r in enumerate(remaining) if i == 0 or r != remaining[i - 1]]
        self.assertEqual(shown[-4:], [3, 2, 1, 0], "each whole second is shown once")

    def test_manual_volume_cancels_the_duck_without_restoring(self):
        m, out = make()
        act(m, "duck")
        m.call("volume.set", {"percent": 33})
        m.advance_to(60)
        self.assertEqual((m.volume, m.duck), (33, None))
        self.assertNotIn("Temporary duck finished", [n["title"] for n in out.take("notification")])

    def test_fade_steps_linearly_and_completes(self):
        m, out = make()
        act(m, "fade")  # 50 -> 0 over 20 s
        m.advance_to(10.0)
        self.assertEqual((m.volume, m.snapshot()["fadeRemaining"]), (25, 10))
        m.advance_to(12.34)
        self.assertEqual(m.volume, 19)  # the step at 12.3 s: 19.25
        m.advance_to(20.0)
        self.assertEqual((m.volume, m.fade), (0, None))
        note = out.take("notification")[-1]
        self.assertEqual(
            (note["key"], note["title"], note["detail"]), ("fade", "Gradual fade complete", "Spotify volume · 0%")
        )
        self.assertTrue(all(valid_state_snapshot(s, False) for s in out.take("state")))

    def test_fade_cancel_stops_at_the_current_level(self):
        m, out = make()
        act(m, "fade")
        m.advance_to(4.0)
        act(m, "fadeCancel")
        m.advance_to(40)
        self.assertEqual((m.volume, m.snapshot()["fadeRemaining"]), (40, 0))
        self.assertEqual(out.take("notification")[-1]["title"], "Gradual fade stopped")

    def test_duck_stops_a_fade_and_a_fade_stops_a_duck(self):
        m, _ = make()
        act(m, "fade")
        act(m, "duck")
        self.assertIsNone(m.fade)
        act(m, "fade")
        self.assertIsNone(m.duck)


class Notices(unittest.TestCase):
    # action -> (key, title, category) of its notice
    CASES = {
        "mute": ("volume", "Spotify muted", "volume"),
        "stepUp": ("volume", "Volume increased", "volume"),
        "stepDown": ("volume", "Volume decreased", "volume"),
        "ab": ("volume", "A/B volume switched", "actions"),
        "cycleBack": ("volume", "Previous cycle step", "actions"),
        "cycleReset": ("cycleReset", "Cycle position reset", "actions"),
        "fadeCancel": ("fade", "Gradual fade stopped", "actions"),
        "duck": ("duck", "Temporary duck started", "actions"),
        "fade": ("fade", "Gradual fade started", "actions"),
    }

    def test_listening_action_notices(self):
        for action, (key, title, category) in self.CASES.items():
            with self.subTest(action):
                m, out = make()
                act(m, action)
                [note] = out.take("notification")
                self.assertEqual(
                    (note["key"], note["title"], note["category"], note["kind"]), (key, title, category, "success")
                )
                self.assertLessEqual(len(note["detail"].encode()), 240)

    def test_preset_and_cycle_notices(self):
        m, out = make()
        m.call("volume.preset", {"index": 1})
        m.call("volume.cycle", {})
        self.assertEqual(
            [(n["title"], n["detail"]) for n in out.take("notification")],
            [("Volume preset", "Spotify volume · 25%"), ("Volume cycle", "Spotify volume · 10%")],
        )


class Settings(unittest.TestCase):
    def test_patch_errors(self):
        cases = [
            ({"presets": [1, 2, 3, 4, 5]}, SETTINGS_LEVELS_ERROR),
            ({"cycleLevels": [1, 2, 3, 101]}, SETTINGS_LEVELS_ERROR),
            ({"presets": [1, 2, 3, 4.0]}, SETTINGS_LEVELS_ERROR),
            ({"hotkeys": ["ctrl+alt+1", " CTRL+ALT+1 ", "", ""]}, SETTINGS_ERROR),
            ({"cycleHotkey": "ctrl+alt+2"}, SETTINGS_ERROR),
            ({"hotkeys": "abcd"}, SETTINGS_ERROR),
            ({"cycleMode": "other"}, SETTINGS_ERROR),
            ({"volume": 3}, SETTINGS_ERROR),
            ({"hotkeys": ["ctrl+alt+m", "", "", ""]}, SETTINGS_EXTRAS_CONFLICT),
        ]
        for patch, message in cases:
            with self.subTest(patch=patch):
                m, _ = make()
                m.extras["bindings"]["mute"] = "ctrl+alt+m"
                with self.assertRaisesRegex(ServiceError, "^" + message + "$"):
                    m.call("settings.patch", {"patch": patch})
                self.assertEqual(m.hotkeys[0], "ctrl+alt+1", "a refused patch changes nothing")

    def test_patch_normalises_chords(self):
        m, _ = make()
        s = m.call("settings.patch", {"patch": {"hotkeys": [" Ctrl+Alt+Q ", "", "", ""], "presets": [1, 2, 3, 4]}})
        self.assertEqual((s["hotkeys"], s["presets"]), (["ctrl+alt+q", "", "", ""], [1, 2, 3, 4]))

    def test_extras_patch_and_whole_record(self):
        m, _ = make()
        m.extras["bindings"]["duck"] = "ctrl+d"
        s = m.call("extras.patch", {"patch": {"duckSeconds": 30}})
        self.assertEqual((s["extras"]["duckSeconds"], s["extras"]["bindings"]["duck"]), (30, "ctrl+d"))
        record = hotkeys.copy_extras(hotkeys.DEFAULT_EXTRAS)
        record["bindings"]["fade"] = " Ctrl+F "
        s = m.call("extras.patch", {"settings": record})
        self.assertEqual((s["extras"]["bindings"]["fade"], s["extras"]["bindings"]["duck"]), ("ctrl+f", ""))
        bad = [
            {"patch": {"step": 0}},
            {"patch": {"duckSeconds": 301}},
            {"patch": {"extra": 1}},
            {"patch": {"bindings": {"mute": "ctrl+alt+1"}}},  # a preset's chord
            {"patch": {"bindings": {"mute": "ctrl+f"}}},  # fade's chord
            {"settings": {"step": 5}},
            {},
        ]
        for params in bad:
            with self.subTest(params=params), self.assertRaisesRegex(ServiceError, "^" + hotkeys.EXTRAS_ERROR + "$"):
                m.call("extras.patch", params)

    def test_behaviour_patch(self):
        m, _ = make()
        self.assertEqual(
            m.call("behavior.patch", {"patch": {"startMinimized": True}})["behavior"],
            {"closeToTray": False, "startMinimized": True},
        )
        for patch in ({"closeToTray": 1}, {"other": True}, {}, None):
            with self.subTest(patch=patch), self.assertRaises(ServiceError):
                m.call("behavior.patch", {"patch": patch})


class ShortcutRecording(unittest.TestCase):
    def test_capture_records_a_free_chord_into_its_slot(self):
        # (slot, where the chord lands)
        cases = [
            (0, lambda m: m.hotkeys[0]),
            (4, lambda m: m.cycle_hotkey),
            (8, lambda m: m.extras["bindings"]["duck"]),
        ]
        for slot, where in cases:
            with self.subTest(slot=slot):
                m, _ = make(capture_seconds=2.0)
                m.hotkeys[1] = "ctrl+alt+shift+1"
                s = m.call("hotkey.capture", {"index": slot})
                self.assertEqual(s["hotkeyStatus"]["capturingIndex"], slot)
                m.advance_to(2.0)
                self.assertEqual(where(m), "ctrl+alt+shift+2")
                self.assertEqual(m.snapshot()["hotkeyStatus"]["capturingIndex"], -1)

    def test_cancel_and_bad_slot(self):
        m, _ = make()
        m.call("hotkey.capture", {"index": 3})
        s = m.call("hotkey.cancel", {})
        self.assertEqual(
            (s["hotkeyStatus"]["capturingIndex"], s["hotkeyStatus"]["message"]), (-1, "Capture cancelled.")
        )
        m.advance_to(60)
        self.assertEqual(m.hotkeys[3], "ctrl+alt+4")
        for index in (-1, 14, "1", True):
            with self.subTest(index=index), self.assertRaises(ServiceError):
                m.call("hotkey.capture", {"index": index})


class Devices(unittest.TestCase):
    def test_route_needs_a_selection(self):
        m, _ = make()
        with self.assertRaisesRegex(ServiceError, "first"):
            m.call("device.route", {})
        with self.assertRaises(ServiceError):
            m.call("device.select", {"index": len(playback.DEVICES)})
        m.call("device.select", {"index": 1})
        s = m.call("device.route", {})
        self.assertEqual(s["devices"]["selected"], 1)
        self.assertIn(playback.DEVICES[1], s["devices"]["status"])


class Frames(unittest.TestCase):
    def test_synthetic_frame_limits_and_silence(self):
        for track in range(3):
            for t in (0.0, 0.3, 1.349, 77.7):
                bands, wave = capture.synth_frame(track, t, True)
                self.assertEqual((len(bands), len(wave)), (64, 256))
                self.assertTrue(all(0 <= b <= 1 for b in bands) and all(-1 <= w <= 1 for w in wave))
        self.assertEqual(capture.synth_frame(1, 2.0, False), ([0.0] * 64, [0.0] * 256))

    def test_frame_timestamps_follow_the_clock(self):
        m, out = make(frame_hz=10.0, epoch_ms=1000)
        m.frames_wanted = True
        m.advance_to(0.5)
        self.assertEqual([f["timestamp"] for f in out.take("frame")], [1100, 1200, 1300, 1400, 1500])

    def test_after_a_stall_only_the_latest_frame_goes_out(self):
        m, out = make(frame_hz=10.0, epoch_ms=0, drop_late_frames=True)
        m.frames_wanted = True
        m.advance_to(0.2)
        m.advance_to(60.05)
        self.assertEqual([f["timestamp"] for f in out.take("frame")], [100, 200, 60000])
        m.advance_to(60.2)
        self.assertEqual([f["timestamp"] for f in out.take("frame")], [60100, 60200])


if __name__ == "__main__":
    unittest.main()
