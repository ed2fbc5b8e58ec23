"""The service's environment: the scenario and its knobs, the clock, the log."""

import math
import time

from .scenarios import SCENARIOS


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
