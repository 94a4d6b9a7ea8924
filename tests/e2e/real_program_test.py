"""The real program, in a real window, with real keys and a real sound server.

real_program_test.py VEXO CARTRIDGE [TEST]
"""

import array
import ctypes
import signal
import socket
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from sound_recording import read_trace, silent_runs, tone_onset, written_between  # noqa: E402
from xvfb_player import RECORDING_RATE, Player, start_recording, start_sound_server, wait_for  # noqa: E402

VEXO, CARTRIDGE = sys.argv[1:3]


def plane_column(rows):
    """The middle of the only pure red in the picture; None when there is none."""
    columns = sorted(x for row in rows for x, (r, g, b) in enumerate(row) if r > 230 and g < 85 and b < 95)
    return columns[len(columns) // 2] if len(columns) > 20 else None


def message_shown(rows):
    """Whether the interface's message box stands at the foot of the picture: the top of its frame is a white line
    across most of it, which the game's own picture never has there."""
    def longest_white_run(row):
        longest = run = 0
        for pixel in row:
            run = run + 1 if min(pixel) > 200 else 0
            longest = max(longest, run)
        return longest

    return any(longest_white_run(row) > len(row) // 2 for row in rows[len(rows) * 3 // 4 :])


def pitch_of(samples, rate=RECORDING_RATE):
    """In Hz, from the usual distance between the wave's rises, which a gap in the sound does not change."""
    rises = [i - b / (b - a) for i, (a, b) in enumerate(zip(samples, samples[1:])) if a < 0 <= b]
    spans = sorted(later - earlier for earlier, later in zip(rises, rises[10:]))
    return 10 * rate / spans[len(spans) // 2] if spans else 0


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

    def play_briefly(self, *arguments):
        """Starts the game, quits at once, and answers what it printed."""
        self.player.start("demo", *arguments)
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
        self.assertFalse(message_shown(self.player.snapshot()))
        server.kill()
        server.wait()
        time.sleep(0.3)
        self.assertTrue(message_shown(self.player.snapshot()))
        time.sleep(2.5)  # a message stands for two seconds
        self.assertFalse(message_shown(self.player.snapshot()))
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
        game = self.player.run(self.player.vexo, "demo")
        self.assertEqual(game.returncode, 1)
        self.assertIn("no X display", game.stdout)

    def test_keeps_a_hand_written_configuration(self):
        path = self.player.directory / "vexo.cfg"
        files = {
            "CRLF and comments": "# mine\r\n[config]\r\n# quiet\r\nsoundcard = 0\r\n# my game\r\n[demo]\r\nframeskip = 2\r\n",
            "blank lines": "[config]\nsoundcard = 0\n\n[demo]\nframeskip = 2\n\n",
            "repeated, in any order": "[demo]\nframeskip = 2\n[directory]\nhi = scores\n[config]\nvolume = -3\n"
            "[demo]\nskiplines = 1\n[config]\nsoundcard = 0\nvolume = -5\n",
            "no blank lines": "[config]\nsoundcard = 0\n[demo]\nframeskip = 2\n",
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

        # What the user then adds to [config] holds for the game too.
        path.write_text(path.read_text().replace("[config]\n", "[config]\nscanlines = no\n", 1))
        self.play_briefly()
        routine = next(line for line in (self.player.directory / "error.log").read_text().splitlines() if "blit" in line)
        self.assertNotIn("xs_", routine)

    def test_leaves_an_unreadable_configuration_alone(self):
        (self.player.directory / "vexo.cfg").mkdir()
        output = self.play_briefly("-soundcard", "0")
        self.assertIn("Unable to read vexo.cfg: Is a directory", output)
        self.assertEqual(list((self.player.directory / "vexo.cfg").iterdir()), [])

    def test_names_the_switches_that_it_ignores(self):
        output = self.play_briefly("-frameskip", "-soundcard", "0", "-scanline")
        self.assertIn("Ignoring -frameskip: it needs a value\n", output)
        self.assertIn("Ignoring -scanline: there is no such switch\n", output)

    def taps_are_seen(self, *pacing):
        def tap(key):
            self.player.hold(key, 0.02)  # at -fs 11 the program sleeps for 200 ms between bursts of frames
            time.sleep(0.3)

        def speed_shown():
            # A snapshot holds the text only when it is taken on a skipped frame, as nearly all are at this level.
            def has_text(rows):
                return sum(min(pixel) > 200 for row in rows[:12] for pixel in row[300:]) > 100

            return has_text(self.player.snapshot()) or has_text(self.player.snapshot())

        def saves_a_state():
            state = self.player.directory / "sta" / "demo.0"
            state.unlink(missing_ok=True)
            tap("F6")
            time.sleep(1)
            return state.exists()

        self.player.start("demo", "-soundcard", "0", *pacing)
        column = self.wait_for_title()
        for _ in range(4):
            tap("Left")
            column, before = plane_column(self.player.snapshot()), column
            self.assertLess(column, before)
        tap("F11")
        self.assertTrue(speed_shown())
        tap("F11")
        self.assertFalse(speed_shown())
        self.assertTrue(saves_a_state())
        tap("p")
        self.assertFalse(saves_a_state(), "paused")
        tap("p")
        self.assertTrue(saves_a_state())
        self.player.hold("p", 1.5)  # through the key's repeats: one press
        self.assertFalse(saves_a_state(), "paused")
        tap("p")
        self.assertTrue(saves_a_state())
        tap("Tab")
        tap("Escape")
        self.assertIsNone(self.player.game.poll(), "Escape closes the menu")
        tap("Escape")
        self.assertEqual(self.player.finish()[0], 0)

    def test_a_short_tap_is_seen_however_long_the_program_sleeps(self):
        self.taps_are_seen("-fs", "11")

    def test_a_short_tap_is_seen_when_the_retrace_paces(self):
        self.taps_are_seen("-fs", "11", "-vsync")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
