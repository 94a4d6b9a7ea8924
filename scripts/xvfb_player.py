"""Plays the real program on a virtual X server, with real key presses.

As a command, it plays the cartridge for a few seconds and saves a picture: xvfb_player.py VEXO CARTRIDGE PNG
"""

import ctypes
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path


def wait_for(what, condition, seconds=30):
    """The first true answer of `condition`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if answer := condition():
            return answer
        time.sleep(0.05)
    raise TimeoutError(f"gave up waiting for {what}")


def read_pcx(path):
    """The rows of an 8-bit PCX file as lists of (r, g, b); None while the file is incomplete."""
    data = path.read_bytes()
    if len(data) < 128 + 769 or data[-769] != 12:
        return None
    right, bottom = struct.unpack_from("<HH", data, 8)
    (pitch,) = struct.unpack_from("<H", data, 66)
    palette = [tuple(data[-768:][3 * pen : 3 * pen + 3]) for pen in range(256)]
    pens, packed = bytearray(), iter(data[128:-769])
    for byte in packed:
        pens += bytes([next(packed, 0)]) * (byte & 0x3F) if byte >= 0xC0 else bytes([byte])
    if len(pens) < pitch * (bottom + 1):
        return None
    return [[palette[pen] for pen in pens[y * pitch :][: right + 1]] for y in range(bottom + 1)]


class _XImage(ctypes.Structure):
    """The head of Xlib's image record, up to the colour masks."""

    _fields_ = [
        *((name, ctypes.c_int) for name in ("width", "height", "xoffset", "format")),
        ("data", ctypes.POINTER(ctypes.c_uint8)),
        *((name, ctypes.c_int) for name in ("byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad")),
        *((name, ctypes.c_int) for name in ("depth", "bytes_per_line", "bits_per_pixel")),
        *((name, ctypes.c_ulong) for name in ("red_mask", "green_mask", "blue_mask")),
    ]


def read_window(display_name, window):
    """The rows of what a window shows now, as lists of (r, g, b); the server must give 32-bit true-colour pixels."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, *[ctypes.c_int] * 2, *[ctypes.c_uint] * 2]
    x11.XGetImage.argtypes += [ctypes.c_ulong, ctypes.c_int]
    display = ctypes.c_void_p(x11.XOpenDisplay(display_name.encode()))
    root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    x11.XGetGeometry(display, ctypes.c_ulong(window), *map(ctypes.byref, (root, x, y, width, height, border, depth)))
    z_pixmap, all_planes = 2, 0xFFFFFFFF
    record = x11.XGetImage(display, window, 0, 0, width, height, all_planes, z_pixmap)
    image = record.contents
    assert image.bits_per_pixel == 32 and image.red_mask == 0xFF0000, "a 24-bit screen"
    width, height, pitch = image.width, image.height, image.bytes_per_line
    data = ctypes.string_at(image.data, pitch * height)
    x11.XFree(image.data)
    x11.XFree(record)
    x11.XCloseDisplay(display)
    rows = []
    for line in range(height):
        row = data[line * pitch :][: 4 * width]
        rows.append([(row[at + 2], row[at + 1], row[at]) for at in range(0, len(row), 4)])
    return rows


def write_png(path, rows):
    def chunk(body):
        return struct.pack(">I", len(body) - 4) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    pixels = b"".join(b"\0" + bytes(gun for pixel in row for gun in pixel) for row in rows)
    chunks = (b"IHDR" + header, b"IDAT" + zlib.compress(pixels), b"IEND")
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + b"".join(map(chunk, chunks)))


class Player:
    """An X server and a working directory that holds the cartridge. Both last for the `with` block."""

    def __init__(self, vexo, cartridge):
        self.vexo = Path(vexo).resolve()
        self.directory = Path(tempfile.mkdtemp(prefix="vexo-"))
        shutil.copy(Path(cartridge) / "neogeo.drv", self.directory)
        (self.directory / "roms").symlink_to(Path(cartridge).resolve() / "roms")
        self.game = self.window = None
        self.seconds_to_window = None  # from the program's start, as of the last start

        command = ["Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", "1280x1024x24"]
        self.server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.environment = dict(os.environ, DISPLAY=":" + self.server.stdout.readline().strip())

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for process in filter(None, (self.game, self.server)):
            process.terminate()
            process.communicate()
        shutil.rmtree(self.directory)

    def run(self, *command, **options):
        return subprocess.run(
            command, cwd=self.directory, env=self.environment, capture_output=True, text=True, check=False, **options
        )

    def start(self, *arguments, answer_console=None):
        """Starts a game and answers its start-up screens; `answer_console`, called with the process, answers what it
        asks on the console first."""
        log = self.directory / "error.log"
        log.unlink(missing_ok=True)
        launched = time.monotonic()
        self.game = subprocess.Popen(
            [self.vexo, "-log", *arguments],
            cwd=self.directory,
            env=self.environment,
            stdin=subprocess.PIPE if answer_console else subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            text=True,
        )
        if answer_console:
            answer_console(self.game)

        def window():
            return self.run("xdotool", "search", "--onlyvisible", "--name", "^VEXO$").stdout.strip()

        def machine_runs():
            self.window = window() or self.window
            self.run("xdotool", "windowfocus", self.window)
            self.press("o", "k")
            return "Machine reset" in log.read_text(errors="replace")

        self.window = wait_for("the window", window)
        self.seconds_to_window = time.monotonic() - launched
        wait_for("the machine to start", machine_runs)

    def hold(self, key, seconds):
        self.run("xdotool", "keydown", key, "sleep", str(seconds), "keyup", key)

    def press(self, *keys):
        for key in keys:
            self.hold(key, 0.1)
            time.sleep(0.1)

    def snapshot(self):
        """What F12 saves, once the keys pressed before it have been seen.

        The key is pressed once: the program takes every press in turn, so a second press would leave a picture that
        comes after this call and passes for the next one's. A press held over several frames saves one picture a
        frame, all of which come after the keys before it; the last is the newest.
        """
        folder = self.directory / "PCX"
        earlier = set(folder.glob("*.pcx"))
        self.run("xdotool", "key", "F12")

        def saved():
            pictures = (read_pcx(path) for path in sorted(set(folder.glob("*.pcx")) - earlier, reverse=True))
            return next(filter(None, pictures), None)

        return wait_for("a snapshot", saved)

    def picture(self):
        """What the window shows."""
        return read_window(self.environment["DISPLAY"], int(self.window))

    def finish(self):
        """Waits for the program's end, and answers its exit code and what it printed."""
        output, _ = self.game.communicate(timeout=20)
        code, self.game = self.game.returncode, None
        return code, output


