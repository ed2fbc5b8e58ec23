#!/usr/bin/env python3
"""Plinkard stand-in controller service.

Speaks the controller protocol on its standard streams (one JSON object per
line) with simulated Spotify playback: three sample tracks, volume, presets,
the volume cycle, listening actions with duck and fade timers, notices and
synthetic spectrum frames. Standard library only: the shell starts it as
`python -I -B -S service.py`, so nothing from this folder is importable.

Environment (see README.md): QUORVANE_TOKEN (required), and for tests the
PLINKARD_STANDIN_* variables that pick a fault scenario, the clock and a log.
"""

import base64
import hmac
import json
import math
import os
import signal
import struct
import sys
import threading
import time
import zlib

PROTOCOL_VERSION = 1
REQUEST_LINE_LIMIT = 1 << 20
# The shell refuses a line of more than this many bytes counting its "\n".
SHELL_LINE_LIMIT = 8388608
SHELL_NESTING_LIMIT = 128  # arrays and objects, the message itself included

FRAME_BANDS = 64
FRAME_SAMPLES = 256

ACTIONS = ("mute", "stepUp", "stepDown", "duck", "cycleBack", "cycleReset", "ab", "fade", "fadeCancel")
# Actions that leave a running duck and fade alone; every other one cancels both.
KEEPS_TIMERS = ("duck", "cycleReset", "fadeCancel")
# Capture slots: presets 0-3, the cycle 4, then the listening actions.
CAPTURE_SLOTS = 5 + len(ACTIONS)

DEFAULT_EXTRAS = {
    "step": 5,
    "duckPercent": 10,
    "duckSeconds": 15,
    "abA": 25,
    "abB": 50,
    "fadePercent": 0,
    "fadeSeconds": 20,
    "bindings": {a: "" for a in ACTIONS},
}
EXTRAS_RANGES = {
    "step": (1, 25),
    "duckPercent": (0, 100),
    "duckSeconds": (1, 300),
    "abA": (0, 100),
    "abB": (0, 100),
    "fadePercent": (0, 100),
    "fadeSeconds": (1, 300),
}
SETTINGS_KEYS = ("presets", "hotkeys", "cycleLevels", "cycleHotkey", "cycleMode")
CYCLE_MODES = ("separate", "replacePreset4")

DEVICES = ("Speakers (Stand-in Audio)", "Headphones (Stand-in Audio)", "Living room (Stand-in Cast)")

# Chords handed out by the simulated shortcut recorder, first free one wins.
CAPTURE_CHORDS = tuple("ctrl+alt+shift+" + k for k in "123456789abcdefghijklmnopqrstuvwxyz")

# Texts the shell passes unchanged to the small windows; the service uses these words.
SPOTIFY_UNAVAILABLE = "Spotify playback is unavailable"
UNSUPPORTED_ACTION = "Spotify does not currently support that action"
TRACK_CHANGED = "Track changed before seeking"
TRACK_UNKNOWN = "Track information unavailable"

SETTINGS_LEVELS_ERROR = "Use four volume levels from 0 to 100"
SETTINGS_ERROR = "That shortcut is already assigned, or a setting is invalid."
SETTINGS_EXTRAS_CONFLICT = "That shortcut is already assigned to a listening action."
EXTRAS_ERROR = "That shortcut is already assigned, or an action setting is invalid."


def _png(size, top, bottom, ring):
    """A small album cover: a vertical gradient with a soft ring."""
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = bytearray([0])
        f = y / (size - 1)
        for x in range(size):
            d = math.hypot(x - c, y - c) / c
            glow = max(0.0, 1.0 - abs(d - 0.55) / 0.12)
            for i in range(3):
                base = top[i] + (bottom[i] - top[i]) * f
                row.append(int(min(255.0, base + (ring[i] - base) * glow) + 0.5))
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
        + chunk(b"IEND", b"")
    )
    return "data:image/png;base64," + base64.b64encode(png).decode("ascii")


TRACKS = (
    {
        "title": "Tidal Lanterns",
        "artist": "Harbor Static",
        "album": "Tides",
        "durationSeconds": 482,
        "artwork": _png(32, (16, 52, 84), (42, 140, 160), (170, 235, 240)),
    },
    {
        "title": "Solstice Run",
        "artist": "Vela Park",
        "album": "Solstice",
        "durationSeconds": 317,
        "artwork": _png(32, (110, 36, 24), (236, 150, 64), (255, 224, 150)),
    },
    {
        "title": "Prism Weather",
        "artist": "The Glass Choir",
        "album": "Prism",
        "durationSeconds": 471,
        "artwork": _png(32, (40, 24, 96), (120, 80, 190), (214, 190, 255)),
    },
)

ORIGINAL_PRESETS = {
    "format": "quorvane/visualizer-presets",
    "version": 10,
    "presets": [
        {
            "name": "Original glow",
            "style": "neon",
            "color": "#8fe3ff",
            "intensity": 1.0,
            "smoothing": 0.55,
            "glow": 0.6,
        },
        {
            "name": "Original bars",
            "style": "spectrum",
            "color": "#ffb878",
            "intensity": 1.1,
            "smoothing": 0.4,
            "glow": 0.3,
        },
        {
            "name": "Original pulse",
            "style": "halo",
            "color": "#cab2ed",
            "intensity": 0.9,
            "smoothing": 0.6,
            "glow": 0.7,
        },
    ],
}


class ServiceError(Exception):
    """A refusal whose text goes back to the caller as the error message."""


def is_int(value):
    return type(value) is int


def is_number(value):
    return type(value) in (int, float) and math.isfinite(value)


def round_half_up(x):
    return int(math.floor(x + 0.5))


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def whole_seconds_left(seconds):
    # A hair of float error must not show one more second.
    return max(0, int(math.ceil(seconds - 1e-9)))


def norm_chord(chord):
    return chord.strip().lower()


def levels_ok(value):
    return isinstance(value, list) and len(value) == 4 and all(is_int(v) and 0 <= v <= 100 for v in value)


