"""SHOW, FLOAD and FDUMP from Python, checked on the simulated panel and
against pictures made and read by Pillow."""
import numpy as np
import pytest
import vorn
from PIL import Image

WHITE, YELLOW, CYAN, GREEN, MAGENTA, RED, BLUE, BLACK = (
    (255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0))


def panel_on(board):
    board.features["hdp"] = 320
    board.features["vdp"] = 240
    board.command("set format 0").check()  # RGB 8:8:8 without LUT
    board.reg16[0x04] = (board.reg16[0x04] & ~3) | 2  # normal power mode
    board.reg16[0x22] = (board.reg16[0x22] & ~0x1E) | 1  # panel output on, no invert, no blank
    board.reg16[0x60] = 0  # no PIP layer over the main layer


def test_show_bars_then_the_panel_has_the_bars(board):
    panel_on(board)
    text = board.show("bars")
    assert text.startswith("Main window, 320x240")
    panel = board.panel()
    assert panel.shape == (240, 320, 3) and panel.dtype == np.uint8
    bar = 320 // 8
    for i, colour in enumerate([WHITE, YELLOW, CYAN, GREEN, MAGENTA, RED, BLUE]):
        assert (panel[:, i * bar:(i + 1) * bar] == colour).all(), colour
    assert (panel[:, 7 * bar:] == BLACK).all()


def test_show_quadrants_with_options_as_keywords(board):
    panel_on(board)
    board.show("rquad", w=120, h=80, layer="main")
    # SHOW writes the 120 x 80 picture as one block at the layer's start, in its format (B, G, R).
    start = board.features["saddr"].raw
    picture = np.frombuffer(board.mem[start:start + 120 * 80 * 3], dtype=np.uint8).reshape(80, 120, 3)[:, :, ::-1]
    # The quadrants fill the picture inside the 2-pixel frame of border markers.
    assert (picture[2:40, 2:60] == (0xFF, 0, 0)).all()
    assert (picture[2:40, 60:118] == (0xC0, 0, 0)).all()
    assert (picture[40:78, 2:60] == (0x80, 0, 0)).all()
    assert (picture[40:78, 60:118] == (0x40, 0, 0)).all()
    for corner in (picture[:2, :2], picture[:2, -2:], picture[-2:, :2], picture[-2:, -2:]):
        assert (corner == RED).all()
    assert (picture[0, 2:4] == GREEN).all() and (picture[0, 4:6] == BLUE).all()


def test_fload_of_a_png_lands_byte_for_byte(board, tmp_path):
    panel_on(board)
    rng = np.random.default_rng(7)
    pixels = rng.integers(0, 256, size=(16, 320, 3), dtype=np.uint8)
    path = tmp_path / "picture.png"
    Image.fromarray(pixels, "RGB").save(path)
    text = board.fload(str(path))  # into the main layer, in its format (B, G, R bytes)
    assert "Burst=On" in text
    start = board.features["saddr"].raw
    loaded = board.mem[start:start + pixels.size]
    assert loaded == pixels[:, :, ::-1].tobytes()
    assert (board.panel()[:16] == pixels).all()

    # And back out through FDUMP as a picture Pillow reads.
    out = tmp_path / "dump.ppm"
    board.fdump(str(out), "mem", start, pixels.size, w=320, h=16, f=0)
    assert (np.asarray(Image.open(out).convert("RGB")) == pixels).all()


def test_fload_raw_file_to_memory_and_fdump_it_back(board, tmp_path):
    data = bytes(range(256)) * 16
    source = tmp_path / "in bin with blank.bin"
    source.write_bytes(data)
    board.fload(str(source), "mem", 0x2000, len(data))
    assert board.mem[0x2000:0x2000 + len(data)] == data
    target = tmp_path / "out.bin"
    text = board.fdump(str(target), "mem", 0x2000, len(data), unit=16)
    assert "Data=16 bits" in text
    assert target.read_bytes() == data


def test_refused_options_raise_with_the_command_status(board, tmp_path):
    with pytest.raises(vorn.Error) as e:
        board.show("uber", w=0)
    assert e.value.status == 2 and str(e.value) == "ERROR: Invalid entry 'W=0'"
    with pytest.raises(vorn.Error) as e:
        board.fload(str(tmp_path / "missing.bin"), "mem", 0, 0x10)
    assert e.value.status == 1 and str(e.value).startswith("ERROR: File open '")
    assert str(e.value).endswith("missing.bin': No such file or directory")
    (tmp_path / "p.png").write_bytes(b"")
    with pytest.raises(TypeError):
        board.show("uber", colour=3)
    with pytest.raises(vorn.Error) as e:
        board.fdump(str(tmp_path / "a.ppm"), "mem", 0, 0x100, w=4)
    assert "Width, height and format must be specified" in str(e.value) and e.value.status == 0xFFFE
