"""The fault scenarios, all in one table: which exist, when each applies, and
what the service does instead of a plain reply."""

import json
import threading
import time

from .wire import PROTOCOL_VERSION, SHELL_LINE_LIMIT, SHELL_NESTING_LIMIT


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


class ScenariosMixin:
    """The scenario part of `Service`."""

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

    def answer_with_fault(self, fault, rid, method, params):
        """Answers a request the way its scenario scripts."""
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