def chords_unique(chords):
    seen = set()
    for chord in chords:
        key = norm_chord(chord)
        if not key:
            continue
        if key in seen:
            return False
        seen.add(key)
    return True


def settings_ok(s):
    """The controller settings check: levels, chord lengths, unique chords, mode."""
    if not (levels_ok(s.get("presets")) and levels_ok(s.get("cycleLevels"))):
        return False
    hotkeys = s.get("hotkeys")
    if not (
        isinstance(hotkeys, list) and len(hotkeys) == 4 and all(isinstance(h, str) and len(h) <= 80 for h in hotkeys)
    ):
        return False
    cycle = s.get("cycleHotkey")
    if not (isinstance(cycle, str) and len(cycle) <= 80):
        return False
    if s.get("cycleMode") not in CYCLE_MODES:
        return False
    return chords_unique(hotkeys + [cycle])


def extras_ok(extras, hotkeys, cycle_hotkey):
    """The listening-action check: ranges, exactly nine bindings, no chord used twice."""
    if not isinstance(extras, dict) or set(extras) != set(EXTRAS_RANGES) | {"bindings"}:
        return False
    for key, (lo, hi) in EXTRAS_RANGES.items():
        v = extras[key]
        if not (is_int(v) and lo <= v <= hi):
            return False
    bindings = extras["bindings"]
    if not isinstance(bindings, dict) or set(bindings) != set(ACTIONS):
        return False
    if not all(isinstance(b, str) and len(b) <= 80 for b in bindings.values()):
        return False
    return chords_unique(list(hotkeys) + [cycle_hotkey] + [bindings[a] for a in ACTIONS])


def copy_extras(extras):
    out = dict(extras)
    out["bindings"] = dict(extras["bindings"])
    return out


def synth_frame(track, t, playing):
    """Spectrum and waveform for playback time t: a kick, a snare and a hat over a bed."""
    if not playing:
        return [0.0] * FRAME_BANDS, [0.0] * FRAME_SAMPLES
    first = track == 0
    beat = 1.35 if first else 0.5
    a = t % beat
    kick = math.exp(-a / (0.16 if first else 0.065))
    snare = math.exp(-((t + beat / 2) % (2 * beat)) / 0.045)
    hat = math.exp(-(t % (beat / 2)) / 0.025)
    bands = []
    for u in range(FRAME_BANDS):
        m = u / (FRAME_BANDS - 1)
        v = (
            math.exp(-7 * m) * kick * (0.22 if first else 0.7)
            + math.exp(-(((m - 0.45) / 0.22) ** 2)) * snare * (0.05 if first else 0.35)
            + m * m * hat * (0.035 if first else 0.18)
            + (0.05 + 0.04 * math.sin(0.3 * u + 0.7 * t)) * (1 - 0.6 * m)
        )
        bands.append(round(clamp(v, 0.0, 1.0), 4))
    amp = 0.06 + kick * (0.12 if first else 0.4)
    wave = [
        round(clamp((math.sin(0.12 * u + 2 * t) + 0.25 * math.sin(0.31 * u + t)) * amp, -1.0, 1.0), 4)
        for u in range(FRAME_SAMPLES)
    ]
    return bands, wave


