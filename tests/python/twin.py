"""`ClientTwin`: one of the two forms of a client (the blocking `...Sync`
class, or the asynchronous one awaited under asyncio) bound to a server, so
a single test body covers both. Each service's fixtures subclass it with
their two classes."""

from __future__ import annotations

import asyncio


class ClientTwin:
    sync_class = None   # the blocking class
    async_class = None  # the asynchronous class

    def __init__(self, kind: str, url: str) -> None:
        self.kind = kind
        self.url = url

    @property
    def sync(self) -> bool:
        return self.kind == "sync"

    def suffix(self) -> str:
        return "Sync" if self.sync else ""

    def api(self, **options):
        options.setdefault("base_url", self.url)
        return (self.sync_class if self.sync else self.async_class)(**options)

    def run(self, body, **options):
        """body(api) makes the call; its result (awaited for the asynchronous
        class) is returned."""
        api = self.api(**options)
        if self.sync:
            return body(api)

        async def go():
            return await body(api)

        return asyncio.run(go())
