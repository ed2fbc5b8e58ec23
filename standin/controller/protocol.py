"""The protocol loop: request lines in, replies and events out, one request at a
time under the service lock."""

import hmac
import json
import os
import signal
import sys
import threading
import time

from .config import Config, ConfigError, ManualClock, RealClock
from .model import Model
from .scenarios import START_FAILURE_LINE, ScenariosMixin
from .wire import PROTOCOL_VERSION, REQUEST_LINE_LIMIT, ServiceError, is_int, is_number


class Service(ScenariosMixin):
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
        self.answer_with_fault(fault, rid, method, params)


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