class Model:
    """Simulated player. Time is in seconds on the service clock; `advance_to`
    runs the timers (track end, position updates, duck/fade steps, shortcut
    recording, frames) that fall due up to a given time, in time order."""

    TICK = 0.1
    POSITION_PERIOD = 1.0
    LATE_FRAMES = 0.25  # seconds

    def __init__(self, emit, spotify=True, frame_hz=30.0, capture_seconds=3.0, epoch_ms=0, drop_late_frames=False):
        self.emit = emit
        self.drop_late_frames = drop_late_frames
        self.spotify = spotify
        self.frame_hz = frame_hz
        self.capture_seconds = capture_seconds
        self.epoch_ms = epoch_ms
        self.now = 0.0
        self.revision = 0
        self.notice_count = 0

        self.volume = 50 if spotify else None
        self.mute_restore = 50
        self.presets = [10, 25, 50, 100]
        self.hotkeys = ["ctrl+alt+1", "ctrl+alt+2", "ctrl+alt+3", "ctrl+alt+4"]
        self.cycle_levels = [10, 25, 50, 100]
        self.cycle_hotkey = "ctrl+alt+c"
        self.cycle_mode = "separate"
        self.cycle_index = -1
        self.extras = copy_extras(DEFAULT_EXTRAS)
        self.behavior = {"closeToTray": False, "startMinimized": False}

        self.track = 0
        self.playing = spotify
        self.position = 0.0
        self.position_at = 0.0
        self.next_position_event = self.POSITION_PERIOD if spotify else None

        self.duck = None  # {"restore", "end"}
        self.fade = None  # {"from", "to", "start", "end"}
        self.tick_origin = 0.0
        self.tick_count = 0
        self.last_shown = None

        self.capture_enabled = True
        self.frames_wanted = True  # the shell assumes a new service sends frames
        self.frame_count = 0

        self.recording = None  # {"index", "done"}
        self.hotkey_message = ""

        self.device_selected = -1
        self.device_status = "%d output devices found." % len(DEVICES)

    # ----- time

    def current_position(self):
        if not self.playing:
            return self.position
        dur = TRACKS[self.track]["durationSeconds"]
        return min(float(dur), self.position + (self.now - self.position_at))

    def _settle_position(self):
        self.position = self.current_position()
        self.position_at = self.now

    def _track_end_at(self):
        if not self.playing:
            return None
        return self.position_at + (TRACKS[self.track]["durationSeconds"] - self.position)

    def _next_tick_at(self):
        if self.duck is None and self.fade is None:
            return None
        return self.tick_origin + (self.tick_count + 1) * self.TICK

    def frames_active(self):
        return self.frames_wanted and self.capture_enabled and self.spotify

    def _next_frame_at(self):
        if not self.frames_active():
            return None
        return (self.frame_count + 1) / self.frame_hz

    def _timers(self):
        return (
            ("end", self._track_end_at()),
            ("duckEnd", self.duck["end"] if self.duck else None),
            ("fadeEnd", self.fade["end"] if self.fade else None),
            ("tick", self._next_tick_at()),
            ("capture", self.recording["done"] if self.recording else None),
            ("position", self.next_position_event if self.playing else None),
            ("frame", self._next_frame_at()),
        )

    def next_due(self):
        times = [t for _, t in self._timers() if t is not None]
        return min(times) if times else None

    def advance_to(self, t):
        if (
            self.drop_late_frames
            and self.frames_active()
            and t * self.frame_hz - self.frame_count > self.LATE_FRAMES * self.frame_hz + 1
        ):
            # After a stall only the latest frame is worth sending.
            self.frame_count = int(math.floor(t * self.frame_hz + 1e-9)) - 1
        while True:
            due = [(at, name) for name, at in self._timers() if at is not None and at <= t + 1e-9]
            if not due:
                break
            at, name = min(due, key=lambda d: d[0])
            self.now = max(self.now, at)
            getattr(self, "_fire_" + name)()
        self.now = max(self.now, t)

    def _resume_frames(self):
        # Frames keep their grid; a pause skips the slots it covered.
        self.frame_count = max(self.frame_count, int(math.floor(self.now * self.frame_hz + 1e-9)))

    def _fire_end(self):
        self.position = float(TRACKS[self.track]["durationSeconds"])
        self.position_at = self.now
        self.playing = False
        self.next_position_event = None
        self.commit()

    def _fire_position(self):
        self.next_position_event += self.POSITION_PERIOD
        self.commit()

    def _fire_frame(self):
        self.frame_count += 1
        silent = self.volume == 0
        bands, wave = synth_frame(self.track, self.current_position(), self.playing and not silent)
        self.emit(
            {
                "v": PROTOCOL_VERSION,
                "event": "frame",
                "data": {
                    "source": "spotify",
                    "timestamp": self.epoch_ms + int(round(self.now * 1000)),
                    "bands": bands,
                    "waveform": wave,
                },
            }
        )

    def _fire_tick(self):
        self.tick_count += 1
        if self.fade:
            f = self.fade
            share = (self.now - f["start"]) / (f["end"] - f["start"])
            self.volume = round_half_up(f["from"] + (f["to"] - f["from"]) * clamp(share, 0.0, 1.0))
        if self._shown() != self.last_shown:
            self.commit()

    def _fire_duckEnd(self):
        self.volume = self.duck["restore"]
        self.duck = None
        self.commit()
        self.notice(
            "duck", "Temporary duck finished", "Restored Spotify volume · %d%%" % self.volume, "actions", "success"
        )

    def _fire_fadeEnd(self):
        self.volume = self.fade["to"]
        self.fade = None
        self.commit()
        self.notice("fade", "Gradual fade complete", "Spotify volume · %d%%" % self.volume, "actions", "success")

    def _fire_capture(self):
        index = self.recording["index"]
        self.recording = None
        taken = {norm_chord(c) for c in self.all_chords() if c}
        chord = next((c for c in CAPTURE_CHORDS if c not in taken), "")
        if chord:
            self.set_slot_chord(index, chord)
            self.hotkey_message = "Recorded " + chord + "."
        else:
            self.hotkey_message = "No free shortcut left to record."
        self.commit()

    def _start_ticks(self):
        self.tick_origin = self.now
        self.tick_count = 0

    def duck_remaining(self):
        return whole_seconds_left(self.duck["end"] - self.now) if self.duck else 0

    def fade_remaining(self):
        return whole_seconds_left(self.fade["end"] - self.now) if self.fade else 0

    # ----- output

    def snapshot(self):
        t = TRACKS[self.track]
        if self.spotify:
            media = {
                "title": t["title"],
                "artist": t["artist"],
                "album": t["album"],
                "positionSeconds": round(self.current_position(), 3),
                "durationSeconds": t["durationSeconds"],
                "connected": True,
                "mediaAvailable": True,
                "canPlayPause": True,
                "canNext": True,
                "canPrevious": True,
                "canSeek": True,
                "errorMessage": "",
            }
            artwork = t["artwork"]
        else:
            media = {
                "title": "",
                "artist": "",
                "album": "",
                "positionSeconds": 0,
                "durationSeconds": 0,
                "connected": False,
                "mediaAvailable": False,
                "canPlayPause": False,
                "canNext": False,
                "canPrevious": False,
                "canSeek": False,
                "errorMessage": "Spotify is not running.",
            }
            artwork = ""
        active = self.capture_enabled and self.spotify
        if not self.capture_enabled:
            capture_status = "Spotify capture is off."
        elif not self.spotify:
            capture_status = "Waiting for Spotify audio."
        else:
            capture_status = "Capturing Spotify audio."
        return {
            "_revision": max(1, self.revision),
            "available": self.spotify,
            "volume": self.volume,
            "connection": "ready",
            "error": "",
            "presets": list(self.presets),
            "hotkeys": list(self.hotkeys),
            "cycleLevels": list(self.cycle_levels),
            "cycleHotkey": self.cycle_hotkey,
            "cycleMode": self.cycle_mode,
            "cycleIndex": self.cycle_index,
            "playing": self.playing,
            "track": self.track,
            "media": media,
            "artwork": artwork,
            "extras": copy_extras(self.extras),
            "behavior": dict(self.behavior),
            "capture": {
                "enabled": self.capture_enabled,
                "status": capture_status,
                "active": active,
                "capturing": active and self.playing,
            },
            "hotkeyStatus": {
                "capturingIndex": self.recording["index"] if self.recording else -1,
                "message": self.hotkey_message,
                "errors": [],
            },
            "duckRemaining": self.duck_remaining(),
            "fadeRemaining": self.fade_remaining(),
            "devices": {"names": list(DEVICES), "selected": self.device_selected, "status": self.device_status},
            "settingsBackup": "Kept in memory by the stand-in service; nothing is written to disk.",
        }

    def _shown(self):
        return (self.volume, self.duck_remaining(), self.fade_remaining())

    def commit(self):
        """Every change of what a snapshot shows gets a new revision and a state event."""
        self.revision += 1
        self.last_shown = self._shown()
        self.emit({"v": PROTOCOL_VERSION, "event": "state", "revision": self.revision, "data": self.snapshot()})

    def notice(self, key, title, detail, category, kind):
        self.notice_count += 1
        self.emit(
            {
                "v": PROTOCOL_VERSION,
                "event": "notification",
                "data": {
                    "id": "standin-%d" % self.notice_count,
                    "key": key,
                    "title": title,
                    "detail": detail,
                    "category": category,
                    "kind": kind,
                },
            }
        )

    def volume_text(self):
        return "Spotify session unavailable" if self.volume is None else "Spotify volume · %d%%" % self.volume

    def volume_action_notice(self, action):
        x = self.extras
        titles = {
            "preset": "Volume preset",
            "cycle": "Volume cycle",
            "mute": "Spotify muted" if self.volume == 0 else "Volume restored",
            "stepUp": "Volume increased",
            "stepDown": "Volume decreased",
            "ab": "A/B volume switched",
            "cycleBack": "Previous cycle step",
            "cycleReset": "Cycle position reset",
            "fadeCancel": "Gradual fade stopped",
            "duck": "Temporary duck started",
            "fade": "Gradual fade started",
        }
        if action in ("preset", "cycle", "stepUp", "stepDown", "mute", "ab", "cycleBack"):
            key = "volume"
        elif action == "fadeCancel":
            key = "fade"
        else:
            key = action
        if action == "duck":
            detail = "Up to %d%% for %ds" % (x["duckPercent"], x["duckSeconds"])
        elif action == "fade":
            detail = "To %d%% over %ds" % (x["fadePercent"], x["fadeSeconds"])
        elif action == "cycleReset":
            detail = "Next cycle press starts at step 1"
        else:
            detail = self.volume_text()
        category = "volume" if action in ("preset", "cycle", "stepUp", "stepDown", "mute") else "actions"
        self.notice(key, titles[action], detail, category, "success")

    # ----- chords

    def all_chords(self):
        return self.hotkeys + [self.cycle_hotkey] + [self.extras["bindings"][a] for a in ACTIONS]

    def set_slot_chord(self, index, chord):
        if index < 4:
            self.hotkeys[index] = chord
        elif index == 4:
            self.cycle_hotkey = chord
        else:
            self.extras["bindings"][ACTIONS[index - 5]] = chord

    # ----- actions

    def _need_spotify(self):
        if not self.spotify:
            raise ServiceError(SPOTIFY_UNAVAILABLE)

    def _stop_timers(self):
        self.duck = None
        self.fade = None

    def _set_volume(self, value):
        self._stop_timers()
        self.volume = clamp(value, 0, 100)

    def media_toggle(self):
        self._need_spotify()
        dur = TRACKS[self.track]["durationSeconds"]
        if self.playing:
            self._settle_position()
            self.playing = False
            self.next_position_event = None
        else:
            if self.position >= dur:
                self.position = 0.0
            self.position_at = self.now
            self.playing = True
            self.next_position_event = self.now + self.POSITION_PERIOD
        self.commit()
        self.notice(
            "media",
            "Playback resumed" if self.playing else "Playback paused",
            TRACKS[self.track]["title"],
            "media",
            "info",
        )

    def media_skip(self, step):
        self._need_spotify()
        self.track = (self.track + step) % len(TRACKS)
        self.position = 0.0
        self.position_at = self.now
        if self.playing:
            self.next_position_event = self.now + self.POSITION_PERIOD
        self.commit()
        self.notice("media", "Track changed", TRACKS[self.track]["title"], "media", "info")

    def media_seek(self, params):
        self._need_spotify()
        seconds = params.get("seconds")
        if not is_number(seconds):
            raise ServiceError("Invalid playback position")
        track = params.get("track")
        if not (isinstance(track, list) and len(track) == 4):
            raise ServiceError(TRACK_UNKNOWN)
        t = TRACKS[self.track]
        if (
            track[:3] != [t["title"], t["artist"], t["album"]]
            or not is_number(track[3])
            or track[3] != t["durationSeconds"]
        ):
            raise ServiceError(TRACK_CHANGED)
        self.position = float(clamp(seconds, 0, t["durationSeconds"]))
        self.position_at = self.now
        if self.playing:
            self.next_position_event = self.now + self.POSITION_PERIOD
        self.commit()

    def volume_set(self, params):
        self._need_spotify()
        percent = params.get("percent")
        if not is_number(percent):
            raise ServiceError("Invalid volume")
        notify = params.get("notify", True)
        queued = params.get("queuedAck", False)
        if type(notify) is not bool or type(queued) is not bool:
            raise ServiceError("Invalid volume")
        self._set_volume(round_half_up(percent))
        self.commit()
        if notify:
            self.notice("volume", "Spotify volume", "%d%%" % self.volume, "volume", "success")
        if queued:
            return {"queuedVolume": self.volume}
        return None

    def volume_preset(self, params):
        self._need_spotify()
        index = params.get("index")
        if not (is_int(index) and 0 <= index <= 3):
            raise ServiceError("Invalid preset")
        self._set_volume(self.presets[index])
        self.commit()
        self.volume_action_notice("preset")

    def volume_cycle(self):
        self._need_spotify()
        self.cycle_index = (self.cycle_index + 1) % 4
        self._set_volume(self.cycle_levels[self.cycle_index])
        self.commit()
        self.volume_action_notice("cycle")

    def volume_action(self, params):
        action = params.get("action")
        if action not in ACTIONS:
            raise ServiceError(UNSUPPORTED_ACTION)
        self._need_spotify()
        x = self.extras
        if action not in KEEPS_TIMERS:
            self._stop_timers()
        if action == "mute":
            if self.volume == 0:
                self.volume = self.mute_restore
            else:
                self.mute_restore = self.volume
                self.volume = 0
        elif action in ("stepUp", "stepDown"):
            delta = x["step"] if action == "stepUp" else -x["step"]
            self.volume = clamp(self.volume + delta, 0, 100)
        elif action == "ab":
            self.volume = x["abB"] if self.volume == x["abA"] else x["abA"]
        elif action == "cycleBack":
            self.cycle_index = 3 if self.cycle_index < 0 else (self.cycle_index + 3) % 4
            self.volume = self.cycle_levels[self.cycle_index]
        elif action == "cycleReset":
            self.cycle_index = -1
        elif action == "fadeCancel":
            self.fade = None
        elif action == "fade":
            self.fade = {
                "from": self.volume,
                "to": x["fadePercent"],
                "start": self.now,
                "end": self.now + x["fadeSeconds"],
            }
            self._start_ticks()
        elif action == "duck":
            self.fade = None
            restore = self.duck["restore"] if self.duck else self.volume
            self.duck = {"restore": restore, "end": self.now + x["duckSeconds"]}
            self.volume = min(self.volume, x["duckPercent"])
            self._start_ticks()
        self.commit()
        self.volume_action_notice(action)

    def settings_patch(self, params):
        patch = params.get("patch")
        if not isinstance(patch, dict) or not set(patch) <= set(SETTINGS_KEYS):
            raise ServiceError(SETTINGS_ERROR)
        for key in ("presets", "cycleLevels"):
            if key in patch and not levels_ok(patch[key]):
                raise ServiceError(SETTINGS_LEVELS_ERROR)
        merged = {
            "presets": self.presets,
            "hotkeys": self.hotkeys,
            "cycleLevels": self.cycle_levels,
            "cycleHotkey": self.cycle_hotkey,
            "cycleMode": self.cycle_mode,
        }
        merged.update(patch)
        hotkeys = merged["hotkeys"]
        if not (
            isinstance(hotkeys, list)
            and all(isinstance(h, str) for h in hotkeys)
            and isinstance(merged["cycleHotkey"], str)
        ):
            raise ServiceError(SETTINGS_ERROR)
        merged["hotkeys"] = [norm_chord(h) for h in hotkeys]
        merged["cycleHotkey"] = norm_chord(merged["cycleHotkey"])
        if not settings_ok(merged):
            raise ServiceError(SETTINGS_ERROR)
        if not extras_ok(self.extras, merged["hotkeys"], merged["cycleHotkey"]):
            raise ServiceError(SETTINGS_EXTRAS_CONFLICT)
        self.presets = list(merged["presets"])
        self.hotkeys = list(merged["hotkeys"])
        self.cycle_levels = list(merged["cycleLevels"])
        self.cycle_hotkey = merged["cycleHotkey"]
        self.cycle_mode = merged["cycleMode"]
        self.commit()

    def extras_patch(self, params):
        if "settings" in params:
            candidate = params["settings"]
        elif "patch" in params and isinstance(params["patch"], dict):
            candidate = copy_extras(self.extras)
            for key, value in params["patch"].items():
                if key == "bindings" and isinstance(value, dict):
                    candidate["bindings"].update(value)
                else:
                    candidate[key] = value
        else:
            raise ServiceError(EXTRAS_ERROR)
        if isinstance(candidate, dict) and isinstance(candidate.get("bindings"), dict):
            candidate = dict(candidate)
            candidate["bindings"] = {
                k: norm_chord(v) if isinstance(v, str) else v for k, v in candidate["bindings"].items()
            }
        if not extras_ok(candidate, self.hotkeys, self.cycle_hotkey):
            raise ServiceError(EXTRAS_ERROR)
        self.extras = copy_extras(candidate)
        self.commit()

    def behavior_patch(self, params):
        patch = params.get("patch")
        if (
            not isinstance(patch, dict)
            or not patch
            or not set(patch) <= set(self.behavior)
            or not all(type(v) is bool for v in patch.values())
        ):
            raise ServiceError("Invalid window preference")
        self.behavior.update(patch)
        self.commit()

    def capture_configure(self, params):
        enabled = params.get("enabled")
        if type(enabled) is not bool:
            raise ServiceError("Invalid capture setting")
        self.capture_enabled = enabled
        self._resume_frames()
        self.commit()

    def hotkey_capture(self, params):
        index = params.get("index")
        if not (is_int(index) and 0 <= index < CAPTURE_SLOTS):
            raise ServiceError("Invalid shortcut slot")
        self.recording = {"index": index, "done": self.now + self.capture_seconds}
        self.hotkey_message = "Press the new shortcut. Esc cancels."
        self.commit()

    def hotkey_cancel(self):
        if self.recording:
            self.recording = None
            self.hotkey_message = "Capture cancelled."
        self.commit()

    def device_refresh(self):
        self.device_status = "%d output devices found." % len(DEVICES)
        self.commit()

    def device_select(self, params):
        index = params.get("index")
        if not (is_int(index) and 0 <= index < len(DEVICES)):
            raise ServiceError("Choose an output device from the list.")
        self.device_selected = index
        self.device_status = "Selected " + DEVICES[index] + "."
        self.commit()

    def device_route(self):
        if self.device_selected < 0:
            raise ServiceError("Choose an output device first.")
        self.device_status = "Spotify plays through " + DEVICES[self.device_selected] + "."
        self.commit()

    def frames_demand(self, params):
        enabled = params.get("enabled")
        if type(enabled) is not bool:
            raise ServiceError("Invalid frame demand")
        if enabled and not self.frames_wanted:
            self._resume_frames()
        self.frames_wanted = enabled
        return {"enabled": self.frames_wanted}

    def call(self, method, params):
        """Runs one method; the result is the reply's "result"."""
        simple = {
            "media.toggle": self.media_toggle,
            "media.next": lambda: self.media_skip(1),
            "media.previous": lambda: self.media_skip(-1),
            "volume.cycle": self.volume_cycle,
            "hotkey.cancel": self.hotkey_cancel,
            "device.refresh": self.device_refresh,
            "device.route": self.device_route,
        }
        with_params = {
            "media.seek": self.media_seek,
            "volume.preset": self.volume_preset,
            "volume.action": self.volume_action,
            "settings.patch": self.settings_patch,
            "behavior.patch": self.behavior_patch,
            "extras.patch": self.extras_patch,
            "capture.configure": self.capture_configure,
            "hotkey.capture": self.hotkey_capture,
            "device.select": self.device_select,
        }
        if method == "state.get":
            return self.snapshot()
        if method == "volume.set":
            ack = self.volume_set(params)
            return ack if ack is not None else self.snapshot()
        if method == "frames.demand":
            return self.frames_demand(params)
        if method == "visualizer.presets":
            return json.loads(json.dumps(ORIGINAL_PRESETS))
        if method in simple:
            simple[method]()
        elif method in with_params:
            with_params[method](params)
        else:
            raise ServiceError("Unknown controller method")
        return self.snapshot()


