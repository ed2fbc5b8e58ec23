"""Hotkey actions: the listening actions and their settings, the duck and fade
timers, and the shortcut recorder that hands out free chords."""

from .wire import ServiceError, clamp, is_int, round_half_up, whole_seconds_left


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


# Chords handed out by the simulated shortcut recorder, first free one wins.
CAPTURE_CHORDS = tuple("ctrl+alt+shift+" + k for k in "123456789abcdefghijklmnopqrstuvwxyz")


UNSUPPORTED_ACTION = "Spotify does not currently support that action"


EXTRAS_ERROR = "That shortcut is already assigned, or an action setting is invalid."


def norm_chord(chord):
    return chord.strip().lower()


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


class HotkeysMixin:
    """The hotkey part of `Model`."""

    def _next_tick_at(self):
        if self.duck is None and self.fade is None:
            return None
        return self.tick_origin + (self.tick_count + 1) * self.TICK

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

    def all_chords(self):
        return self.hotkeys + [self.cycle_hotkey] + [self.extras["bindings"][a] for a in ACTIONS]

    def set_slot_chord(self, index, chord):
        if index < 4:
            self.hotkeys[index] = chord
        elif index == 4:
            self.cycle_hotkey = chord
        else:
            self.extras["bindings"][ACTIONS[index - 5]] = chord

    def _stop_timers(self):
        self.duck = None
        self.fade = None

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
