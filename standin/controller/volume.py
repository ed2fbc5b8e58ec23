"""Spotify's volume: set, presets, the four-step cycle, and the controller
settings that hold the levels and their shortcuts."""

from .hotkeys import chords_unique, extras_ok, norm_chord
from .wire import ServiceError, clamp, is_int, is_number, round_half_up


SETTINGS_KEYS = ("presets", "hotkeys", "cycleLevels", "cycleHotkey", "cycleMode")


CYCLE_MODES = ("separate", "replacePreset4")


SETTINGS_LEVELS_ERROR = "Use four volume levels from 0 to 100"


SETTINGS_ERROR = "That shortcut is already assigned, or a setting is invalid."


SETTINGS_EXTRAS_CONFLICT = "That shortcut is already assigned to a listening action."


def levels_ok(value):
    return isinstance(value, list) and len(value) == 4 and all(is_int(v) and 0 <= v <= 100 for v in value)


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


class VolumeMixin:
    """The volume part of `Model`."""

    def volume_text(self):
        return "Spotify session unavailable" if self.volume is None else "Spotify volume · %d%%" % self.volume

    def _set_volume(self, value):
        self._stop_timers()
        self.volume = clamp(value, 0, 100)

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