# ----- configuration

SCENARIOS_AT_START = ("exit-at-start", "ignore-shutdown", "spotify-closed")
SCENARIOS_ON_REQUEST = (
    "no-reply",
    "late-reply",
    "hold",
    "limit-line",
    "oversize-line",
    "blank-line",
    "space-line",
    "non-json-line",
    "v-text",
    "error-no-message",
    "error-empty-message",
    "crash",
    "token-stderr",
    "stderr-long",
    "stderr-overlong",
    "stderr-bad-utf8",
    "invalid-snapshot",
    "revision-mismatch",
    "stray-reply",
    "unknown-event",
    "foreign-session",
    "number-result",
    "limit-depth-line",
    "deep-line",
)
SCENARIOS_ALWAYS = ("bad-frames-demand",)
SCENARIOS = ("none",) + SCENARIOS_AT_START + SCENARIOS_ON_REQUEST + SCENARIOS_ALWAYS

START_FAILURE_LINE = "Stand-in controller could not start (scripted failure)."
OVERLONG_FOLLOW_LINE = "Stand-in diagnostic after an over-long line."
# Scripted deaths: the error-stream lines written first ("token-stderr" is built from the token).
EXIT_LINES = {
    "crash": [],
    "token-stderr": None,
    "stderr-long": ["\u00e9".encode("utf-8") * 1200],
    "stderr-overlong": [b"x" * 20000, OVERLONG_FOLLOW_LINE.encode("utf-8")],
    "stderr-bad-utf8": [b"Stand-in diagnostic with bad bytes: \xff\xfe end"],
}


