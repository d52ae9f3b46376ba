"""Cancelled steps of asynchronous page walks, many times over, in a child
process: a step cancelled just as its request completes must neither crash
the interpreter nor lose the walk's place. Bounded in time and count."""

import subprocess
import sys
import textwrap

import pytest

# A child process with its own server thread: pages numbered by cursor, each
# answered after a random pause of 0.5 to 4 ms, so cancellations land before,
# during and just after the exchange.
CHILD = textwrap.dedent(r"""
    import asyncio, json, random, sys, threading, time
    from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
    from urllib.parse import parse_qs, urlsplit

    import _quorvane as q

    class Pages(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            cursor = parse_qs(urlsplit(self.path).query).get("cursor", ["0"])[0]
            body = json.dumps({"data": [], "pagination": {
                "has_more": True, "limit": 1, "next_cursor": str(int(cursor) + 1),
                "offset": 0}}).encode()
            time.sleep(random.uniform(0.0005, 0.004))
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    class Server(ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, request, client_address):
            pass  # a client that gave up on its step closes the connection

    httpd = Server(("127.0.0.1", 0), Pages)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d" % httpd.server_address[1]
    seconds, walks = float(sys.argv[1]), int(sys.argv[2])

    async def walk(stop):
        it = q.DataApi(base_url=url).v2().iter_trades(limit=1)
        cancelled = pages = 0
        last = None
        while time.monotonic() < stop:
            try:
                page = await asyncio.wait_for(
                    it.__anext__(), timeout=random.choice([0.0001, 0.0005, 0.001, 0.002, 0.004]))
            except asyncio.TimeoutError:
                cancelled += 1
                continue
            cursor = int(page.pagination.next_cursor)
            # No page is lost or repeated across cancelled steps.
            assert last is None or cursor == last + 1, (last, cursor)
            last = cursor
            pages += 1
        return cancelled, pages

    async def main():
        stop = time.monotonic() + seconds
        got = await asyncio.gather(*(walk(stop) for _ in range(walks)))
        print(sum(c for c, _ in got), sum(p for _, p in got))

    asyncio.run(main())
""")


@pytest.mark.timeout(120)
def test_cancelled_page_steps_neither_crash_nor_lose_pages():
    done = subprocess.run([sys.executable, "-c", CHILD, "20", "3"], capture_output=True,
                          text=True, timeout=100)
    assert done.returncode == 0, (done.returncode, done.stderr[-2000:])
    cancelled, pages = map(int, done.stdout.split())
    assert cancelled > 100 and pages > 100
