"""The one stable-ABI build must import on every CPython from 3.11 up."""

import glob
import os
import subprocess
import sys
from pathlib import Path

import pytest

import _quorvane
import quorvane

SUPPORTED = ["3.11", "3.12", "3.13"]


def find_interpreter(version: str) -> str | None:
    """An interpreter of the given minor version, from pyenv or PATH."""
    candidates = sorted(glob.glob(os.path.expanduser(f"~/.pyenv/versions/{version}.*/bin/python{version}")))
    candidates += [f"/usr/bin/python{version}", f"/usr/local/bin/python{version}"]
    for path in candidates:
        if os.access(path, os.X_OK):
            return path
    return None


def test_extension_is_the_stable_abi_build():
    assert Path(_quorvane.__file__).name == "_quorvane.abi3.so"


def test_package_reexports_the_extension():
    assert quorvane._quorvane is _quorvane
    for name in getattr(_quorvane, "__all__", ()):
        assert getattr(quorvane, name) is getattr(_quorvane, name)


@pytest.mark.parametrize("version", SUPPORTED)
def test_same_build_imports_under_each_interpreter(version, tmp_path):
    interpreter = find_interpreter(version)
    if interpreter is None:
        pytest.skip(f"CPython {version} is not installed on this machine")
    # Copy nothing: point the other interpreter at the very files this one imported.
    ext_dir = str(Path(_quorvane.__file__).parent)
    pkg_dir = str(Path(quorvane.__file__).parent.parent)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([ext_dir, pkg_dir]), PYTHONNOUSERSITE="1")
    env.pop("PYENV_VERSION", None)
    out = subprocess.run(
        [interpreter, "-s", "-c",
         "import sys, _quorvane, quorvane; print(sys.version_info[:2], _quorvane.__file__)"],
        env=env, capture_output=True, text=True, timeout=60, cwd=tmp_path,
    )
    assert out.returncode == 0, out.stderr
    assert "_quorvane.abi3.so" in out.stdout
    assert f"({version.replace('.', ', ')})" in out.stdout
