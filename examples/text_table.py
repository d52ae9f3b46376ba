"""Aligned text tables for the walk-throughs: numbers right, text left."""

from __future__ import annotations

from typing import Any, Callable, Iterable, Sequence


class Col:
    """One column: a header, how to read the cell from a row, and how to show it."""

    def __init__(self, header: str, get: Callable[[Any], Any], fmt: str = "",
                 width: int = 0) -> None:
        self.header, self.get, self.fmt, self.width = header, get, fmt, width

    def cell(self, row: Any) -> str:
        value = self.get(row)
        if value is None:
            text = "-"
        elif self.fmt:
            text = format(value, self.fmt)
        else:
            text = str(value)
        if self.width and len(text) > self.width:
            text = text[: self.width - 1] + "…"
        return text

    def numeric(self, row: Any) -> bool:
        value = self.get(row)
        return isinstance(value, (int, float)) and not isinstance(value, bool)


def table(title: str, rows: Sequence[Any], cols: Sequence[Col]) -> str:
    """Render rows as an aligned text table: numbers right, text left."""
    lines = [title]
    if not rows:
        lines.append("  (none)")
        return "\n".join(lines)
    cells = [[c.cell(r) for c in cols] for r in rows]
    right = [any(c.numeric(r) for r in rows) for c in cols]
    widths = [max(len(c.header), *(len(row[i]) for row in cells)) for i, c in enumerate(cols)]

    def line(values: Iterable[str]) -> str:
        parts = [v.rjust(w) if r else v.ljust(w) for v, w, r in zip(values, widths, right)]
        return "  " + "  ".join(parts).rstrip()

    lines.append(line(c.header for c in cols))
    lines.append(line("-" * w for w in widths))
    lines.extend(line(row) for row in cells)
    return "\n".join(lines)
