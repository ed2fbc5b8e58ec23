"""Spotify audio capture: synthetic spectrum and waveform frames on a fixed grid,
when the shell wants them, and the visualizer's original presets."""

import math

from .wire import PROTOCOL_VERSION, ServiceError, clamp


FRAME_BANDS = 64


FRAME_SAMPLES = 256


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


class CaptureMixin:
    """The capture part of `Model`."""

    def frames_active(self):
        return self.frames_wanted and self.capture_enabled and self.spotify

    def _next_frame_at(self):
        if not self.frames_active():
            return None
        return (self.frame_count + 1) / self.frame_hz

    def _resume_frames(self):
        # Frames keep their grid; a pause skips the slots it covered.
        self.frame_count = max(self.frame_count, int(math.floor(self.now * self.frame_hz + 1e-9)))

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

    def capture_configure(self, params):
        enabled = params.get("enabled")
        if type(enabled) is not bool:
            raise ServiceError("Invalid capture setting")
        self.capture_enabled = enabled
        self._resume_frames()
        self.commit()

    def frames_demand(self, params):
        enabled = params.get("enabled")
        if type(enabled) is not bool:
            raise ServiceError("Invalid frame demand")
        if enabled and not self.frames_wanted:
            self._resume_frames()
        self.frames_wanted = enabled
        return {"enabled": self.frames_wanted}
