"""What the bundled fake services share: a threading HTTP server on
127.0.0.1 that ignores clients dropping their pooled connections, run on a
background thread (tests, the demo) or in the foreground (the command line,
which prints the base URL as its first line)."""

from __future__ import annotations

import argparse
import signal
import sys
import threading
from http.server import ThreadingHTTPServer
from typing import Callable


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address) -> None:
        # A client closing its pooled connections at exit is no error.
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)


class FakeService:
    """A fake service on 127.0.0.1; start() runs it on a background thread."""

    thread_name = "fake-service"
    trailing_slash = True  # whether url ends in "/"

    def __init__(self, handler, port: int = 0, verbose: bool = False) -> None:
        handler.quiet = not verbose
        self.httpd = QuietServer(("127.0.0.1", port), handler)
        self._thread: threading.Thread | None = None

    @property
    def url(self) -> str:
        host, port = self.httpd.server_address[:2]
        return f"http://{host}:{port}" + ("/" if self.trailing_slash else "")

    def start(self):
        self._thread = threading.Thread(target=self.httpd.serve_forever, name=self.thread_name,
                                        daemon=True)
        self._thread.start()
        return self

    def stop(self) -> None:
        self.httpd.shutdown()
        self.httpd.server_close()
        if self._thread is not None:
            self._thread.join()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()


def serve(make: Callable[[int, bool], FakeService], description: str,
          argv: list[str] | None = None, notes: tuple[str, ...] = ()) -> int:
    """The command line of a fake service: --port and --verbose, the base URL
    printed first, then any notes on stderr; runs until SIGTERM or Ctrl-C."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free port)")
    ap.add_argument("--verbose", action="store_true", help="log every request to stderr")
    args = ap.parse_args(argv)

    def stop(signum, frame):
        raise KeyboardInterrupt

    # Set before the URL is printed: a caller may stop the service as soon as it reads it.
    signal.signal(signal.SIGTERM, stop)
    service = make(args.port, args.verbose)
    print(service.url, flush=True)
    for note in notes:
        print(note, file=sys.stderr, flush=True)
    try:
        service.httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        service.httpd.server_close()
    return 0
