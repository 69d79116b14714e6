"""Fixtures of the vorn module's tests: a fresh simulated board per test, and
the program itself on a simulated board of its own, for comparisons."""
import os
import subprocess

import pytest
import vorn


@pytest.fixture
def board():
    """The simulated board, initialised (registers, LUTs) as INIT does."""
    with vorn.open("sim") as b:
        b.init()
        yield b


def run_vorn(lines, cwd=None):
    """Runs build/vorn on its own simulated board with `lines` typed at the
    prompt; returns everything it printed."""
    env = dict(os.environ, VORN_ADAPTER="sim")
    env.pop("KQ9BOARD", None)
    result = subprocess.run([os.environ["VORN_BINARY"]], input="".join(line + "\n" for line in lines),
                            capture_output=True, text=True, env=env, cwd=cwd, timeout=60)
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout
