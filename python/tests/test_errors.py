"""Every way a call can fail from Python, and the board's life cycle."""
import os
import signal
import threading
import time

import pytest
import vorn


def lock_files():
    """The bridge lock files this process holds open."""
    names = []
    for fd in os.listdir("/proc/self/fd"):
        try:
            target = os.readlink(f"/proc/self/fd/{fd}")
        except OSError:
            continue
        if "52380MGEMutex" in target:
            names.append(target)
    return names


@pytest.mark.parametrize("action, message, column", [
    (lambda b: b.features["nosuchfeature"], "ERROR: Unknown feature or token.", 1),
    (lambda b: b.features.__setitem__("nosuchfeature", 1), "ERROR: Unknown feature or token.", 1),
    (lambda b: b.features.__setitem__("hdp", 5000), "ERROR: Must be between 0 and 1016!", 5),
    (lambda b: b.features.__setitem__("hdp", "zz"), "ERROR: Not a number.", 5),
    (lambda b: b.features.__setitem__("format", "purple"), "ERROR: Failed to set feature. (Invalid value?)", 1),
    (lambda b: b.feature_info("reg[24]"), "ERROR: Unknown feature or token.", 1),
    (lambda b: b.reg16[0x25], "ERROR: seReadReg16() Index must be even.", None),
    (lambda b: b.reg16.__setitem__(0x25, 1), "ERROR: seWriteReg16() Index must be even.", None),
])
def test_refused_arguments_raise_vorn_error(board, action, message, column):
    with pytest.raises(vorn.Error) as e:
        action(board)
    assert type(e.value) is vorn.Error
    assert str(e.value) == e.value.message == message
    assert e.value.status == 2 and e.value.column == column


def test_nothing_is_written_when_a_value_is_refused(board):
    board.features["hdp"] = 320
    with pytest.raises(vorn.Error):
        board.features["hdp"] = 5000
    assert board.features["hdp"] == 320


def test_a_failed_transfer_raises_transport_error_instead_of_prompting(board):
    board.reg16[0x2A] = 0x1234
    vorn.testing.fail_next_sends(1)
    with pytest.raises(vorn.TransportError) as e:
        board.reg16[0x2A]
    assert isinstance(e.value, vorn.Error)
    assert e.value.messages[0] == "Usb Transport: Write IOCTL failed 5"
    assert str(e.value).startswith("Usb Transport: Write IOCTL failed 5")
    # The board goes on working once the adapter is back.
    assert board.reg16[0x2A] == 0x1234
    vorn.testing.fail_next_sends(3)
    with pytest.raises(vorn.TransportError):
        board.command("x 2a 5555")
    vorn.testing.fail_next_sends(0)
    vorn.testing.fail_next_sends(1)
    with pytest.raises(vorn.TransportError):
        board.mem[0:16] = bytes(16)
    vorn.testing.fail_next_sends(0)


def test_python_argument_mistakes_raise_the_usual_python_errors(board):
    with pytest.raises(TypeError):
        board.features["hdp"] = 3.5
    with pytest.raises(ValueError):
        board.reg16[0x24] = 0x10000
    with pytest.raises(TypeError):
        board.fload("x.bin", bogus=1)
    with pytest.raises(ValueError):
        board.fdump("x.bin", "mem", 0, 3, unit=16)


def test_a_second_open_is_refused(board):
    with pytest.raises(vorn.Error) as e:
        vorn.open("sim")
    assert "one board per process" in str(e.value)
    assert board.reg16[0x24] is not None  # the first one is untouched


def test_an_unknown_adapter_is_refused_with_vorns_message():
    with pytest.raises(vorn.Error) as e:
        vorn.open("serial")
    assert "VORN_ADAPTER=serial is not an adapter of this program" in str(e.value)
    with pytest.raises(vorn.Error) as e:
        vorn.open("sim", chipdef="99999")
    assert "99999" in str(e.value)
    with vorn.open("sim", chipdef="52640") as b:  # a failed open leaves nothing behind
        assert b.features["hdp"] is not None


def test_the_context_manager_closes_the_bridge_and_the_lock():
    with vorn.open("sim") as b:
        b.reg16[0x24]
        assert vorn.testing.adapter_open()
        # The simulated board is this process's own: its bridge lock holds no
        # file that other processes would wait for.
        assert lock_files() == []
    assert b.closed
    assert not vorn.testing.adapter_open()
    assert lock_files() == []
    with pytest.raises(vorn.Error) as e:
        b.reg16[0x24]
    assert str(e.value) == "ERROR: The board is closed."
    b.close()  # twice is harmless
    with pytest.raises(ZeroDivisionError):
        with vorn.open("sim") as b2:
            b2.reg16[0x24]
            1 / 0
    assert b2.closed and lock_files() == []
    with vorn.open("sim") as b3:  # and opens again
        assert b3.reg16[0x02] is not None


def interrupt_soon(seconds):
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


def test_ctrl_c_interrupts_a_long_wait(board):
    timer = interrupt_soon(0.2)
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        board.wait_bits(0x02, 0, timeout_ms=20000)
    timer.join()
    assert time.monotonic() - start < 5
    assert board.reg16[0x02] is not None


def test_ctrl_c_stops_an_endless_animation(board):
    timer = interrupt_soon(0.3)
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        board.show("bars", ani=True, w=64, h=32)
    timer.join()
    assert time.monotonic() - start < 10
