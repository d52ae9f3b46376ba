"""Typed asyncio and blocking access to the public services of a prediction-market exchange."""

import _quorvane
from _quorvane import *  # noqa: F401,F403

__all__ = list(getattr(_quorvane, "__all__", ()))
