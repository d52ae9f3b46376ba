"""A scriptable HTTP/1.1 server on 127.0.0.1 for the binding tests.

Script answers per path (method GET unless given), in order; the last answer
of a path repeats. Every request is recorded.

    server.script("/markets", Answer(200, json_body={"a": 1}))
    server.script("/slow", Answer(200, body=b"{}", delay=2.0))
    server.script("/busy", Answer(429, headers={"Retry-After": "5"}), Answer(200, body=b"{}"))

An answer with `hold` (a threading.Event) waits for it before its head is
sent; `in_flight` and `max_in_flight` count requests being answered.
"""

from __future__ import annotations

import json
import threading
import time
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit
from typing import Callable


@dataclass
class Answer:
    status: int = 200
    body: bytes | str = b""
    json_body: object = None
    headers: dict[str, str] = field(default_factory=dict)
    delay: float = 0.0  # seconds before the head is sent
    hold: threading.Event | None = None  # released by the test
    body_delay: float = 0.0  # seconds between the head and the body

    def payload(self) -> bytes:
        if self.json_body is not None:
            return json.dumps(self.json_body).encode()
        return self.body.encode() if isinstance(self.body, str) else self.body


@dataclass
class Recorded:
    method: str
    path: str  # without the query
    query: str  # raw, as sent
    headers: dict[str, str]
    body: bytes


class FakeServer:
    def __init__(self) -> None:
        self._scripts: dict[tuple[str, str], list[Answer]] = {}
        self._lock = threading.Lock()
        self._arrived = threading.Condition(self._lock)
        self.requests: list[Recorded] = []
        self.in_flight = 0
        self.max_in_flight = 0
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):  # quiet
                pass

            def _serve(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                parts = urlsplit(self.path)
                answer = server._take(self.command, parts.path, Recorded(
                    self.command, parts.path, parts.query, dict(self.headers.items()), body))
                try:
                    if answer.delay:
                        time.sleep(answer.delay)
                    if answer.hold is not None:
                        answer.hold.wait(10)
                finally:
                    with server._lock:
                        server.in_flight -= 1
                payload = answer.payload()
                try:
                    self.send_response(answer.status)
                    for k, v in answer.headers.items():
                        self.send_header(k, v)
                    if "Content-Type" not in answer.headers:
                        self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(payload)))
                    self.end_headers()
                    if answer.body_delay:
                        self.wfile.flush()
                        time.sleep(answer.body_delay)
                    self.wfile.write(payload)
                except (BrokenPipeError, ConnectionResetError):
                    pass

            do_GET = do_POST = do_PUT = do_DELETE = _serve

        self._httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    @property
    def url(self) -> str:
        host, port = self._httpd.server_address[:2]
        return f"http://{host}:{port}"

    def script(self, path: str, *answers: Answer, method: str = "GET") -> None:
        with self._lock:
            self._scripts[(method, path)] = list(answers)

    def _take(self, method: str, path: str, rec: Recorded) -> Answer:
        with self._lock:
            self.requests.append(rec)
            self.in_flight += 1
            self.max_in_flight = max(self.max_in_flight, self.in_flight)
            self._arrived.notify_all()
            queue = self._scripts.get((method, path))
            if not queue:
                return Answer(404, json_body={"error": "not scripted"})
            return queue.pop(0) if len(queue) > 1 else queue[0]

    def wait_for_requests(self, n: int, timeout: float = 5.0) -> bool:
        with self._lock:
            return self._arrived.wait_for(lambda: len(self.requests) >= n, timeout)

    def count(self, path: str) -> int:
        with self._lock:
            return sum(1 for r in self.requests if r.path == path)

    def reset(self, scripted: Callable[["FakeServer"], None]) -> "FakeServer":
        """Back to a fresh state for the next test: no script, no recorded
        request; then `scripted` scripts the module's sample answers."""
        with self._lock:
            self._scripts.clear()
            self.requests.clear()
            self.max_in_flight = self.in_flight
        scripted(self)
        return self

    def start(self) -> "FakeServer":
        self._thread.start()
        return self

    def stop(self) -> None:
        self._httpd.shutdown()
        self._httpd.server_close()


if __name__ == "__main__":  # for subprocess tests: serve a script given as JSON on argv
    import sys

    srv = FakeServer()
    for path, answers in json.loads(sys.argv[1]).items():
        srv.script(path, *(Answer(**a) for a in answers))
    srv.start()
    print(srv.url, flush=True)
    threading.Event().wait()
