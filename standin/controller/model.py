"""The simulated player as one state: the parts' timers run in time order, every
change a snapshot shows is committed with a new revision, and methods are
dispatched by name."""

import json
import math

from .capture import ORIGINAL_PRESETS, CaptureMixin
from .hotkeys import DEFAULT_EXTRAS, HotkeysMixin, copy_extras
from .playback import DEVICES, TRACKS, PlaybackMixin
from .volume import VolumeMixin
from .wire import PROTOCOL_VERSION, ServiceError


class Model(PlaybackMixin, CaptureMixin, VolumeMixin, HotkeysMixin):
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
