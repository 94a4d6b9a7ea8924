"""The real program, in a real window, with real keys and a real sound server.

real_program_test.py VEXO CARTRIDGE [TEST]
"""

import array
import ctypes
import fcntl
import os
import pwd
import random
import re
import shutil
import shlex
import signal
import stat
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from sound_recording import read_trace, silent_runs, tone_onset, written_between  # noqa: E402
from xvfb_player import RECORDING_RATE, Player, start_recording, start_sound_server, wait_for  # noqa: E402

VEXO, CARTRIDGE = sys.argv[1:3]


def plane_column(rows):
    """The middle of the only pure red in the picture; None when there is none."""
    columns = sorted(x for row in rows for x, (r, g, b) in enumerate(row) if r > 230 and g < 85 and b < 95)
    return columns[len(columns) // 2] if len(columns) > 20 else None


def pitch_of(samples, rate=RECORDING_RATE):
    """In Hz, from the usual distance between the wave's rises, which a gap in the sound does not change."""
    rises = [i - b / (b - a) for i, (a, b) in enumerate(zip(samples, samples[1:])) if a < 0 <= b]
    spans = sorted(later - earlier for earlier, later in zip(rises, rises[10:]))
    return 10 * rate / spans[len(spans) // 2] if spans else 0


def coin_presses(log):
    """The presses of the first coin slot in an input log: after its 32-byte header, 20 port words a frame, high byte
    first, of which the fifth holds the coin slots, each bit 0 while its switch is closed."""
    frames = log[32:]
    assert len(frames) % 40 == 0, "a frame of the log holds more than the port words"
    coin_down = [not frames[at + 9] & 1 for at in range(0, len(frames), 40)]
    return sum(down and not before for before, down in zip([False, *coin_down], coin_down))


def stall_now_and_then(process, resumed):
    """Stops `process` for up to a second at a time, as a host busy with other work can, until `resumed` is set;
    answers the thread that does so. The pauses come from a fixed seed, so that each run meets the same ones."""
    pauses = random.Random(7)

    def stall():
        while not resumed.wait(pauses.uniform(0.2, 2.0)):
            process.send_signal(signal.SIGSTOP)
            resumed.wait(pauses.uniform(0.05, 1.0))
            process.send_signal(signal.SIGCONT)

    thread = threading.Thread(target=stall, daemon=True)
    thread.start()
    return thread


def click_close_button(display_name, window):
    """Sends what a window manager would."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x11.XOpenDisplay(display_name.encode()))
    protocols, delete = (x11.XInternAtom(display, name, 0) for name in (b"WM_PROTOCOLS", b"WM_DELETE_WINDOW"))
    client_message = 33
    event = (ctypes.c_long * 24)(client_message, 0, 0, 0, window, protocols, 32, delete)
    x11.XSendEvent(display, ctypes.c_ulong(window), 0, ctypes.c_long(0), event)
    x11.XCloseDisplay(display)


def configuration_keys(text):
    """(section, key) and value as the program reads them: the first of each name in any copy of its section."""
    keys, section = {}, ""
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line[1 : line.find("]")].lower()
        elif line and not line.startswith("#"):
            name, _, value = line.partition("=")
            keys.setdefault((section, name.strip().lower()), value.strip())
    return keys


CELL_WIDTH, CELL_HEIGHT, GLYPH_WIDTH = 6, 8, 5  # the interface's font, in the interface's pixels


def interface_font():
    """The printable glyphs of the interface's font, each as its rows of dots, from the sheet that the program holds."""
    source = (Path(__file__).resolve().parents[2] / "src" / "ui" / "font.cpp").read_text()
    sheet = re.findall(r'^\s*"([.# ]+)",?$', source[source.index("sheet[]") :], re.MULTILINE)
    glyphs_per_line, pitch = 16, GLYPH_WIDTH + 2
    glyphs = {}
    for code in range(32, 127):
        rows = sheet[code // glyphs_per_line * CELL_HEIGHT :][:CELL_HEIGHT]
        glyphs.setdefault(tuple(row[code % glyphs_per_line * pitch :][:GLYPH_WIDTH] for row in rows), chr(code))
    return glyphs


def white(row):
    """A row of the picture as a text of 1 for white and 0 for the rest."""
    return "".join("1" if min(pixel) > 200 else "0" for pixel in row)


# Where the window shows the interface's pixel (0, 0), and how many pixels across and lines down each takes; with
# scanlines only the first of the lines is the picture's. The default window of 640 x 480 has the doubled picture in
# its middle; a tweaked VGA mode is as wide as the part of the picture that it shows, and the monitor doubles it.
SCALE = 2
DEFAULT_CORNER, TWEAKED_CORNER = (16, 16), (0, 0)


def interface_pixels(rows, line, corner=DEFAULT_CORNER):
    """The interface's pixels as `line` (0 or 1) of their lines in the window shows them, as texts of "#" for white,
    "." for black and "-" for the rest."""

    def dot(pixel):
        return "#" if min(pixel) > 200 else "." if max(pixel) < 48 else "-"

    left, top = corner
    lines = rows[top + line :: SCALE][: (len(rows) - top) // SCALE]
    return ["".join(dot(pixel) for pixel in row[left::SCALE]) for row in lines]


def highlighted_glyph_at(pixels, character, glyphs=interface_font()):
    """Where the interface's pixels show `character` black on white, as the menu highlights; None where they do not."""
    shape = next(glyph for glyph, code in glyphs.items() if code == character)
    cell = [row.replace("#", "o").replace(".", "#").replace("o", ".") + "#" for row in shape]
    first = cell[0]
    for y in range(len(pixels) - CELL_HEIGHT):
        for x in (at for at in range(len(pixels[y])) if pixels[y].startswith(first, at)):
            if all(pixels[y + down][x : x + CELL_WIDTH] == cell[down] for down in range(CELL_HEIGHT)):
                return x, y
    return None


def text_shown(pixels, text, glyphs=interface_font()):
    """Whether the interface's pixels show `text` white on black anywhere, in the interface's font."""
    shapes = {code: glyph for glyph, code in glyphs.items()}
    cells = ["".join(shapes[character][row] + "." for character in text) for row in range(CELL_HEIGHT)]
    for y in range(len(pixels) - CELL_HEIGHT):
        at = pixels[y].find(cells[0])
        while at >= 0:
            if all(pixels[y + down][at : at + len(cells[0])] == cells[down] for down in range(CELL_HEIGHT)):
                return True
            at = pixels[y].find(cells[0], at + 1)
    return False


def message_lines(rows, glyphs=interface_font()):
    """The lines of text in the interface's message box, read back through its font; None while no box is shown.

    The box is the lowest white frame on the screen, and the window shows each of the interface's pixels as a square
    as wide as the frame's side. The first line stands half a cell below the top; each line is centred on its own.
    """
    frame = [y for y, row in enumerate(rows) if re.search("1{200,}", white(row))]
    edges = [y for y in frame if y - 1 not in frame]
    if len(edges) < 2:
        return None
    top, bottom = edges[-2:]
    run = re.search("1{200,}", white(rows[top]))
    # The side is as wide as a pixel of the interface; the top edge may be two lines tall, white all along.
    sides = (len(re.match("1*", white(row)[run.start() :]).group()) for row in rows[top + 1 : bottom])
    scale = min(filter(None, sides))
    width, height = (run.end() - run.start()) // scale, (bottom - top) // scale + 1

    def dot(x, y):
        return "#" if min(rows[top + y * scale][run.start() + x * scale]) > 200 else "."

    def read(line_top, first):
        cells = range(first, width - CELL_WIDTH, CELL_WIDTH)
        shown = [
            tuple("".join(dot(x, line_top + y) for x in range(cell, cell + GLYPH_WIDTH)) for y in range(CELL_HEIGHT))
            for cell in cells
        ]
        return "".join(glyphs[glyph] for glyph in shown).rstrip() if all(map(glyphs.get, shown)) else None

    lines = []
    for line_top in range(CELL_HEIGHT // 2, height - CELL_HEIGHT - 1, CELL_HEIGHT):
        ink = [x for x in range(1, width - 1) for y in range(CELL_HEIGHT) if dot(x, line_top + y) == "#"]
        # The first glyph's leftmost dot may stand anywhere in its cell.
        firsts = range(min(ink, default=1), max(min(ink, default=1) - CELL_WIDTH, 0), -1)
        readings = (read(line_top, first) for first in firsts)
        lines.append(next((text for text in readings if text is not None), None))
    return lines


# Starts the program given after it with every open that asks for a file without a name refused (EOPNOTSUPP), as
# network and FAT file systems refuse it: openat, system call 257 on x86-64, has its flags as its third argument, of
# which the low half is tested.
WITHOUT_NAMELESS_FILES = """
import ctypes, os, struct, sys
openat, o_tmpfile, refused = 257, 0o20000000, 0x50000 | 95
steps = [(0x20, 0, 0, 0), (0x15, 0, 3, openat), (0x20, 0, 0, 32), (0x45, 0, 1, o_tmpfile), (0x06, 0, 0, refused),
         (0x06, 0, 0, 0x7FFF0000)]
code = ctypes.create_string_buffer(b"".join(struct.pack("HBBI", *step) for step in steps))
program = struct.pack("HxxxxxxQ", len(steps), ctypes.addressof(code))
libc = ctypes.CDLL(None, use_errno=True)
no_new_privileges, set_filter, filter_mode = 38, 22, 2
if libc.prctl(no_new_privileges, 1, 0, 0, 0) or libc.prctl(set_filter, filter_mode, ctypes.c_char_p(program), 0, 0):
    sys.exit("no filter: " + os.strerror(ctypes.get_errno()))
os.execv(sys.argv[1], sys.argv[1:])
"""


def restarting_display(display_name, program):
    """A display in front of `display_name` that resets the first connection of `program`, as an X server that starts
    afresh when its last client has left does to one that comes meanwhile, and passes on every other; answers its
    name and what closes it."""
    number = next(n for n in range(900, 1000) if not Path(f"/tmp/.X11-unix/X{n}").exists())
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(f"/tmp/.X11-unix/X{number}")
    listener.listen()

    def pass_on(source, target):
        while data := source.recv(65536):
            target.sendall(data)
        target.shutdown(socket.SHUT_WR)

    def of_program(client):
        credentials = client.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        return Path(f"/proc/{struct.unpack('3i', credentials)[0]}/exe").resolve() == program

    def serve():
        reset = False
        while True:
            client, _ = listener.accept()
            if not reset and of_program(client):
                reset = True
                time.sleep(0.1)  # the client has sent its greeting, which is never read
                client.close()
                continue
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(f"/tmp/.X11-unix/X{display_name.lstrip(':')}")
            for pair in ((client, server), (server, client)):
                threading.Thread(target=pass_on, args=pair, daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    return f":{number}", lambda: (listener.close(), Path(f"/tmp/.X11-unix/X{number}").unlink())


class RealProgram(unittest.TestCase):
    def setUp(self):
        self.player = Player(VEXO, CARTRIDGE)
        self.addCleanup(self.player.__exit__)

    def wait_for_title(self):
        return wait_for("the title", lambda: plane_column(self.player.snapshot()))

    def boot_count(self):
        saved = (self.player.directory / "HI" / "demo.hi").read_bytes()
        self.assertEqual((len(saved), saved[:4]), (8192, b"VEXO"))
        return int.from_bytes(saved[4:6], "big")

    def start_sound_server(self):
        server = start_sound_server(self.player)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        self.addCleanup(server.send_signal, signal.SIGCONT)  # a stopped server would not end
        return server

    def record(self, seconds):
        with start_recording(self.player) as recorder:
            samples = array.array("h", recorder.stdout.read(2 * int(seconds * RECORDING_RATE)))
            recorder.terminate()
        return samples

    def play_briefly(self, *arguments, to_the_title=False):
        """Starts the game, quits at once (or once the title shows), and answers what it printed."""
        self.player.start("demo", *arguments)
        if to_the_title:
            self.wait_for_title()  # the system ROM has booted and counted it in the backup RAM
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        return output

    def test_plays_and_saves(self):
        self.player.start("demo", "-soundcard", "0")
        before = self.wait_for_title()
        self.player.hold("Left", 0.5)
        self.assertLess(plane_column(self.player.snapshot()), before - 20)
        self.player.hold("Escape", 0.5)
        self.assertEqual(self.player.finish()[0], 0)
        self.assertTrue((self.player.directory / "CFG" / "demo.cfg").exists())
        self.assertIn("samplerate = 22050", (self.player.directory / "vexo.cfg").read_text())
        self.assertEqual(self.boot_count(), 1)

        self.player.start("demo", "-soundcard", "0")
        self.wait_for_title()
        click_close_button(self.player.environment["DISPLAY"], int(self.player.window))
        self.assertEqual(self.player.finish()[0], 0)
        self.assertEqual(self.boot_count(), 2)

    def test_sounds_at_the_cartridges_pitch(self):
        self.start_sound_server()
        self.player.start("demo", "-soundcard", "1", "-sb", "16")
        self.wait_for_title()
        self.player.run("xdotool", "keydown", "Shift_L")  # button D
        time.sleep(1.5)
        self.assertAlmostEqual(pitch_of(self.record(1.5)), 440, delta=3)

    def alsa_file(self):
        """A file that ALSA's default device writes to, as a card would play."""
        return f'{{ type file slave.pcm {{ type null }} file "{self.player.directory / "alsa.raw"}" format "raw" }}'

    def plays_the_tone_to_the_alsa_file(self):
        self.wait_for_title()
        self.player.run("xdotool", "keydown", "Shift_L")  # button D
        time.sleep(1.5)
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        last_second = array.array("h", (self.player.directory / "alsa.raw").read_bytes())[-2 * 22050 :]
        self.assertAlmostEqual(pitch_of(last_second[::2], 22050), 440, delta=3)  # the left channel
        return output

    def test_sounds_through_alsa_where_no_sound_server_answers(self):
        home = self.player.directory / "alsa"
        home.mkdir()
        (home / ".asoundrc").write_text(f"pcm.!default {self.alsa_file()}\n")
        self.player.environment.update(HOME=str(home), XDG_RUNTIME_DIR=str(home), PULSE_SERVER=f"unix:{home}/none")
        self.player.start("demo", "-soundcard", "1", "-sb", "16")
        self.plays_the_tone_to_the_alsa_file()

    def lead_alsa_to_the_sound_server(self, card):
        """ALSA's default device as a host with the sound server's ALSA plugin has it: the host's configuration leads
        it to the server, and ALSA's own names a card, here a file, or none."""
        home = self.player.directory / "home"
        home.mkdir(exist_ok=True)
        self.player.environment.setdefault("HOME", str(home))
        (Path(self.player.environment["HOME"]) / ".asoundrc").write_text("pcm.!default { type pulse }\n")
        alsa = self.player.directory / "alsa-configuration"
        alsa.mkdir(exist_ok=True)
        hooks = '@hooks [ { func load files [ "~/.asoundrc" ] errors false } ]\n'
        (alsa / "alsa.conf").write_text(hooks + (f"pcm.!default {self.alsa_file()}\n" if card else ""))
        self.player.environment["ALSA_CONFIG_DIR"] = str(alsa)

    def test_sounds_through_alsa_where_the_sound_server_has_no_sink(self):
        home = self.player.directory / "home"
        self.player.environment.update(HOME=str(home), XDG_RUNTIME_DIR=str(home), PULSE_SERVER=f"unix:{home}/socket")
        self.lead_alsa_to_the_sound_server(card=True)
        module = f"module-native-protocol-unix auth-anonymous=1 socket={home}/socket"
        command = ["pulseaudio", "-n", "--exit-idle-time=-1", f"--load={module}"]
        server = subprocess.Popen(command, env=self.player.environment, stderr=subprocess.DEVNULL)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        wait_for("the sound server", lambda: self.player.run("pactl", "info").returncode == 0)
        self.player.start("demo", "-soundcard", "1", "-sb", "16")
        self.plays_the_tone_to_the_alsa_file()

    def test_starts_at_once_when_the_sound_server_hangs(self):
        with self.subTest("a server that was stopped, and a card"):
            server = self.start_sound_server()
            self.lead_alsa_to_the_sound_server(card=True)
            server.send_signal(signal.SIGSTOP)
            self.player.start("demo", "-soundcard", "1", "-sb", "16")
            print(f"a stopped server: the window after {self.player.seconds_to_window:.2f} s", file=sys.stderr)
            self.assertLess(self.player.seconds_to_window, 4)
            self.plays_the_tone_to_the_alsa_file()

        with self.subTest("a socket that never answers, and no card"), socket.socket(socket.AF_UNIX) as silent:
            silent.bind(str(self.player.directory / "silent"))
            silent.listen()
            self.player.environment["PULSE_SERVER"] = f"unix:{self.player.directory / 'silent'}"
            self.lead_alsa_to_the_sound_server(card=False)
            began = time.monotonic()
            game = self.player.run(self.player.vexo, "demo", "-soundcard", "1", timeout=60)
            seconds = time.monotonic() - began
            failed = game.stdout.find("audio initialization failed")
            print(f"a silent socket: ended after {seconds:.2f} s, with\n{game.stdout[failed - 200 :]}", file=sys.stderr)
            self.assertLess(seconds, 4)
            self.assertEqual(game.returncode, 1)
            self.assertTrue(
                game.stdout.endswith(
                    "Sound server: no answer within 2 s\n"
                    "ALSA: the card's own default device: No such file or directory\n"
                    "audio initialization failed\n"
                    "Unable to initialize system\n"
                ),
                game.stdout,
            )

    def test_sound_keeps_up_after_the_sound_server_stalls(self):
        server = self.start_sound_server()
        trace = self.player.directory / "sound.trace"
        self.player.environment["VEXO_SOUND_TRACE"] = str(trace)
        self.player.start("demo", "-soundcard", "1", "-sb", "16")
        self.wait_for_title()
        piece = RECORDING_RATE // 200  # the recorder hands over 5 ms at a time
        for stall in (0.2, 1, 5, 15):
            stopped = time.monotonic()
            server.send_signal(signal.SIGSTOP)
            time.sleep(stall)
            continued = time.monotonic()
            server.send_signal(signal.SIGCONT)
            time.sleep(0.5)
            with start_recording(self.player, latency_ms=5) as recorder:
                samples = array.array("h", recorder.stdout.read(2 * piece))
                heard_from = time.monotonic() - 0.005
                samples.frombytes(recorder.stdout.read(2 * int((continued + 1 - heard_from) * RECORDING_RATE)))
                pressed = time.monotonic()
                self.player.run("xdotool", "keydown", "Shift_L")  # button D
                samples.frombytes(recorder.stdout.read(2 * 3 * RECORDING_RATE))
                recorder.terminate()
            self.player.run("xdotool", "keyup", "Shift_L")
            time.sleep(0.5)  # for the tone to end

            device, events = read_trace(trace)
            written = written_between(events, stopped, continued)
            onset = tone_onset(samples)
            key_to_tone = None if onset is None else 1000 * (heard_from + onset - pressed)
            settled = int((continued + 2 - heard_from) * RECORDING_RATE)
            gaps = [ms for _, ms in silent_runs(samples, settled)]
            key = "never" if key_to_tone is None else f"{key_to_tone:.0f} ms"
            print(f"stall {stall} s: {written} frames written of the {device['capacity']} it holds, key to tone {key},"
                  f" longest gap after 2 s {max(gaps, default=0):.1f} ms", file=sys.stderr)
            with self.subTest(stall=stall):
                self.assertLessEqual(written, device["capacity"])
                self.assertIsNotNone(onset)
                self.assertLess(key_to_tone, 250)
                self.assertGreater(key_to_tone, 0)
                self.assertLess(max(gaps, default=0), 5)

    def test_says_once_that_the_sound_output_is_lost(self):
        server = self.start_sound_server()
        self.player.start("demo", "-soundcard", "1", "-sb", "16")
        before = self.wait_for_title()
        self.assertIsNone(message_lines(self.player.picture()))
        server.kill()
        server.wait()
        self.message_shown("Sound output interrupted: Connection terminated")
        time.sleep(2.5)  # a message stands for two seconds
        self.assertIsNone(message_lines(self.player.picture()))
        self.player.hold("Left", 0.5)  # the game goes on without sound
        self.assertLess(plane_column(self.player.snapshot()), before - 20)
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertEqual(output.count("Sound output interrupted"), 1, output)
        self.assertIn("\nSound output interrupted: Connection terminated\n", output)

    def test_a_signal_ends_it(self):
        self.player.start("demo", "-soundcard", "0")
        self.player.game.send_signal(signal.SIGINT)
        self.assertIn(self.player.finish()[0], (-signal.SIGINT, -signal.SIGALRM))

    def test_needs_a_display_only_for_a_game(self):
        del self.player.environment["DISPLAY"]
        listing = self.player.run(self.player.vexo, "-listfull", "joyjoy")
        self.assertEqual(listing.returncode, 0)
        self.assertIn("joyjoy", listing.stdout)
        game = self.player.run(self.player.vexo, "demo", "-samplerate", "abc")
        self.assertEqual(game.returncode, 1)
        # The values that are ignored are named before the window would open, as they are where it opens.
        self.assertIn(
            "Ignoring -samplerate abc: it is not a whole number, so samplerate stays 22050\n"
            "Unable to open a window: there is no X display. Is DISPLAY set?\n",
            game.stdout,
        )

    def test_says_why_it_cannot_open_a_window(self):
        display = self.player.environment["DISPLAY"]
        self.player.environment["DISPLAY"] = ":997"  # no server listens there
        game = self.player.run(self.player.vexo, "demo")
        self.assertEqual(game.returncode, 1)
        self.assertIn("Unable to open a window on X display :997: Connection refused\n", game.stdout)
        # The name comes from the desktop's settings, so its control characters are quoted as escapes.
        self.player.environment["DISPLAY"] = ":997\x1b]0;x\x07"
        game = self.player.run(self.player.vexo, "demo")
        self.assertEqual(game.returncode, 1)
        self.assertIn("Unable to open a window on X display :997\\x1b]0;x\\x07: ", game.stdout)
        self.assertNotIn("\x1b", game.stdout)

        # A server that has as many clients as it takes refuses one more.
        self.player.environment["DISPLAY"] = display
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        clients = []
        while client := x11.XOpenDisplay(display.encode()):
            clients.append(client)
        game = self.player.run(self.player.vexo, "demo")
        for client in clients:
            x11.XCloseDisplay(client)
        self.assertEqual(game.returncode, 1)
        self.assertIn(f"Unable to open a window on X display {display}: Maximum number of clients reached\n", game.stdout)

    def test_opens_its_window_on_a_display_that_starts_afresh(self):
        display, close = restarting_display(self.player.environment["DISPLAY"], self.player.vexo)
        self.addCleanup(close)
        self.player.environment["DISPLAY"] = display
        self.play_briefly("-soundcard", "0")

    def test_says_in_the_title_that_it_waits_for_the_terminal(self):
        def answer(text, title="VEXO - press Return in the terminal"):
            def typed(game):
                windows = wait_for(title, lambda: self.player.run("xdotool", "search", "--name", "terminal$").stdout)
                shown = self.player.run("xdotool", "getwindowname", windows.split()[0]).stdout
                self.assertEqual(shown, title + "\n")
                game.stdin.write(text)
                game.stdin.flush()

            return typed

        # The sound device is asked for when no setting names one; the usual title comes back for the game.
        self.player.start("demo", answer_console=answer("0", "VEXO - choose the audio device in the terminal"))
        self.player.hold("Escape", 0.3)
        self.assertEqual(self.player.finish()[0], 0)

        self.player.start("demo", "-soundcard", "0", "-record", "one")
        self.player.hold("Escape", 0.3)
        self.assertEqual(self.player.finish()[0], 0)
        self.player.start("-playback", "one", "-soundcard", "0", answer_console=answer("\n"))
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertIn("[press return]\n", output)

        (self.player.directory / "roms").unlink()
        shutil.copytree(Path(CARTRIDGE) / "roms", self.player.directory / "roms")
        (self.player.directory / "roms" / "demo" / "sky_p1.rom").unlink()
        game = subprocess.Popen(
            [self.player.vexo, "demo", "-soundcard", "0"],
            cwd=self.player.directory,
            env=self.player.environment,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        answer("\n")(game)
        output, _ = game.communicate(timeout=20)
        self.assertEqual(game.returncode, 1, output)
        self.assertIn("Press return to continue\n", output)

    def test_keeps_a_hand_written_configuration(self):
        path = self.player.directory / "vexo.cfg"
        files = {
            "CRLF and comments": "# mine\r\n[config]\r\n# quiet\r\nsoundcard = 0\r\n# my game\r\n[demo]\r\nframeskip = 2\r\n",
            "blank lines": "[config]\nsoundcard = 0\n\n[demo]\nframeskip = 2\n\n",
            "repeated, in any order": "[demo]\nframeskip = 2\n[directory]\nhi = scores\n[config]\nvolume = -3\n"
            "[demo]\nskiplines = 1\n[config]\nsoundcard = 0\nvolume = -5\n",
            "no blank lines": "[config]\nsoundcard = 0\n[demo]\nframeskip = 2\n",
            # The game's first key as the program would add it to [config].
            "the manual's example without its empty line": "[config]\nsoundcard = 0\n[demo]\ngamma = 1.2\n",
            "CRLF, the game's first key eagle": "[config]\r\nsoundcard = 0\r\n[demo]\r\neagle = no\r\n",
            "three sections, no last line end": "[config]\nsoundcard = 0\n[demo]\ntrackball = no\n[directory]\nhi = HI",
            "lone CRs": "[config]\n# cr only\rnext = 1\nsoundcard = 0\r\r\n[demo]\nforce16 = no\n",
        }
        for name, mine in files.items():
            path.write_bytes(mine.encode())
            runs = []
            for _ in range(3):
                self.play_briefly()
                runs.append(path.read_bytes())
            self.assertEqual(runs[1:], runs[:1] * 2, name)

            before, after = configuration_keys(mine), configuration_keys(runs[0].decode())
            self.assertEqual({key: after[key] for key in before}, before, name)
            added = set(after) - set(before)
            self.assertEqual({section for section, _ in added}, {"config", "directory", "tweaked"}, name)
            self.assertIn(("config", "samplerate"), added, name)
            self.assertIn(("config", "flicker"), added, name)

            # Every line as it was written, once and in its order.
            self.assertEqual(runs[0].count(b"[demo]"), mine.count("[demo]"), name)
            kept, position = runs[0].split(b"\n"), 0
            for line in filter(None, mine.encode().split(b"\n")):
                self.assertIn(line, kept[position:], name)
                position = kept.index(line, position) + 1

        # What the user then adds to [config] holds for the game too.
        path.write_text(path.read_text().replace("[config]\n", "[config]\nscanlines = no\n", 1))
        self.play_briefly()
        routine = next(line for line in (self.player.directory / "error.log").read_text().splitlines() if "blit" in line)
        self.assertNotIn("xs_", routine)

    def run_without_proc(self, temporary, mounts=""):
        """Has the program run in a mount table of its own, without /proc and with the shell commands `mounts`, and
        with `temporary` as its TMPDIR; skips the test where that cannot be."""
        mount = ["unshare", "-m", "mount", "-t", "tmpfs", "none", "/proc"]
        refused = subprocess.run(mount, capture_output=True, text=True)
        if refused.returncode != 0:
            self.skipTest(f"a mount of its own is refused here: {refused.stderr.strip()}")
        if b"libasan.so" in Path(VEXO).read_bytes():
            # The address checker reads its options and every thread's stack through /proc, and stops without it.
            self.skipTest("a build with the address checker cannot run without /proc")
        without_proc = self.player.directory / "without-proc"
        inside = f'mount -t tmpfs none /proc && {mounts} exec "$0" "$@"'
        without_proc.write_text(f"#!/bin/sh\nexec unshare -m sh -c '{inside}' {self.player.vexo} \"$@\"\n")
        without_proc.chmod(0o755)
        self.player.vexo = without_proc
        temporary.mkdir()
        self.player.environment["TMPDIR"] = str(temporary)

    def test_keeps_its_settings_where_there_is_no_proc(self):
        temporary = self.player.directory / "tmp"
        self.run_without_proc(temporary)

        path = self.player.directory / "vexo.cfg"
        mine = "[config]\nscanlines=no\nsoundcard = 0\n"
        path.write_text(mine)
        output = self.play_briefly()
        self.assertNotIn("Unable to", output)
        routine = next(line for line in (self.player.directory / "error.log").read_text().splitlines() if "blit" in line)
        self.assertNotIn("xs_", routine)  # without scanlines, as the file says
        saved = path.read_text()
        self.assertTrue(saved.startswith(mine), saved)
        self.assertIn("samplerate = 22050", saved)
        self.assertEqual(list(temporary.iterdir()), [])

    def test_quotes_the_folder_of_its_draft_where_there_is_no_proc(self):
        temporary = self.player.directory / "tmp\x1b]0;owned\x07"
        self.run_without_proc(temporary, mounts='mount -o ro -t tmpfs none "$TMPDIR" &&')
        (self.player.directory / "vexo.cfg").write_text("[config]\nsoundcard = 0\n")
        output = self.play_briefly()
        shown = re.escape(str(self.player.directory / "tmp\\x1b]0;owned\\x07"))
        self.assertRegex(
            output,
            rf"\nvexo.cfg will not be saved, for its draft cannot be made \({shown}/vexo-settings-\w{{6}}: Read-only file"
            r" system\)\. Its settings are in effect\n",
        )
        self.assertEqual(re.findall("[\x07\x1b]", output), [], output)

    def test_reads_a_value_of_its_configuration_as_written(self):
        latin = self.player.directory / os.fsdecode(b"lat\xe9n")  # a folder named in Latin-1
        latin.mkdir()
        (latin / "demo").symlink_to((self.player.directory / "roms" / "demo").resolve())
        mine = b"[config]\nsoundcard = 0\nframeskip = x\xe9\n[directory]\nrompath = lat\xe9n\n"
        (self.player.directory / "vexo.cfg").write_bytes(mine)
        output = self.play_briefly()
        self.assertIn(
            "Ignoring frameskip = x\\xe9 in [config] of vexo.cfg: it is not auto or a whole number, so frameskip stays"
            " auto\n",
            output,
        )
        saved = (self.player.directory / "vexo.cfg").read_bytes()
        for line in (b"frameskip = x\xe9\n", b"rompath = lat\xe9n\n", b"samplerate = 22050\n"):
            self.assertIn(line, saved)

    def test_reads_odd_bytes_and_names_in_its_configuration(self):
        root = self.player.directory
        path = root / "vexo.cfg"
        # The sets are found only where a case says: through a long list in single bytes, ASCII and Latin-1, whose
        # first folder holds them, or through -rompath.
        cartridge = (root / "roms").resolve()
        (root / "roms").unlink()
        (root / "sets").mkdir()
        (root / "sets" / "demo").symlink_to(cartridge / "demo")
        folders = [b"\xe0\xe9\xe8\xea\xeb\xec\xed\xee" + bytes([ord("a") + number % 26]) for number in range(130)]
        os.mkdir(os.fsencode(root) + b"/" + folders[0])
        os.symlink(cartridge / "demo", os.fsencode(root) + b"/" + folders[0] + b"/demo")
        rompath = b";".join(folders)
        self.assertEqual(len(rompath), 1299)
        # A game whose short name is no UTF-8.
        definitions = root / "neogeo.drv"
        definitions.write_bytes(definitions.read_bytes().replace(b"[demorast]\n", b"[caf\xe9]\n", 1))
        os.symlink(cartridge / "demorast", os.fsencode(root) + b"/sets/caf\xe9")
        from_sets = ("-rompath", "sets")
        cases = (
            ("a long value in single bytes", b"[config]\nsoundcard = 0\n[directory]\nrompath = " + rompath + b"\n",
             ("demo",), "rompath is read to its first 255 characters, so ", lambda: True),
            ("a game named in Latin-1", b"[config]\nsoundcard = 0\n[caf\xe9]\nframeskip = 12\n",
             (os.fsdecode(b"caf\xe9"), *from_sets),
             "frameskip = 12 in [caf\\xe9] of vexo.cfg: frameskip goes from 0 to 11, so 11 is used\n", lambda: True),
            ("a lone CR in a value", b"[config]\nsoundcard = 0\n[directory]\ninp = in\rp\n",
             ("demo", *from_sets, "-record", "one"), "",
             lambda: (root / "in\rp" / "one.inp").is_file() and not (root / "in p").exists()),
            ("an empty heading last", b"[config]\nsoundcard = 0\n\n[demo]\n", ("demo", *from_sets), "",
             lambda: b"\n\n[demo]\n\n[directory]\n" in path.read_bytes()),
        )

        def play(arguments):
            try:
                self.player.start(*arguments)
            except TimeoutError:
                self.fail(self.player.finish()[1])  # it has ended without a window, and says why
            self.player.hold("Escape", 0.3)
            code, output = self.player.finish()
            self.assertEqual(code, 0, output)
            return output

        for name, mine, arguments, said, holds in cases:
            with self.subTest(name):
                path.write_bytes(mine)
                output = play(arguments)
                self.assertNotIn("vexo.cfg, line", output)  # no line of the file is passed over
                self.assertIn(said, output)
                saved = path.read_bytes()
                self.assertTrue(holds(), saved)
                kept, position = saved.split(b"\n"), 0
                for line in mine.split(b"\n")[:-1]:
                    self.assertIn(line, kept[position:])
                    position = kept.index(line, position) + 1
                play(arguments)
                self.assertEqual(path.read_bytes(), saved)

    def test_cuts_a_game_name_between_characters(self):
        for job in ("-listroms", "-verifyroms"):
            run = self.player.run(self.player.vexo, job, "abcdefg\u20ach")
            self.assertEqual(run.returncode, 1, run.stdout)
            self.assertIn('Game "abcdefg\u20ac" not supported!\n', run.stdout)

    def test_quotes_outside_text_in_the_log(self):
        root = self.player.directory

        def log_of(*arguments):
            run = subprocess.run(
                [self.player.vexo, "-log", "demo", *arguments],
                cwd=root,
                env=self.player.environment,
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=30,
                check=False,
            )
            self.assertEqual(run.returncode, 1, run.stdout)
            log = (root / "error.log").read_bytes()
            self.assertEqual(re.findall(rb"[\0-\x09\x0b-\x1f\x7f]", log), [], log)
            return log

        # ALSA names a device of the user's configuration that it cannot find.
        home = root / "home"
        home.mkdir()
        (home / ".asoundrc").write_text('pcm.!default "\x1b]0;alsa\x07"\n')
        self.player.environment.update(HOME=str(home), XDG_RUNTIME_DIR=str(home), PULSE_SERVER=f"unix:{home}/none")
        self.assertIn(b"Unknown PCM \\x1b]0;alsa\\x07\n", log_of("-soundcard", "1"))

        # A damaged archive in a folder of such a name, and a member of such a name that a definition asks for.
        member = "\x1b]0;owned\x07sky_p2.rom"
        definitions = root / "neogeo.drv"
        definitions.write_text(definitions.read_text().replace(" sky_p2.rom ", f" {member} ", 1))
        (root / "sets").mkdir()
        with zipfile.ZipFile(root / "sets" / "demo.zip", "w") as archive:
            for rom in (Path(CARTRIDGE) / "roms" / "demo").iterdir():
                if rom.name != "vexo_z80.rom":  # so that the start ends before the window would need a key
                    archive.write(rom, member if rom.name == "sky_p2.rom" else rom.name)
        damaged = root / "damaged\x1b[2J\x07"
        damaged.mkdir()
        (damaged / "demo.zip").write_bytes(b"no archive")
        log = log_of("-soundcard", "0", "-rompath", f"{damaged.name};sets")
        self.assertIn(b"Error in zipfile damaged\\x1b[2J\\x07/demo.zip: Reading ECD (end of central directory)\n", log)
        self.assertIn(b"Using (osd_fopen) zip file for \\x1b]0;owned\\x07sky_p2.rom\n", log)

    def test_leaves_an_unreadable_configuration_alone(self):
        (self.player.directory / "vexo.cfg").mkdir()
        output = self.play_briefly("-soundcard", "0")
        self.assertIn("Unable to read vexo.cfg: Is a directory", output)
        self.assertEqual(list((self.player.directory / "vexo.cfg").iterdir()), [])

    def test_keeps_the_mode_of_the_files_that_it_saves(self):
        configuration, backup_ram = self.player.directory / "vexo.cfg", self.player.directory / "HI" / "demo.hi"
        mine = b"[config]\nsoundcard = 0\n"
        configuration.write_bytes(mine)
        configuration.chmod(0o600)
        self.play_briefly(to_the_title=True)
        self.assertIn("samplerate = 22050", configuration.read_text())
        self.assertEqual(stat.S_IMODE(configuration.stat().st_mode), 0o600)

        backup_ram.chmod(0o640)
        configuration.write_bytes(mine)
        configuration.chmod(0o444)  # refused even to the superuser, who may write any file
        output = self.play_briefly(to_the_title=True)
        self.assertIn("Unable to write vexo.cfg: Permission denied\n", output)
        self.assertEqual(configuration.read_bytes(), mine)
        self.assertEqual(stat.S_IMODE(configuration.stat().st_mode), 0o444)
        self.assertEqual(self.boot_count(), 2)
        self.assertEqual(stat.S_IMODE(backup_ram.stat().st_mode), 0o640)

    def test_removes_what_a_killed_save_left_and_nothing_else(self):
        root = self.player.directory
        saved = ["vexo.cfg", "CFG/demo.cfg", "HI/demo.hi"]
        for name in saved:
            (root / name).parent.mkdir(exist_ok=True)
            # A save killed before its rename leaves a temporary file of its own form, which nobody holds.
            (root / f"{name}.vexo-save-0123456789ab").write_bytes(b"half a save")
        # The user's files, and what another program leaves in this common form, are not ours to remove.
        mine = {"vexo.cfg.123.tmp": b"notes\n", "CFG/demo.cfg.42.tmp": b"mine\n", "HI/demo.hi.7.tmp": b"mine\n"}
        for name, text in mine.items():
            (root / name).write_bytes(text)
        # Another save of the same file, under way while this one saves: it holds a lock on its temporary file.
        under_way = root / "CFG" / "demo.cfg.vexo-save-00000000cafe"
        with open(under_way, "wb") as writer:
            fcntl.flock(writer, fcntl.LOCK_EX)
            self.play_briefly("-soundcard", "0", to_the_title=True)
        self.assertEqual({name: (root / name).read_bytes() for name in mine if (root / name).exists()}, mine)
        left = sorted(str(path.relative_to(root)) for path in root.rglob("*.vexo-save-*"))
        self.assertEqual(left, ["CFG/demo.cfg.vexo-save-00000000cafe"])
        for name in saved:
            self.assertTrue((root / name).is_file(), name)
        self.assertEqual(self.boot_count(), 1)

    def quick_save_refused(self, failure, *arguments):
        """Starts the game, saves a quick state, sees `failure` over the game and quits; answers what it printed."""
        self.player.start("demo", "-soundcard", "0", *arguments)
        self.wait_for_title()
        self.player.press("F6")
        self.message_shown(failure)
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertEqual(output.count(failure + "\n"), 1, output)
        return output

    def test_saves_no_file_in_place_of_a_device_or_a_pipe(self):
        root = self.player.directory
        os.mkfifo(root / "pipe")
        try:
            os.mknod(root / "nulldev", stat.S_IFCHR | 0o666, os.makedev(1, 3))  # a /dev/null of its own
            device = "../nulldev"
        except PermissionError:
            device = "../pipe"
        for folder in ("HI", "CFG", "sta", "INP"):
            (root / folder).mkdir()
        links = {"vexo.cfg": "pipe", "HI/demo.hi": device, "CFG/default.cfg": "../pipe", "sta/demo.0": "../pipe",
                 "INP/log.inp": "../pipe"}
        for name, points in links.items():
            (root / name).symlink_to(points)
        output = self.quick_save_refused("Unable to write sta/demo.0: Not a regular file")
        self.assertIn("Unable to read vexo.cfg: Not a regular file. It is left as it is", output)
        for name in ("HI/demo.hi", "CFG/default.cfg"):
            self.assertEqual(output.count(f"Unable to write {name}: Not a regular file\n"), 1, output)

        # An input log grows while the game goes on, and is written otherwise; a pipe would hold it at the start.
        self.player.start("demo", "-soundcard", "0", "-record", "log")
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertIn("Unable to write INP/log.inp: Not a regular file\n", output)

        self.assertTrue(stat.S_ISFIFO((root / "pipe").lstat().st_mode))
        if device == "../nulldev":
            self.assertTrue(stat.S_ISCHR((root / "nulldev").lstat().st_mode))
        self.assertEqual([name for name in links if not (root / name).is_symlink()], [])

    def start_through(self, *command):
        """Makes the program start as the last word of `command`, which is given the program's arguments after it."""
        launcher = self.player.directory / "launcher"
        launcher.write_text("#!/bin/sh\nexec " + " ".join(map(shlex.quote, map(str, command))) + ' "$@"\n')
        launcher.chmod(0o755)
        self.player.vexo = launcher

    def start_in_a_mount_table_of_its_own(self, mounts, afterwards=None):
        """Makes the program start after the shell commands `mounts`, in a mount table of its own, and where given, the
        commands `afterwards` run in it once the program has ended."""
        if self.player.run("unshare", "-m", "true").returncode != 0:
            self.skipTest("no right to make a mount table")
        # A shell that waits for the program passes on the signal that ends it.
        program = (
            'exec "$0" "$@"'
            if afterwards is None
            else f'trap \'kill $!\' TERM; "$0" "$@" & wait $!; code=$?; wait $!; {afterwards}; exit $code'
        )
        self.start_through("unshare", "-m", "sh", "-c", f"{mounts} && {program}", self.player.vexo)

    def test_says_why_the_folder_of_a_save_cannot_be_made(self):
        root = self.player.directory
        (root / "RO").mkdir()
        (root / "HI").mkdir()
        (root / "HI" / "demo.hi").symlink_to("../RO/sub/new/demo.hi")
        self.start_in_a_mount_table_of_its_own("mount -o ro -t tmpfs none RO")
        output = self.quick_save_refused("Unable to write RO/sta/demo.0: Read-only file system", "-savepath", "RO/sta")
        self.assertIn("Unable to write HI/demo.hi: Read-only file system\n", output)

    def test_saves_where_a_link_points_before_its_file_exists(self):
        root = self.player.directory
        (root / "mine").mkdir()
        (root / "CFG").mkdir()
        (root / "vexo.cfg").symlink_to("mine/vexo.cfg")
        (root / "CFG" / "demo.cfg").symlink_to("../mine/game")  # a chain, each read from its own folder
        (root / "mine" / "game").symlink_to("demo.cfg")
        self.play_briefly("-soundcard", "0")
        self.assertEqual([(root / name).is_symlink() for name in ("vexo.cfg", "CFG/demo.cfg", "mine/game")], [True] * 3)
        self.assertIn("samplerate = 22050", (root / "mine" / "vexo.cfg").read_text())
        self.assertTrue((root / "mine" / "demo.cfg").is_file())
        self.assertEqual(sorted(path.name for path in (root / "mine").iterdir()), ["demo.cfg", "game", "vexo.cfg"])

    def test_saves_into_a_file_mounted_in_its_place(self):
        root = self.player.directory
        for folder in ("CFG", "HI"):
            (root / folder).mkdir()
        # As a container mounts a single file in place, which no other file can replace.
        mounts = {"CFG/demo.cfg": "outside.cfg", "HI/demo.hi": "outside.hi"}
        for inside, outside in mounts.items():
            (root / inside).touch()
            (root / outside).touch()
        self.start_in_a_mount_table_of_its_own(" && ".join(f"mount --bind {o} {i}" for i, o in mounts.items()))
        for run in (1, 2):
            output = self.play_briefly("-soundcard", "0", to_the_title=True)
            self.assertNotIn("Unable to write", output)
            self.assertEqual((root / "outside.cfg").read_bytes()[:8], b"RAZEZUZ\x04", f"run {run}")
            saved = (root / "outside.hi").read_bytes()
            self.assertEqual((len(saved), saved[:4], int.from_bytes(saved[4:6], "big")), (8192, b"VEXO", run))
        self.assertEqual(sorted(path.name for path in (root / "CFG").iterdir()), ["default.cfg", "demo.cfg"])

    def played_and_given_to_an_ordinary_user(self, *names):
        """Plays to the title once, then gives the player's folder and the files `names` in it to the user with no
        rights, and answers that user."""
        if os.geteuid() != 0:
            self.skipTest("only the superuser may give files away")
        root = self.player.directory
        self.play_briefly("-soundcard", "0", to_the_title=True)
        nobody = pwd.getpwnam("nobody")
        for path in (root, *(root / name for name in names)):
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
        return nobody

    def plays_again_as_the_ordinary_user(self):
        """Plays to the title as the user with no rights, who saves every file without a word."""
        self.start_through(*self.as_an_ordinary_user(self.player.vexo))
        output = self.play_briefly("-soundcard", "0", to_the_title=True)
        self.assertNotIn("Unable to write", output)
        self.assertEqual(self.boot_count(), 2)

    def test_saves_as_an_ordinary_user_the_files_that_it_may_write_but_not_replace(self):
        root = self.player.directory
        # The user's backup RAM in a folder of root's that the user may not write; root's settings of the game that
        # the user's group may write, in a folder of the user's.
        nobody = self.played_and_given_to_an_ordinary_user("CFG", "PCX", "vexo.cfg", "CFG/default.cfg", "HI/demo.hi")
        backup_ram, settings = root / "HI" / "demo.hi", root / "CFG" / "demo.cfg"
        os.chown(settings, 0, nobody.pw_gid)
        settings.chmod(0o664)
        os.utime(settings, (0, 0))
        self.plays_again_as_the_ordinary_user()
        owners = {path: (path.stat().st_uid, path.stat().st_gid) for path in (backup_ram, settings)}
        self.assertEqual(owners, {backup_ram: (nobody.pw_uid, nobody.pw_gid), settings: (0, nobody.pw_gid)})
        self.assertEqual(stat.S_IMODE(settings.stat().st_mode), 0o664)
        self.assertGreater(settings.stat().st_mtime, 0, "the settings are saved")
        self.assertEqual(sorted(path.name for path in (root / "HI").iterdir()), ["demo.hi"])

    def test_leaves_each_file_as_it_was_when_a_save_into_it_finds_the_disk_full(self):
        if os.geteuid() != 0:
            self.skipTest("only the superuser may mount a file system")
        root = self.player.directory
        self.play_briefly("-soundcard", "0", to_the_title=True)
        # The user's own lines in vexo.cfg, the backup RAM of the game and its cheats, each mounted in its place from a
        # file system that has no room left, as a container mounts single files. Each file is nearly as long as the
        # blocks that it has, and its save needs more.
        comments = "".join(f"# {n:2}: a note on how this game plays best, {'and why, ' * 3}with these settings\n"
                           for n in range(44))
        vexo_cfg = "[config]\nsoundcard = 0\n[demo]\n" + comments + "volume = -5\nscanlines = yes\n"
        backup_ram = (root / "HI" / "demo.hi").read_bytes()[:3000]  # as a copy cut short leaves it
        cheats = "".join(f"demo:0:10{n:04X}:09:000:Lives {n}\n" for n in range(40))
        cheats += "".join(f"ridhero:0:10{n:04X}:09:000:Lives {n}\n" for n in range(70))
        old = {"vexo.cfg": vexo_cfg.encode(), "HI/demo.hi": backup_ram, "CHEAT.DAT": cheats.encode()}
        self.assertTrue(all(3000 <= len(contents) < 4096 for contents in old.values()), [len(c) for c in old.values()])
        kept, full, after = root / "kept", root / "full", root / "after"
        for folder in (kept, full):
            folder.mkdir()
        for name, contents in old.items():
            (kept / Path(name).name).write_bytes(contents)
            (root / name).write_bytes(b"")
        disks = {
            "tmpfs": "mount -t tmpfs -o size=16k none full",
            "ext4": "mkfs.ext4 -q -b 1024 -m 0 -F disk 2048 && mount -o loop disk full",
            "ext2, which cannot reserve room": "mkfs.ext2 -q -b 1024 -m 0 -F disk 2048 && mount -o loop disk full",
        }
        program, mounted = self.player.vexo, " && ".join(f"mount --bind full/{Path(n).name} {n}" for n in old)
        for disk, made in disks.items():
            made_here = self.player.run("unshare", "-m", "sh", "-c", made)
            if made_here.returncode != 0:
                with self.subTest(disk=disk):
                    self.skipTest(f"no {disk} can be made here: {made_here.stderr.strip()}")
                continue
            shutil.rmtree(after, ignore_errors=True)
            after.mkdir()
            self.player.vexo = program
            # Each filler takes the blocks that the file system held back for the one before while it wrote it.
            filled = "for n in 1 2 3; do dd if=/dev/zero of=full/filler$n bs=1k 2>/dev/null; sync; done"
            self.start_in_a_mount_table_of_its_own(
                f"{made} && cp kept/* full/ && {{ {filled}; }} && {mounted}",
                afterwards="cp " + " ".join(f"full/{Path(name).name}" for name in old) + " after/",
            )
            self.player.start("demo", "-cheat")
            self.wait_for_title()  # the system ROM has booted and counted it in the backup RAM
            self.player.press("Home", "Return", "F6")  # the cheat list, where F6 saves every cheat in it
            shown = "0 Cheats Saved to File CHEAT.DAT"
            wait_for(f"{shown} on {disk}", lambda: text_shown(interface_pixels(self.player.picture(), 0), shown), 5)
            self.player.press("Escape", "Escape")
            self.player.hold("Escape", 0.3)
            code, output = self.player.finish()
            self.assertEqual(code, 0, output)
            for name in old:
                self.assertIn(f"Unable to write {name}: No space left on device\n", output, disk)
            for name, contents in old.items():
                left = (after / Path(name).name).read_bytes()
                with self.subTest(disk=disk, file=name):
                    self.assertTrue(left == contents, f"{len(left)} bytes, not {len(contents)}, ending {left[-20:]}")

    def test_keeps_the_set_id_bits_and_the_readable_attributes_of_an_ordinary_users_files(self):
        root = self.player.directory
        self.played_and_given_to_an_ordinary_user(
            "HI", "CFG", "PCX", "vexo.cfg", "CFG/default.cfg", "HI/demo.hi", "CFG/demo.cfg")
        modes = {root / "HI" / "demo.hi": 0o4664, root / "CFG" / "demo.cfg": 0o2674}
        for path, mode in modes.items():
            path.chmod(mode)
            os.utime(path, (0, 0))
        # An attribute that the user may read, and one that only root can see, which a save by the user cannot keep.
        os.setxattr(root / "HI" / "demo.hi", "user.origin", b"mine")
        os.setxattr(root / "HI" / "demo.hi", "trusted.origin", b"root's")
        self.plays_again_as_the_ordinary_user()
        self.assertGreater(min(path.stat().st_mtime for path in modes), 0, "both are saved")
        self.assertEqual(os.listxattr(root / "HI" / "demo.hi"), ["user.origin"])
        modes_after = {str(path.relative_to(root)): oct(stat.S_IMODE(path.stat().st_mode)) for path in modes}
        self.assertEqual(modes_after, {str(path.relative_to(root)): oct(mode) for path, mode in modes.items()})

    def test_keeps_the_access_list_and_the_attributes_of_the_files_that_it_saves(self):
        root = self.player.directory
        self.play_briefly("-soundcard", "0", to_the_title=True)
        backup_ram = root / "HI" / "demo.hi"
        backup_ram.chmod(0o640)
        nobody = pwd.getpwnam("nobody").pw_name
        listed = self.player.run("setfacl", "-m", f"u:{nobody}:rw", "HI/demo.hi")
        if listed.returncode != 0:
            self.skipTest(f"no access lists here: {listed.stderr}")
        os.setxattr(backup_ram, "user.origin", b"mine")
        acl_before = os.getxattr(backup_ram, "system.posix_acl_access")
        self.play_briefly("-soundcard", "0", to_the_title=True)
        self.assertEqual(self.boot_count(), 2)
        self.assertEqual(stat.S_IMODE(backup_ram.stat().st_mode), 0o660, "the group's bits show the list's mask")
        self.assertEqual(os.getxattr(backup_ram, "system.posix_acl_access"), acl_before)
        self.assertEqual(os.getxattr(backup_ram, "user.origin"), b"mine")

    def test_makes_nothing_for_a_save_that_it_refuses(self):
        root = self.player.directory
        for folder in ("CFG", "INP"):
            (root / folder).mkdir()
        (root / "INP" / "rec.inp").write_text("precious\n")
        (root / "INP" / "rec.inp").chmod(0o444)  # refused even to the superuser, who may write any file
        (root / "CFG" / "demo.cfg").symlink_to("newdir/")
        output = self.play_briefly("-soundcard", "0", "-record", "rec")
        self.assertIn("Unable to write INP/rec.inp: Permission denied\n", output)
        self.assertIn("Unable to write CFG/demo.cfg: Is a directory\n", output)
        self.assertEqual((root / "INP" / "rec.inp").read_text(), "precious\n")
        self.assertEqual(sorted(path.name for path in (root / "CFG").iterdir()), ["default.cfg", "demo.cfg"])

    def test_saves_while_another_program_holds_the_folder(self):
        if os.uname().machine != "x86_64":
            self.skipTest("the filter knows the system calls of x86-64 alone")
        self.start_through(sys.executable, "-c", WITHOUT_NAMELESS_FILES, self.player.vexo)
        folder = self.player.directory / "sta"
        folder.mkdir()
        holder = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, holder)
        fcntl.flock(holder, fcntl.LOCK_EX)
        self.player.start("demo", "-soundcard", "0")
        self.wait_for_title()
        self.player.press("F6")
        wait_for("the quick state", lambda: (folder / "demo.0").exists())
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertNotIn("Unable to write", output)

    def test_saves_files_whose_names_are_nearly_as_long_as_a_name_may_be(self):
        root = self.player.directory
        (root / "sets").mkdir()
        name = "demo_kept_under_a_long_name".ljust(240, "_")
        (root / "sets" / name).symlink_to((root / "roms" / "demo").resolve())
        output = self.play_briefly("-soundcard", "0", "-rompath", "sets", "-romdir", name, to_the_title=True)
        self.assertNotIn("Unable to write", output)
        saved = sorted(str(path.relative_to(root)) for path in root.rglob(name + ".*"))
        self.assertEqual(saved, [f"CFG/{name}.cfg", f"HI/{name}.hi"])

    def test_names_the_switches_that_it_ignores(self):
        output = self.play_briefly("-frameskip", "-soundcard", "0", "-scanline")
        self.assertIn("Ignoring -frameskip: it needs a value\n", output)
        self.assertIn("Ignoring -scanline: there is no such switch\n", output)

    def test_names_what_it_cannot_read_in_a_hand_written_configuration(self):
        path = self.player.directory / "vexo.cfg"
        mine = (
            "\ufeffsoundcard = 1\r\n[config]\r\nscanlines = no\r\neagle = yes # on\r\njunkline\r\n; note\r\n"
            "[ config ]\r\nscanlines = yes\r\n[config\r\n  volume=-2\r\n" + "junk" * 250_000 + "\r\n"
        )
        path.write_bytes(mine.encode())
        output = self.play_briefly("-soundcard", "0")
        long_line = '"' + "junk" * 20 + '..."'
        for line in ('line 1: "soundcard = 1"', 'line 5: "junkline"', 'line 7: "[ config ]"', 'line 9: "[config"',
                     f"line 11: {long_line}"):
            self.assertIn(f"vexo.cfg, {line} is passed over", output)
        self.assertEqual(output.count("passed over"), 5, output)
        self.assertLess(len(output), 4000)
        self.assertIn(
            "Ignoring eagle = yes # on in [config] of vexo.cfg: it is not yes, no, auto or a number, so eagle stays no\n",
            output,
        )
        # [config] is read in spite of the mark, and the keys under the headings that cannot be read are not.
        routine = next(line for line in (self.player.directory / "error.log").read_text().splitlines() if "blit" in line)
        self.assertNotIn("xs_", routine)

        written = path.read_bytes()
        self.assertTrue(written.startswith("\ufeffsoundcard = 1\r\n".encode()), written[:40])
        self.assertEqual(written.count(b"[config]"), 1)
        lines, position = written.decode().splitlines(keepends=True), 0
        for line in mine.splitlines(keepends=True):
            self.assertIn(line, lines[position:])
            position = lines.index(line, position) + 1
        self.play_briefly("-soundcard", "0")
        self.assertEqual(path.read_bytes(), written)

    def test_names_the_words_and_values_that_it_ignores(self):
        output = self.play_briefly("-soundcard", "0", "-eagle", "no", "-frameskip", "abc")
        self.assertIn("Ignoring no: no switch takes it, and demo was named before it\n", output)
        self.assertIn("Ignoring -frameskip abc: it is not auto or a whole number, so frameskip stays auto\n", output)
        for value, used in (("12", "11"), ("-1", "0")):
            output = self.play_briefly("-soundcard", "0", "-fs", value)
            self.assertIn(f"-fs {value}: frameskip goes from 0 to 11, so {used} is used\n", output)
        # A gamma that is not above 0 is as any other value that its key cannot take: the value before it stays.
        path = self.player.directory / "vexo.cfg"
        for mine, arguments, said in (
            ("", ("-gamma", "-1"), "Ignoring -gamma -1: it is not a number above 0, so gamma stays 1.2\n"),
            ("gamma = 1.5\n", ("-gamma", "0"), "Ignoring -gamma 0: it is not a number above 0, so gamma stays 1.5\n"),
            ("gamma = -2\n", (), "Ignoring gamma = -2 in [config] of vexo.cfg: it is not a number above 0, so gamma "
             "stays 1.2\n"),
        ):
            path.write_text("[config]\nsoundcard = 0\n" + mine)
            output = self.play_briefly(*arguments)
            self.assertIn(said, output)
            self.assertNotIn("using 1.0", output)

    def test_names_the_end_of_a_list_of_folders_that_it_does_not_read(self):
        # The sets are in the last folder, of which only the first letter lies within the characters that are read.
        folders = ";".join(["elsewhere" * 14] * 2 + ["roms"])
        settings = f"[config]\nsoundcard = 0\n[directory]\nsamplepath = {folders}\n"
        (self.player.directory / "vexo.cfg").write_text(settings)
        run = subprocess.run(
            [self.player.vexo, "demo", "-rompath", folders],
            cwd=self.player.directory,
            env=self.player.environment,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
            timeout=30,
            check=False,
        )
        self.assertEqual((len(folders), run.returncode), (258, 1), run.stdout)
        self.assertIn("Unable to open ROM", run.stdout)
        for key in ("rompath", "samplepath"):
            said = f'{key} is read to its first 255 characters, so "oms" at its end is passed over\n'
            self.assertIn(said, run.stdout)

    def test_quotes_control_characters_as_escapes(self):
        (self.player.directory / "vexo.cfg").write_bytes(
            b"[config]\nsoundcard = 0\njunk \x1b]0;owned\x07\x1b[2J here\n\0\0\0\nhalf\rway\nbad \xff\xc2\x9b byte\n"
        )
        definitions = self.player.directory / "neogeo.drv"
        definitions.write_bytes(definitions.read_bytes().replace(b"Skylark\n", b"Sky\x1b[2Jlark\n", 1))
        # It stops at the first ROM, before the window would need a key; its words are read as the bytes they are.
        run = subprocess.run(
            [self.player.vexo, "demo", "-rompath", "nowhere", "-frameskip", "\x1b[2J", "-\x1b]0;x\x07"],
            cwd=self.player.directory,
            env=self.player.environment,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=30,
            check=False,
        )
        output = run.stdout.decode(errors="backslashreplace")
        self.assertEqual(run.returncode, 1, output)
        for line in (
            'vexo.cfg, line 3: "junk \\x1b]0;owned\\x07\\x1b[2J here" is passed over',
            'vexo.cfg, line 4: "\\0\\0\\0" is passed over',
            'vexo.cfg, line 5: "half\\rway" is passed over',
            'vexo.cfg, line 6: "bad \\xff\\u009b byte" is passed over',
            "desc=Sky\\x1b[2Jlark\n",
            "Ignoring -frameskip \\x1b[2J: it is not auto or a whole number, so frameskip stays auto\n",
            "Ignoring -\\x1b]0;x\\x07: there is no such switch\n",
        ):
            self.assertIn(line, output)
        self.assertEqual(re.findall(rb"[\0\x07\x1b\x7f]|\xc2[\x80-\x9f]", run.stdout), [], output)

    def as_an_ordinary_user(self, *command):
        """The superuser reads whatever the permissions say, so in its place the user with no rights runs `command`."""
        if os.geteuid() != 0:
            return command
        nobody = pwd.getpwnam("nobody")
        self.player.directory.chmod(0o755)
        return ("setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups", *command)

    def test_says_when_romident_or_the_log_fails(self):
        identified = self.player.run(self.player.vexo, "-romident", "/nonexistent")
        self.assertEqual(identified.returncode, 1, identified.stdout)
        self.assertIn("/nonexistent: No such file or directory\n", identified.stdout)
        sets = self.player.directory / "sets"
        sets.mkdir()
        for name in ("sky_p1.rom", "sky.zip"):
            (sets / name).write_bytes(b"kept from its reader")
            (sets / name).chmod(0)
        (sets / "sky_p2.rom").write_bytes(b"readable")
        refused = "Unable to read sets/{}: Permission denied\n".format
        for subject, lines in (
            ("sets/sky_p1.rom", [refused("sky_p1.rom")]),
            ("sets", [refused("sky.zip"), refused("sky_p1.rom"), "sky_p2.rom   NO MATCH\n"]),
        ):
            identified = self.player.run(*self.as_an_ordinary_user(self.player.vexo, "-romident", subject))
            self.assertEqual((identified.returncode, identified.stdout), (1, "ZOVEXO Build 9\n" + "".join(lines)))
        (self.player.directory / "error.log").mkdir()
        listed = self.player.run(self.player.vexo, "-log", "-listfull", "demo")
        self.assertEqual(listed.returncode, 0, listed.stdout)
        self.assertIn("Unable to write error.log: Is a directory\n", listed.stdout)

    def test_keeps_saved_files_in_their_folders_whatever_romdir_says(self):
        sets = self.player.directory / "sets"
        sets.mkdir()
        (sets / "demo").symlink_to((self.player.directory / "roms" / "demo").resolve())
        self.play_briefly("-soundcard", "0", "-rompath", "sets", "-romdir", "../sets/demo")
        saved = sorted(str(path.relative_to(self.player.directory)) for path in self.player.directory.rglob("demo.*"))
        self.assertEqual(saved, ["CFG/demo.cfg", "HI/demo.hi"])

    def message_shown(self, text, shortened=False):
        """Waits for the message box to hold `text`, which may be broken anywhere, or with `shortened`, its start and its
        end around a "..." for the middle; answers its lines."""
        seen = []
        whole = text.replace(" ", "")

        def holds(shown):
            if not shortened:
                return shown == whole
            head, dots, tail = shown.partition("...")
            return dots and whole.startswith(head) and whole.endswith(tail) and len(shown) < len(whole)

        def lines():
            shown = message_lines(self.player.picture())
            seen[:] = [shown] if shown else seen
            return shown if shown and holds("".join(filter(None, shown)).replace(" ", "")) else None

        try:
            return wait_for(text, lines, seconds=5)
        except TimeoutError:
            self.fail(f"{text!r} is not shown; the message box held {seen or 'nothing'}")

    def test_reads_a_history_file_that_begins_with_a_byte_order_mark(self):
        entries = "$info=demo\n$bio\nSkylark flies over the sea.\n\n$end\n$info=ridhero\n$bio\nAnother.\n\n$end\n"
        (self.player.directory / "history.dat").write_bytes("\ufeff".encode() + entries.encode())
        self.player.start("demo", "-soundcard", "0")
        self.player.press("Tab", "Up", "Up", "Up", "Return")  # the menu goes round from its top to Game History
        self.message_shown("Skylark flies over the sea.")

    def highlighted_key_shown_whole(self, *arguments, corner=DEFAULT_CORNER):
        """Gives a key of its own to an entry of "Keys (this game)" in the mode that `arguments` ask for, and sees the
        menu's highlight whole over the scanlines, and the game's picture with them."""
        self.player.start("demo", "-soundcard", "0", *arguments)
        self.wait_for_title()
        self.player.press("Tab", "Down", "Return")  # Keys (this game)
        self.player.press("Return", "u")  # P1 Up gets a key of its own, which the menu highlights

        def beside_the_menu(rows, line):
            return set("".join(row[:60] for row in interface_pixels(rows, line, corner)[40:200]))

        def shown_whole():
            """The highlighted key, over a frame in which the game's picture shows beside the menu: the game may draw
            a dark frame now and then, as between its screens."""
            rows = self.player.picture()
            at = highlighted_glyph_at(interface_pixels(rows, 0, corner), "U")
            return at and beside_the_menu(rows, 0) != {"."} and (rows, at)

        rows, (x, y) = wait_for("the highlighted key beside the game's picture", shown_whole, seconds=10)
        across = [row[x : x + CELL_WIDTH] for row in interface_pixels(rows, 0, corner)[y : y + CELL_HEIGHT]]
        between = [row[x : x + CELL_WIDTH] for row in interface_pixels(rows, 1, corner)[y : y + CELL_HEIGHT]]
        self.assertEqual(between, across, "the lines between those of the highlighted key are as its own")
        self.assertEqual(beside_the_menu(rows, 1), {"."}, "the game's picture keeps its scanlines")

        self.player.press("Escape", "Escape")  # back to the menu, and out of it

        def all_dark_between():
            return set("".join(interface_pixels(self.player.picture(), 1, corner)[:224])) == {"."}

        wait_for("the scanlines across the whole picture again", all_dark_between, seconds=5)
        self.player.hold("Escape", 0.3)
        self.assertEqual(self.player.finish()[0], 0)

    def test_shows_a_highlighted_key_whole_over_the_scanlines(self):
        self.highlighted_key_shown_whole()

    def test_shows_a_highlighted_key_whole_over_the_scanlines_of_the_ntsc_mode(self):
        self.highlighted_key_shown_whole("-ntsc", corner=TWEAKED_CORNER)

    def test_shows_a_highlighted_key_whole_over_the_scanlines_of_a_tweaked_mode(self):
        self.highlighted_key_shown_whole("-288x224", corner=TWEAKED_CORNER)

    def test_shows_a_long_failure_whole(self):
        folder = "saves_for_the_player_who_keeps_every_game_in_a_folder"
        (self.player.directory / folder).mkdir()
        (self.player.directory / folder / "blocker").write_text("a file where a folder should be\n")
        self.player.start("demo", "-soundcard", "0", "-savepath", f"{folder}/blocker/sta")
        self.wait_for_title()
        self.player.press("F6")
        failure = f"Unable to write {folder}/blocker/sta/demo.0: Not a directory"
        self.assertGreater(len(self.message_shown(failure)), 1)
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertEqual(output.count(failure + "\n"), 1, output)

    def test_keeps_the_reason_of_a_failure_longer_than_the_screen_in_view(self):
        folder = "/".join(f"{level}_saves_for_the_player_who_keeps_every_game_deep_down".ljust(200, "_") for level in "abcdefg")
        (self.player.directory / folder).mkdir(parents=True)
        (self.player.directory / folder / "blocker").write_text("a file where a folder should be\n")
        self.player.start("demo", "-soundcard", "0", "-savepath", f"{folder}/blocker/sta")
        self.wait_for_title()
        self.player.press("F6")
        failure = f"Unable to write {folder}/blocker/sta/demo.0: Not a directory"
        self.assertGreater(len(failure), 1400)
        shown = "".join(filter(None, self.message_shown(failure, shortened=True))).replace(" ", "")
        head, tail = shown.split("...")
        self.assertGreater(len(head), 100, shown)
        self.assertTrue(tail.endswith("/blocker/sta/demo.0:Notadirectory"), shown)
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertEqual(output.count(failure + "\n"), 1, output)

    def test_shortens_a_message_between_whole_escapes(self):
        folder = "/".join(["\x1b" * 200] * 3)
        (self.player.directory / folder).mkdir(parents=True)
        (self.player.directory / folder / "blocker").write_text("a file where a folder should be\n")
        self.player.start("demo", "-soundcard", "0", "-savepath", f"{folder}/blocker/sta")
        self.wait_for_title()
        self.player.press("F6")
        failure = f"Unable to write {folder}/blocker/sta/demo.0: Not a directory".replace("\x1b", "\\x1b")
        shown = "".join(filter(None, self.message_shown(failure, shortened=True))).replace(" ", "")
        head, tail = shown.split("...")
        self.assertRegex(head, r"^Unabletowrite(\\x1b|/)+$")
        self.assertRegex(tail, r"^(\\x1b|/)+/blocker/sta/demo\.0:Notadirectory$")
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        self.assertEqual(output.count(failure + "\n"), 1, output)

    def test_says_why_a_quick_load_finds_nothing(self):
        self.player.start("demo", "-soundcard", "0")
        self.wait_for_title()
        failures = ["Unable to read sta/demo.0: No such file or directory", "Unable to read sta/demo.0: Is a directory"]
        self.player.press("F7")
        self.message_shown(failures[0])
        (self.player.directory / "sta" / "demo.0").mkdir(parents=True)
        self.player.press("F7")
        self.message_shown(failures[1])
        self.player.hold("Escape", 0.3)
        code, output = self.player.finish()
        self.assertEqual(code, 0, output)
        for failure in failures:
            self.assertEqual(output.count(failure + "\n"), 1, output)

    def taps_are_seen(self, *pacing, stalled=False):
        def tap(key):
            self.player.hold(key, 0.02)  # at -fs 11 the program sleeps for 200 ms between bursts of frames
            time.sleep(0.3)

        def speed_shown():
            """Whether the window shows the speed at the top right; it does from the first frame drawn after F11."""
            left, top = DEFAULT_CORNER
            rows = self.player.picture()[top:][:12]
            return sum(min(pixel) > 200 for row in rows for pixel in row[left + 300 :]) > 100

        def column_left_of(before):
            """Where the plane stands once it stands left of `before`: the frames after a tap may not yet have come."""
            column = plane_column(self.player.snapshot())
            return column if column is not None and column < before else None

        state = self.player.directory / "sta" / "demo.0"

        def saves_a_state():
            state.unlink(missing_ok=True)
            tap("F6")
            return wait_for("a quick state", state.exists)

        def pauses(press_pause):
            """Whether F6 saves nothing between `press_pause` and a tap of P after it. The snapshot after both is taken
            only once the program runs again, and so has seen them."""
            press_pause()
            state.unlink(missing_ok=True)
            tap("F6")
            tap("p")
            self.player.snapshot()
            return not state.exists()

        self.player.start("demo", "-soundcard", "0", *pacing)
        if stalled:
            resumed = threading.Event()
            self.addCleanup(stall_now_and_then(self.player.game, resumed).join)
            self.addCleanup(resumed.set)  # first: the program goes on at once, and for good
        column = self.wait_for_title()
        for _ in range(4):
            tap("Left")
            column = wait_for("the plane to move left", lambda before=column: column_left_of(before))
        tap("F11")
        wait_for("the speed to show", speed_shown)
        tap("F11")
        wait_for("the speed to go", lambda: not speed_shown())
        self.assertTrue(saves_a_state())
        self.assertTrue(pauses(lambda: tap("p")))
        self.assertTrue(saves_a_state())
        self.assertTrue(pauses(lambda: self.player.hold("p", 1.5)), "through the key's repeats: one press")
        self.assertTrue(saves_a_state())
        tap("Tab")
        tap("Escape")
        self.assertIsNone(self.player.game.poll(), "Escape closes the menu")
        tap("Escape")
        self.assertEqual(self.player.finish()[0], 0)

    def credits(self):
        """As a quick state holds them: after the two processors' registers (23 and 25 longs) comes the work RAM, a
        little-endian word at a time, and the credits are the low byte of its third word."""
        state = self.player.directory / "sta" / "demo.0"
        state.unlink(missing_ok=True)
        self.player.hold("F6", 0.05)
        return wait_for("a quick state", lambda: state.exists() and state.read_bytes())[4 * (23 + 25) + 4]

    def quick_presses_are_counted(self, *pacing):
        self.player.start("demo", "-soundcard", "0", "-record", "coins", "-fs", "11", *pacing)
        self.wait_for_title()
        for _ in range(4):  # five a second, as often as the program sleeps at this level
            self.player.hold("3", 0.1)
            time.sleep(0.1)
        time.sleep(0.5)
        self.assertEqual(self.credits(), 4)
        self.player.run("xdotool", "key", "--delay", "10", "3", "3", "3", "3")  # all in a 200 ms sleep, mostly
        time.sleep(0.5)
        self.assertEqual(self.credits(), 8)
        self.player.hold("Escape", 0.3)
        self.assertEqual(self.player.finish()[0], 0)
        self.assertEqual(coin_presses((self.player.directory / "INP" / "coins.inp").read_bytes()), 8)

    def test_quick_presses_each_count_however_long_the_program_sleeps(self):
        self.quick_presses_are_counted()

    def test_quick_presses_each_count_when_the_retrace_paces(self):
        self.quick_presses_are_counted("-vsync")

    def test_a_short_tap_is_seen_however_long_the_program_sleeps(self):
        self.taps_are_seen("-fs", "11")

    def test_a_short_tap_is_seen_when_the_retrace_paces(self):
        self.taps_are_seen("-fs", "11", "-vsync")

    def test_a_short_tap_is_seen_while_the_host_stalls_the_program(self):
        self.taps_are_seen("-fs", "11", "-vsync", stalled=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
