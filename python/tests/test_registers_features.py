"""Registers and features from Python give what the same operations give
through VORN's command line."""
import re
import threading
import time

import pytest
import vorn
from conftest import run_vorn

# Writes made both ways, then the registers and features read back both ways.
WRITES = [("hdp", 320), ("vdp", 200), ("format", 1), ("pipformat", 5), ("hndp", 48)]
FEATURES = ["hdp", "vdp", "format", "pipformat", "hndp", "clki", "width", "stride"]
REGISTERS = [0x24, 0x28, 0x40, 0x50, 0x02, 0x04]


def cli_session():
    lines = ["init"]
    lines += [f"set {name} {value}t" for name, value in WRITES]
    lines += ["x8 25", "x 2a 1234", "x16 2a"]
    lines += [f"x {index:02x}" for index in REGISTERS]
    lines += [f"set {name}" for name in FEATURES]
    return run_vorn(lines)


def test_register_and_feature_operations_equal_the_command_line(board):
    cli = cli_session()
    for name, value in WRITES:
        board.features[name] = value
    byte25 = board.reg8[0x25]
    board.reg16[0x2A] = 0x1234

    cli_regs = {int(i, 16): int(v, 16) for i, v in re.findall(r"^\[([0-9A-F]{2})\] > ([0-9A-F]{2,4}) ", cli, re.M)}
    assert cli_regs[0x25] == byte25
    assert cli_regs[0x2A] == board.reg16[0x2A] == 0x1234
    for index in REGISTERS:
        assert cli_regs[index] == board.reg16[index], f"REG[{index:02X}h]"

    for name in FEATURES:
        shown = re.search(rf"^{name} \((.*?)\) = (.*)$", cli, re.M)
        assert shown, name
        fv = board.features[name]
        info = board.feature_info(name)
        if fv.raw is None:
            assert shown.group(2) == f'"{fv.text}"'
        else:
            raw = f"{fv.raw:X}h"
            assert shown.group(2) == (raw if fv.text == raw else f"{raw} ({fv.text})"), name
        assert shown.group(1) == info.source


def test_feature_values_carry_number_unit_and_text(board):
    board.features["hdp"] = 320
    hdp = board.features["HDP"]
    assert hdp == 320 and int(hdp) == 320 and hdp.unit == "pixels" and hdp.raw == 40
    assert str(hdp) == "320 pixels"
    assert board.reg16[0x24] & 0x7F == 40
    board.features["format"] = "1"  # as typed at SET's prompt
    assert board.features["format"].text == "RGB 5:6:5"
    board.features["clki"] = "27.000 MHz"
    assert board.features["clki"] == 27000000
    assert "hdp" in board.features and "nothing" not in board.features
    assert "pipformat" in list(board.features)


def test_feature_info_is_the_information_page_as_data(board):
    page = run_vorn(["? hdp", "? format"])
    hdp = board.feature_info("hdp")
    assert (hdp.register, hdp.bits, hdp.mask, hdp.type, hdp.unit) == (0x24, (6, 0), 0x7F, "NUMB", "pixels")
    assert (hdp.min, hdp.max, hdp.source) == (0, 1016, "REG[24h-b6:0]")
    assert hdp.name == "Horizontal Display Period"
    fmt = board.feature_info("format")
    assert fmt.type == "LIST" and fmt.register == 0x40 and fmt.bits == (2, 0)
    choices = [(c.first, c.text) for c in fmt.values]
    assert choices[:3] == [(0, "RGB 8:8:8"), (1, "RGB 5:6:5"), (2, "8bpp for Mono")]
    for line in fmt.page.splitlines():
        assert " " + line in page


def test_modify_and_waiting_for_bits(board):
    board.reg16[0x2A] = 0xFF00
    assert board.modify(0x2A, 0x0FF0, 0x0120) == 0xF120
    assert board.reg16[0x2A] == 0xF120
    board.features["hdp"] = 320
    board.command("set vdp 240t").check()
    board.command("set tefunc 1").check()  # TE follows the non-display period
    board.reg16[0x22] = board.reg16[0x22] | 1  # panel output on: the TE timeline runs
    assert board.wait_bits(0x22, 0x80, timeout_ms=2000)
    start = time.monotonic()
    assert not board.wait_bits(0x02, 0x0000, timeout_ms=120)  # an empty mask never sees a bit
    assert 0.1 <= time.monotonic() - start < 2


def test_the_gil_is_released_during_a_wait(board):
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.005)

    thread = threading.Thread(target=count)
    thread.start()
    board.wait_bits(0x02, 0, timeout_ms=300)
    stop.set()
    thread.join()
    assert len(ticks) > 10


def test_command_returns_status_text_and_value(board, tmp_path, monkeypatch):
    r = board.command("x 24 28")
    assert r.ok and r.status == 0 and r.text == "[24] < 0028\n"
    r = board.command("set $n 5+2; x 24")
    assert r.ok and r.text == "$n = 7h (7t)\n[24] > 0028  0000-0000-0010-1000b  40t\n"
    monkeypatch.chdir(tmp_path)
    (tmp_path / "size.bin").write_bytes(bytes(84))
    assert board.command("$size = fsize16 size.bin").value == 42
    r = board.command("show pat=bogus w=0")
    assert not r.ok and r.status == 2 and r.error.startswith("ERROR: Invalid entry")
    with pytest.raises(vorn.Error):
        r.check()


def test_run_script_with_arguments(board, tmp_path):
    script = tmp_path / "echo.txt"
    script.write_text("set retval arg[1]\n")
    r = board.run_script(str(script), "hello")
    assert r.ok and r.value == "hello"
    r = board.run_script(str(tmp_path / "missing.txt"))
    assert not r.ok and "missing.txt" in r.error
