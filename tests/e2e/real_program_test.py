"""The real program, in a real window, with real keys and a real sound server.

real_program_test.py VEXO CARTRIDGE [TEST]
"""

import array
import ctypes
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from xvfb_player import Player, wait_for  # noqa: E402

VEXO, CARTRIDGE = sys.argv[1:3]
RECORDING_RATE = 44100


def plane_column(rows):
    """The middle of the only pure red in the picture; None when there is none."""
    columns = sorted(x for row in rows for x, (r, g, b) in enumerate(row) if r > 230 and g < 85 and b < 95)
    return columns[len(columns) // 2] if len(columns) > 20 else None


def pitch_of(samples):
    """In Hz, from the usual distance between the wave's rises, which a gap in the sound does not change."""
    rises = [i - b / (b - a) for i, (a, b) in enumerate(zip(samples, samples[1:])) if a < 0 <= b]
    spans = sorted(later - earlier for earlier, later in zip(rises, rises[10:]))
    return 10 * RECORDING_RATE / spans[len(spans) // 2] if spans else 0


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
        runtime = self.player.directory / "pulse"
        runtime.mkdir()
        (runtime / ".asoundrc").write_text("pcm.!default { type pulse }\n")
        self.player.environment.update(
            HOME=str(runtime), XDG_RUNTIME_DIR=str(runtime), PULSE_SERVER=f"unix:{runtime}/socket"
        )
        modules = ["module-null-sink norewinds=1", f"module-native-protocol-unix auth-anonymous=1 socket={runtime}/socket"]
        command = ["pulseaudio", "-n", "--exit-idle-time=-1", *(f"--load={module}" for module in modules)]
        server = subprocess.Popen(command, env=self.player.environment, stderr=subprocess.DEVNULL)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        wait_for("the sound server", lambda: self.player.run("pactl", "info").returncode == 0)

    def record(self, seconds):
        command = ["parec", "-d", "null.monitor", "--channels=1", f"--rate={RECORDING_RATE}", "--latency-msec=50"]
        with subprocess.Popen(command, env=self.player.environment, stdout=subprocess.PIPE) as recorder:
            samples = array.array("h", recorder.stdout.read(2 * int(seconds * RECORDING_RATE)))
            recorder.terminate()
        return samples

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

    def test_a_signal_ends_it(self):
        self.player.start("demo", "-soundcard", "0")
        self.player.game.send_signal(signal.SIGINT)
        self.assertIn(self.player.finish()[0], (-signal.SIGINT, -signal.SIGALRM))

    def test_needs_a_display_only_for_a_game(self):
        del self.player.environment["DISPLAY"]
        listing = self.player.run(self.player.vexo, "-listfull", "joyjoy")
        self.assertEqual(listing.returncode, 0)
        self.assertIn("joyjoy", listing.stdout)
        game = self.player.run(self.player.vexo, "demo")
        self.assertEqual(game.returncode, 1)
        self.assertIn("no X display", game.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