class ConfigError(Exception):
    pass


def _env_number(env, name, default, lo, cast=float):
    raw = env.get(name)
    if raw is None or raw == "":
        return default
    try:
        value = cast(raw)
    except ValueError:
        raise ConfigError("%s must be a number, not %r" % (name, raw)) from None
    if not (math.isfinite(value) and value >= lo):
        raise ConfigError("%s must be at least %s" % (name, lo))
    return value


class Config:
    def __init__(self, env):
        self.scenario = env.get("PLINKARD_STANDIN_SCENARIO", "") or "none"
        if self.scenario not in SCENARIOS:
            raise ConfigError("Unknown PLINKARD_STANDIN_SCENARIO %r" % self.scenario)
        self.fault_method = env.get("PLINKARD_STANDIN_FAULT_METHOD", "") or "media.next"
        self.fault_count = _env_number(env, "PLINKARD_STANDIN_FAULT_COUNT", 0, 0, int)
        self.late_ms = _env_number(env, "PLINKARD_STANDIN_LATE_MS", 10500, 0)
        self.hold_count = _env_number(env, "PLINKARD_STANDIN_HOLD_COUNT", 64, 1, int)
        self.hold_ms = _env_number(env, "PLINKARD_STANDIN_HOLD_MS", 500, 0)
        self.clock = env.get("PLINKARD_STANDIN_CLOCK", "") or "real"
        if self.clock not in ("real", "manual"):
            raise ConfigError("PLINKARD_STANDIN_CLOCK must be real or manual")
        self.speed = _env_number(env, "PLINKARD_STANDIN_SPEED", 1.0, 1e-6)
        self.frame_hz = _env_number(env, "PLINKARD_STANDIN_FRAME_HZ", 30.0, 1e-3)
        self.capture_seconds = _env_number(env, "PLINKARD_STANDIN_CAPTURE_S", 3.0, 0)
        self.linger_s = _env_number(env, "PLINKARD_STANDIN_LINGER_S", 30.0, 0)
        self.log_path = env.get("PLINKARD_STANDIN_LOG", "")


