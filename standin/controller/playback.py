"""The simulated Spotify player: three sample tracks, play and pause, skip and
seek, the position on the service clock, and the output devices."""

import base64
import math
import struct
import zlib

from .wire import ServiceError, clamp, is_int, is_number


# Texts the shell passes unchanged to the small windows; the service uses these words.
SPOTIFY_UNAVAILABLE = "Spotify playback is unavailable"


TRACK_CHANGED = "Track changed before seeking"


TRACK_UNKNOWN = "Track information unavailable"


DEVICES = ("Speakers (Stand-in Audio)", "Headphones (Stand-in Audio)", "Living room (Stand-in Cast)")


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


class PlaybackMixin:
    """The player part of `Model`."""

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

    def _fire_end(self):
        self.position = float(TRACKS[self.track]["durationSeconds"])
        self.position_at = self.now
        self.playing = False
        self.next_position_event = None
        self.commit()

    def _fire_position(self):
        self.next_position_event += self.POSITION_PERIOD
        self.commit()

    def _need_spotify(self):
        if not self.spotify:
            raise ServiceError(SPOTIFY_UNAVAILABLE)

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
