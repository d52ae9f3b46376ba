"""The benchmarks' local server: a raw asyncio protocol on 127.0.0.1 that
answers every request with pre-built bytes, keeping connections alive, so the
server's own cost stays out of the clients' figures. It runs in a process of
its own (started by a benchmark script with its --serve arguments), which
prints the port it listens on as its first line."""

from __future__ import annotations

import asyncio
import json
import subprocess
import sys
from typing import Callable


def json_answer(body: object, status: str = "200 OK") -> bytes:
    """A whole HTTP/1.1 answer with a compact JSON body."""
    payload = json.dumps(body, separators=(",", ":")).encode()
    head = (f"HTTP/1.1 {status}\r\nContent-Type: application/json\r\n"
            f"Content-Length: {len(payload)}\r\n\r\n").encode()
    return head + payload


def serve(pick: Callable[[bytes], bytes]) -> int:
    """Serves until interrupted; `pick` gets a request's target (path and
    query, as sent) and returns the bytes to answer with."""

    class Http(asyncio.Protocol):
        def connection_made(self, transport):
            self.t = transport
            self.buf = b""

        def data_received(self, data):
            self.buf += data
            while True:
                end = self.buf.find(b"\r\n\r\n")
                if end < 0:
                    return
                head, self.buf = self.buf[:end], self.buf[end + 4:]
                line, _, headers = head.partition(b"\r\n")
                parts = line.split(b" ")
                self.t.write(pick(parts[1] if len(parts) > 1 else b"/"))
                if b"connection: close" in headers.lower():
                    self.t.close()
                    return

    async def main():
        server = await asyncio.get_running_loop().create_server(Http, "127.0.0.1", 0, backlog=256)
        print(server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
    return 0


class ServerProcess:
    """Runs `script` with `args` (which make it call serve()) for the span of
    a with block; `port` and `url` say where it listens."""

    def __init__(self, script: str, *args: str) -> None:
        self.command = [sys.executable, script, *args]

    def __enter__(self) -> "ServerProcess":
        self.p = subprocess.Popen(self.command, stdout=subprocess.PIPE, text=True)
        line = self.p.stdout.readline().strip()
        if not line.isdigit():
            self.p.kill()
            self.p.wait()
            raise RuntimeError("the benchmark server did not start")
        self.port = int(line)
        self.url = f"http://127.0.0.1:{self.port}"
        return self

    def __exit__(self, *exc) -> None:
        self.p.terminate()
        try:
            self.p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
