"""Display memory and the look-up tables from Python."""
import array
import os

import numpy as np
import pytest
import vorn

SIZE = 384 * 1024


def test_the_whole_display_memory_round_trips(board):
    assert len(board.mem) == vorn.MEMORY_SIZE == SIZE
    data = os.urandom(SIZE)
    board.mem[0:SIZE] = data
    assert board.mem[:] == data
    back = bytearray(SIZE)
    board.mem.readinto(0, back)
    assert back == data
    # What the memory commands read is what Python wrote.
    dump = board.command("d 5fff0 l10").text
    assert dump.split("'")[0].split(":")[1].split() == [f"{b:02X}" for b in data[-16:]]


@pytest.mark.parametrize("make", [bytes, bytearray, memoryview,
                                  lambda b: np.frombuffer(b, dtype=np.uint16).copy(),
                                  lambda b: array.array("B", b)])
def test_slices_take_any_contiguous_buffer(board, make):
    data = bytes(range(256)) * 4
    board.mem[0x1000:0x1400] = make(data)
    assert board.mem[0x1000:0x1400] == data
    assert board.mem[0x1001] == 1
    assert board.mem16[0x1002] == 0x0302
    assert board.mem32[0x1004] == 0x07060504


def test_units_fill_and_bounds(board):
    board.fill(0x200, 0x10, 0)
    board.mem16[0x200] = 0xBEEF
    board.mem32[0x204] = 0x12345678
    board.mem[0x208] = 0x5A
    assert board.mem[0x200:0x209] == bytes([0xEF, 0xBE, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x5A])
    board.fill(0x300, 0x10, 0xA55A, unit=16)
    assert board.mem[0x300:0x310] == bytes([0x5A, 0xA5]) * 8
    assert board.command("d16 300 l4").text.split(":")[1].split()[:2] == ["A55A", "A55A"]
    with pytest.raises(IndexError):
        board.mem[SIZE]
    with pytest.raises(ValueError):
        board.mem[0:4] = b"abc"
    with pytest.raises(ValueError):
        board.mem[0:8:2]
    with pytest.raises(vorn.Error):
        board.mem16[0x201]
    with pytest.raises(ValueError):
        board.mem[0] = 256


def test_look_up_tables_are_arrays(board):
    table = board.lut1[:]
    assert isinstance(table, np.ndarray) and table.dtype == np.uint32 and table.shape == (256,)
    assert table[1] == 0x010101  # the default table of RGB 8:8:8
    board.lut2[0:3] = [0xFF0000, 0x00FF00, 0x0000FF]
    board.lut2[255] = 0x123456
    assert list(board.lut2[0:3]) == [0xFF0000, 0x00FF00, 0x0000FF]
    assert board.lut2[255] == 0x123456
    board.lut2.init()
    assert list(board.lut2[0:3]) == [0, 0x010101, 0x020202] and board.lut2[255] == 0xFFFFFF
    with pytest.raises(ValueError):
        board.lut1[0] = 0x1000000
