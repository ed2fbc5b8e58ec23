"""Helpers for the stand-in's tests: drive the service over pipes the way the
shell does, and check snapshots with the shell's own rules."""

import json
import os
import queue
import subprocess
import sys
import threading
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.normpath(os.path.join(HERE, "..", "service.py"))
# The tests import the service's modules from the package beside service.py.
sys.path.insert(0, os.path.dirname(SERVICE))
WAIT = 10.0
DROP = object()  # generous: only a broken service ever waits this long


def _integer(value):
    return type(value) is int


def _number(value):
    return type(value) in (int, float)


def _levels(value):
    return isinstance(value, list) and len(value) == 4 and all(_integer(v) and 0 <= v <= 100 for v in value)


def valid_state_snapshot(state, require_session):
    """The shell's schema check of a state snapshot."""
    if not isinstance(state, dict):
        return False
    available = state.get("available")
    if type(available) is not bool:
        return False
    if available:
        if not (_integer(state.get("volume")) and 0 <= state["volume"] <= 100):
            return False
    elif "volume" not in state or state["volume"] is not None:
        return False
    if not (_integer(state.get("_revision")) and state["_revision"] >= 1):
        return False
    if require_session and not (isinstance(state.get("_sessionId"), str) and state["_sessionId"]):
        return False
    if state.get("connection") != "ready":
        return False
    if not (_levels(state.get("presets")) and _levels(state.get("cycleLevels"))):
        return False
    if not (_integer(state.get("cycleIndex")) and -1 <= state["cycleIndex"] <= 3):
        return False
    if type(state.get("playing")) is not bool:
        return False
    if not (_integer(state.get("track")) and state["track"] >= 0):
        return False
    media = state.get("media")
    if not isinstance(media, dict):
        return False
    if not all(isinstance(media.get(k), str) for k in ("title", "artist", "album")):
        return False
    if not all(_number(media.get(k)) for k in ("positionSeconds", "durationSeconds")):
        return False
    flags = ("connected", "mediaAvailable", "canPlayPause", "canNext", "canPrevious", "canSeek")
    if not all(type(media.get(k)) is bool for k in flags):
        return False
    if "artwork" in state and not isinstance(state["artwork"], str):
        return False
    if require_session and "artwork" not in state:
        return False
    return True


def as_result(state):
    """What the shell makes of an object result: it adds the session."""
    out = dict(state)
    out["_sessionId"] = "11111111-2222-4333-8444-555555555555"
    return out


class ServiceProcess:
    """One run of the service with three pipes, as the shell starts it."""

    def __init__(self, env=None, cwd=None, token=None, manual_clock=True):
        self.token = token if token is not None else str(uuid.uuid4())
        full_env = {k: v for k, v in os.environ.items() if not k.startswith("PLINKARD_STANDIN_")}
        full_env["QUORVANE_TOKEN"] = self.token
        full_env["PYTHONDONTWRITEBYTECODE"] = "1"
        if manual_clock:
            full_env["PLINKARD_STANDIN_CLOCK"] = "manual"
        for key, value in (env or {}).items():
            if value is None:
                full_env.pop(key, None)
            else:
                full_env[key] = value
        self.proc = subprocess.Popen(
            [sys.executable, "-I", "-B", "-S", SERVICE],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            cwd=cwd or os.path.dirname(SERVICE),
            env=full_env,
        )
        self.lines = queue.Queue()
        self.err_lines = queue.Queue()
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.proc.stderr, self.err_lines), daemon=True).start()
        self.events = []  # messages without an id that arrived so far

    @staticmethod
    def _pump(stream, sink):
        for line in iter(stream.readline, b""):
            sink.put(line)
        sink.put(None)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(WAIT)
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                stream.close()
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ----- writing

    def write_line(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, method, params=None, **overrides):
        """Writes one request; an override of DROP leaves that key out."""
        rid = str(uuid.uuid4())
        request = {"v": 1, "id": rid, "token": self.token, "method": method, "params": {} if params is None else params}
        request.update(overrides)
        request = {k: v for k, v in request.items() if v is not DROP}
        self.write_line(json.dumps(request, sort_keys=True, separators=(",", ":")).encode("utf-8") + b"\n")
        return rid

    def end_input(self):
        self.proc.stdin.close()

    # ----- reading

    def raw_line(self, timeout=WAIT):
        line = self.lines.get(timeout=timeout)
        if line is None:
            raise EOFError("service output ended")
        return line

    def next_message(self, timeout=WAIT):
        return json.loads(self.raw_line(timeout))

    def reply_to(self, rid):
        """Reads until the reply with this id; other messages are kept in events."""
        while True:
            message = self.next_message()
            if message.get("id") == rid:
                return message
            if "id" in message:
                raise AssertionError("unexpected reply %r while waiting for %s" % (message, rid))
            self.events.append(message)

    def call(self, method, params=None, **kw):
        return self.reply_to(self.send(method, params, **kw))

    def result(self, method, params=None):
        reply = self.call(method, params)
        if reply.get("ok") is not True:
            raise AssertionError("%s failed: %r" % (method, reply))
        return reply["result"]

    def advance(self, seconds):
        return self.result("standin.advance", {"seconds": seconds})

    def take_events(self, kind=None):
        taken = [m for m in self.events if kind is None or m.get("event") == kind]
        self.events = [m for m in self.events if m not in taken] if kind else []
        return taken

    def stderr_lines(self):
        """All error-stream lines; only valid once the process has ended."""
        out = []
        while True:
            line = self.err_lines.get(timeout=WAIT)
            if line is None:
                return out
            out.append(line)