RECORDING_RATE = 44100
REALTIME = ["chrt", "--fifo", "20"]


def start_sound_server(player, realtime=False):
    """A sound server whose sink plays to nowhere, reached through ALSA's default device; answers its process.

    With `realtime`, it runs ahead of every normal process, so that a busy host cannot break what it records.
    """
    runtime = player.directory / "pulse"
    runtime.mkdir()
    (runtime / ".asoundrc").write_text("pcm.!default { type pulse }\n")
    player.environment.update(HOME=str(runtime), XDG_RUNTIME_DIR=str(runtime), PULSE_SERVER=f"unix:{runtime}/socket")
    modules = ["module-null-sink norewinds=1", f"module-native-protocol-unix auth-anonymous=1 socket={runtime}/socket"]
    command = ["pulseaudio", "-n", "--exit-idle-time=-1", *(f"--load={module}" for module in modules)]
    server = subprocess.Popen(
        (REALTIME if realtime else []) + command, env=player.environment, stderr=subprocess.DEVNULL
    )
    wait_for("the sound server", lambda: player.run("pactl", "info").returncode == 0)
    return server


def start_recording(player, realtime=False, latency_ms=50):
    """What the sink plays, as 16-bit mono samples on the process's standard output, in pieces of `latency_ms`."""
    command = ["parec", "-d", "null.monitor", "--channels=1", f"--rate={RECORDING_RATE}", f"--latency-msec={latency_ms}"]
    return subprocess.Popen((REALTIME if realtime else []) + command, env=player.environment, stdout=subprocess.PIPE)


def main(vexo, cartridge, picture):
    with Player(vexo, cartridge) as player:
        player.start("demo", "-soundcard", "0", "-noscanlines", "-double", "-640x480")
        time.sleep(3)
        player.press("3", "1")
        time.sleep(4)
        write_png(Path(picture), [row[:608] for row in player.snapshot()[:448]])
        player.press("Escape")
        return player.finish()[0]


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