class RealClock:
    def __init__(self, speed):
        self.speed = speed
        self.origin = time.monotonic()

    def now(self):
        return (time.monotonic() - self.origin) * self.speed

    def real_delay(self, seconds):
        return seconds / self.speed


class ManualClock:
    """Moves only when a test asks ("standin.advance")."""

    def __init__(self):
        self.t = 0.0

    def now(self):
        return self.t


# ----- the service


class Service:
    def __init__(self, config, token, stdout, stderr, env):
        self.config = config
        self.token = token
        self.out = stdout
        self.err = stderr
        self.env = env
        self.lock = threading.Lock()
        self.wake = threading.Condition(self.lock)
        self.clock = ManualClock() if config.clock == "manual" else RealClock(config.speed)
        self.model = Model(
            self._model_emit,
            spotify=config.scenario != "spotify-closed",
            frame_hz=config.frame_hz,
            capture_seconds=config.capture_seconds,
            epoch_ms=int(time.time() * 1000),
            drop_late_frames=config.clock == "real",
        )
        self.faults_fired = 0
        self.corrupting = False
        self.held = []

    # ----- output; callers hold self.lock

    def write_bytes(self, data):
        try:
            self.out.write(data)
            self.out.flush()
        except (OSError, ValueError):
            # Nobody reads us any more: nothing left to do.
            self.log({"kind": "exit", "reason": "stdout closed"})
            os._exit(0)

    def write(self, message):
        self.write_bytes(json.dumps(message, ensure_ascii=False, separators=(",", ":")).encode("utf-8") + b"\n")

    def diag(self, text):
        try:
            self.err.write(text.encode("utf-8", "replace") + b"\n")
            self.err.flush()
        except (OSError, ValueError):
            pass

    def log(self, record):
        if not self.config.log_path:
            return
        line = json.dumps(record, ensure_ascii=False, sort_keys=True)
        if self.token:
            line = line.replace(self.token, "[redacted]")
        try:
            with open(self.config.log_path, "a", encoding="utf-8") as f:
                f.write(line + "\n")
        except OSError:
            pass

    def reply_ok(self, rid, result):
        self.write({"v": PROTOCOL_VERSION, "id": rid, "ok": True, "result": result})

    def reply_error(self, rid, message):
        self.write({"v": PROTOCOL_VERSION, "id": rid, "ok": False, "error": {"message": message}})

    def _model_emit(self, message):
        if message.get("event") == "state" and self._corrupts():
            if self.config.scenario == "invalid-snapshot":
                message["data"]["cycleIndex"] = 4
            else:
                message["revision"] = message["data"]["_revision"] - 1
        self.write(message)

    def _corrupts(self):
        return self.corrupting or (
            self.config.fault_method == "*" and self.config.scenario in ("invalid-snapshot", "revision-mismatch")
        )

    # ----- life

    def start(self):
        self.log(
            {
                "kind": "start",
                "pid": os.getpid(),
                "cwd": os.getcwd(),
                "argv": sys.argv,
                "flags": {
                    "isolated": sys.flags.isolated,
                    "dontWriteBytecode": sys.flags.dont_write_bytecode,
                    "noSite": sys.flags.no_site,
                },
                "env": {name: self.env.get(name) for name in ("OPENBLAS_NUM_THREADS", "PYTHONDONTWRITEBYTECODE")},
                "scenario": self.config.scenario,
            }
        )
        if self.config.scenario == "ignore-shutdown":
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                signal.signal(sig, signal.SIG_IGN)
        with self.lock:
            self.model.commit()
        if isinstance(self.clock, RealClock):
            threading.Thread(target=self._run_timers, name="standin-timers", daemon=True).start()

    def _run_timers(self):
        with self.lock:
            while True:
                self.model.advance_to(self.clock.now())
                due = self.model.next_due()
                if due is None:
                    self.wake.wait()
                else:
                    delay = self.clock.real_delay(due - self.clock.now())
                    if delay > 0:
                        self.wake.wait(delay)

    def exit(self, reason, code=0):
        self.log({"kind": "exit", "reason": reason})
        try:
            self.out.flush()
        except (OSError, ValueError):
            pass
        os._exit(code)

    def end_of_input(self):
        if self.config.scenario == "ignore-shutdown":
            self.log({"kind": "ignored", "what": "end of input"})
            time.sleep(self.config.linger_s)
        with self.lock:
            self.exit("end of input")

    def serve(self, stream):
        self.start()
        while True:
            line = stream.readline(REQUEST_LINE_LIMIT)
            if not line:
                break
            if len(line) == REQUEST_LINE_LIMIT and not line.endswith(b"\n"):
                while True:
                    rest = stream.readline(REQUEST_LINE_LIMIT)
                    if not rest or rest.endswith(b"\n"):
                        break
                with self.lock:
                    self.diag("Ignored an over-long request line.")
                continue
            self.handle_line(line)
        self.end_of_input()

    # ----- requests

    def handle_line(self, line):
        if not line.strip():
            return
        try:
            request = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            request = None
        with self.lock:
            if not isinstance(request, dict):
                self.diag("Ignored a request line that is not a JSON object.")
                return
            rid = request.get("id")
            if not isinstance(rid, str) or not rid:
                self.diag("Ignored a request without an id.")
                return
            token = request.get("token")
            token_ok = isinstance(token, str) and hmac.compare_digest(token.encode("utf-8"), self.token.encode("utf-8"))
            method = request.get("method")
            self.log(
                {
                    "kind": "request",
                    "line": line.decode("utf-8").rstrip("\r\n"),
                    "method": method if isinstance(method, str) else None,
                    "tokenOk": token_ok,
                }
            )
            version = request.get("v")
            if not (is_int(version) and version == PROTOCOL_VERSION):
                self.reply_error(rid, "Unsupported protocol version")
                return
            if not token_ok:
                self.diag("Rejected a request with a wrong token.")
                self.reply_error(rid, "Invalid request token")
                return
            if not isinstance(method, str):
                self.reply_error(rid, "Missing method")
                return
            params = request.get("params")
            if not isinstance(params, dict):
                self.reply_error(rid, "Request params must be an object")
                return
            self.model.advance_to(self.clock.now())
            if method == "app.shutdown":
                self.shutdown(rid)
            elif method == "standin.advance" and isinstance(self.clock, ManualClock):
                self.advance(rid, params)
            else:
                self.dispatch(rid, method, params)
            self.wake.notify_all()

    def shutdown(self, rid):
        self.reply_ok(rid, {})
        if self.config.scenario == "ignore-shutdown":
            self.log({"kind": "ignored", "what": "app.shutdown"})
            return
        # Closing normally leaves a running fade at its current level.
        self.exit("app.shutdown")

    def advance(self, rid, params):
        seconds = params.get("seconds")
        if not (is_number(seconds) and seconds >= 0):
            self.reply_error(rid, "seconds must be a non-negative number")
            return
        self.clock.t += seconds
        self.model.advance_to(self.clock.t)
        self.reply_ok(rid, {"now": self.clock.t})

    def _fault_for(self, method):
        scenario = self.config.scenario
        if scenario == "bad-frames-demand":
            return scenario if method == "frames.demand" else None
        if scenario not in SCENARIOS_ON_REQUEST:
            return None
        if self.config.fault_method not in ("*", method):
            return None
        if self.config.fault_count and self.faults_fired >= self.config.fault_count:
            return None
        self.faults_fired += 1
        return scenario

    def _run(self, method, params):
        try:
            return True, self.model.call(method, params)
        except ServiceError as e:
            return False, str(e)

    def _reply_line(self, rid, ok, value):
        if ok:
            message = {"v": PROTOCOL_VERSION, "id": rid, "ok": True, "result": value}
        else:
            message = {"v": PROTOCOL_VERSION, "id": rid, "ok": False, "error": {"message": value}}
        return json.dumps(message, ensure_ascii=False, separators=(",", ":")).encode("utf-8")

    def dispatch(self, rid, method, params):
        fault = self._fault_for(method)
        self.log({"kind": "dispatch", "method": method, "fault": fault})
        if fault is None:
            ok, value = self._run(method, params)
            self.write_bytes(self._reply_line(rid, ok, value) + b"\n")
            return
        if fault == "no-reply":
            return
        if fault == "error-no-message":
            self.write({"v": PROTOCOL_VERSION, "id": rid, "ok": False, "error": {}})
            return
        if fault == "error-empty-message":
            self.reply_error(rid, "")
            return
        if fault in EXIT_LINES:
            lines = EXIT_LINES[fault]
            if fault == "token-stderr":
                lines = [b"Stand-in diagnostic: token %s was seen twice: %s" % ((self.token.encode("utf-8"),) * 2)]
            for line in lines:
                try:
                    self.err.write(line + b"\n")
                    self.err.flush()
                except (OSError, ValueError):
                    pass
            # Give the shell's error reader time to take the line before the output ends.
            time.sleep(0.2)
            self.exit("scripted " + fault, 1)
        if fault in ("invalid-snapshot", "revision-mismatch"):
            self.corrupting = True
            try:
                ok, value = self._run(method, params)
            finally:
                self.corrupting = False
            if ok and fault == "invalid-snapshot" and isinstance(value, dict) and "_revision" in value:
                value["cycleIndex"] = 4
            self.write_bytes(self._reply_line(rid, ok, value) + b"\n")
            return
        ok, value = self._run(method, params)
        if fault == "bad-frames-demand" and ok:
            value = {"enabled": "yes"}
        line = self._reply_line(rid, ok, value)
        if fault == "late-reply":
            self._later(self.config.late_ms, [line])
        elif fault == "hold":
            self.held.append(line)
            if len(self.held) >= self.config.hold_count:
                batch, self.held = self.held, []
                self._later(self.config.hold_ms, batch)
        elif fault in ("limit-line", "oversize-line"):
            # Trailing white space keeps the line valid JSON of an exact size.
            size = SHELL_LINE_LIMIT + (1 if fault == "oversize-line" else 0)
            self.write_bytes(line + b" " * (size - len(line) - 1) + b"\n")
        elif fault == "limit-depth-line" and ok and isinstance(value, dict):
            # The message, its result and lists inside nest exactly as deep as the shell reads.
            depth = SHELL_NESTING_LIMIT - 2
            body = json.dumps(value, separators=(",", ":"), sort_keys=True)
            deep = b"[" * depth + b"]" * depth
            result = b'{"deep":' + deep + b"," + body[1:].encode() if len(value) else b'{"deep":' + deep + b"}"
            self.write_bytes(b'{"id":' + json.dumps(rid).encode() + b',"ok":true,"result":' + result + b',"v":1}\n')
        elif fault == "deep-line":
            # A state event 100,000 levels deep: small, but no reader may copy it.
            depth = 100000
            self.write_bytes(b'{"data":' + b"[" * depth + b"]" * depth + b',"event":"state","revision":1,"v":1}\n')
        elif fault == "blank-line":
            self.write_bytes(b"\n")
        elif fault == "space-line":
            self.write_bytes(b"  \t \n")
        elif fault == "non-json-line":
            self.write_bytes(b"this is not json\n")
        elif fault == "v-text":
            message = json.loads(line)
            message["v"] = "1"
            self.write(message)
        elif fault == "stray-reply":
            self.write({"v": PROTOCOL_VERSION, "id": "never-issued-" + rid, "ok": True, "result": {"stray": True}})
            self.write_bytes(line + b"\n")
        elif fault == "unknown-event":
            self.write({"v": PROTOCOL_VERSION, "event": "mystery", "data": {}})
            self.write({"v": PROTOCOL_VERSION, "data": {"no": "event"}})
            self.write_bytes(line + b"\n")
        elif fault == "foreign-session" and ok and isinstance(value, dict):
            value["_sessionId"] = "not-this-session"
            self.write_bytes(self._reply_line(rid, ok, value) + b"\n")
        elif fault == "number-result" and ok:
            self.write_bytes(self._reply_line(rid, ok, 42) + b"\n")
        else:
            self.write_bytes(line + b"\n")

    def _later(self, ms, lines):
        def send():
            with self.lock:
                for line in lines:
                    self.write_bytes(line + b"\n")

        timer = threading.Timer(ms / 1000.0, send)
        timer.daemon = True
        timer.start()


def main():
    env = os.environ
    stderr = sys.stderr.buffer
    try:
        config = Config(env)
    except ConfigError as e:
        stderr.write(("Stand-in controller: %s\n" % e).encode("utf-8"))
        stderr.flush()
        return 2
    if config.scenario == "exit-at-start":
        stderr.write((START_FAILURE_LINE + "\n").encode("utf-8"))
        stderr.flush()
        time.sleep(0.2)
        return 3
    token = env.get("QUORVANE_TOKEN", "")
    if not token:
        stderr.write(b"QUORVANE_TOKEN is not set; the controller accepts no requests without it.\n")
        stderr.flush()
        return 2
    service = Service(config, token, sys.stdout.buffer, stderr, env)
    service.serve(sys.stdin.buffer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
