"""run.sh as a player starts it, in a copy of the tree whose program only prints what it is given, or is the real one.

run_script_test.py RUN_SH VEXO CARTRIDGE [TEST]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from xvfb_player import Player, wait_for  # noqa: E402

RUN_SH, VEXO, CARTRIDGE = (Path(argument).resolve() for argument in sys.argv[1:4])

# The program reads so much of a list of ROM or sample folders.
LIST_LENGTH_READ = 255


def write_program(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("#!/bin/sh\n" + text)
    path.chmod(0o755)


class RunScript(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="vexo-run-"))
        self.addCleanup(shutil.rmtree, self.root)
        self.tree = self.make_tree(self.root)
        write_program(self.tree / "build" / "vexo", 'printf "%s\\n" "$@"\n')
        self.caller = self.root / "caller"
        self.caller.mkdir()

    def make_tree(self, root):
        """A tree as a finished build leaves it, with nothing to install or build."""
        root.mkdir(parents=True, exist_ok=True)
        shutil.copy(RUN_SH, root / "run.sh")
        write_program(root / "scripts" / "setup", "")
        write_program(self.root / "tools" / "cmake", "")
        (root / "build").mkdir()
        (root / "build" / "build.ninja").write_text("")
        return root

    def run_script(self, *arguments, cwd, tree=None, environment=os.environ):
        environment = dict(environment, PATH=f"{self.root / 'tools'}:{os.environ['PATH']}")
        command = [(tree or self.tree) / "run.sh", *arguments]
        return subprocess.run(command, cwd=cwd, env=environment, capture_output=True, text=True, check=False)

    def arguments_given(self, *arguments, cwd=None, tree=None):
        """What the stand-in program is given when the player names the cartridge's game, by default in `caller`."""
        tree = tree or self.tree
        (tree / "build" / "cartridge" / "roms" / "demo").mkdir(parents=True, exist_ok=True)
        (tree / "build" / "cartridge" / "neogeo.drv").write_text("")
        run = self.run_script("demo", "-soundcard", "0", *arguments, cwd=cwd or self.caller, tree=tree)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.splitlines()

    def deep_tree(self, depth):
        """A tree in a folder whose path has `depth` characters, with the stand-in program."""
        folder = self.root / "deep"
        folder = folder / "f".ljust(depth - len(str(folder)) - 1, "o")
        self.assertEqual(len(str(folder)), depth)
        tree = self.make_tree(folder)
        shutil.copy(self.tree / "build" / "vexo", tree / "build" / "vexo")
        return tree

    def test_makes_every_path_of_a_list_absolute(self):
        here = str(self.caller)
        given = self.arguments_given("-cheat", "-cf", "my1.dat;my2.dat", "-rompath", "sets;/mnt/sets;;more/")
        self.assertEqual(
            given,
            ["demo", "-soundcard", "0", "-cheat"]
            + ["-cf", f"{here}/my1.dat;{here}/my2.dat", "-rompath", f"{here}/sets;/mnt/sets;;{here}/more/"],
        )
        # A directory is one path, whatever it holds.
        given = self.arguments_given("-cfg", "my;settings", "-pcx", "/shots")
        self.assertEqual(given[-4:], ["-cfg", f"{here}/my;settings", "-pcx", "/shots"])

    def test_gives_the_folders_of_a_deep_tree_in_a_form_that_the_program_reads_whole(self):
        tree = self.deep_tree(200)
        for switch in ("-rompath", "-SamplePath"):
            given = self.arguments_given(switch, "a;b;;/mnt/sets", cwd=tree, tree=tree)
            folders = given[given.index(switch) + 1]
            self.assertLessEqual(len(folders), LIST_LENGTH_READ, folders)
            # The program runs in saves/, from where each folder is the one that the player named.
            items = folders.split(";")
            self.assertEqual(items[2:], ["", "/mnt/sets"])
            reached = [(tree / "saves" / item).resolve() for item in items[:2]]
            self.assertEqual(reached, [tree / "a", tree / "b"])
        # The cheat files are read whole, however long their list.
        given = self.arguments_given("-cf", "my1.dat;my2.dat", cwd=tree, tree=tree)
        self.assertEqual(given[-2:], ["-cf", f"{tree}/my1.dat;{tree}/my2.dat"])

    def test_names_a_list_of_folders_too_long_to_be_read_whole(self):
        (self.tree / "build" / "cartridge" / "roms" / "demo").mkdir(parents=True)
        (self.tree / "build" / "cartridge" / "neogeo.drv").write_text("")
        folders = ";".join(letter * 90 for letter in "abc")
        run = self.run_script("demo", "-soundcard", "0", "-samplepath", "sets", "-rompath", folders, cwd=self.caller)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "", "the program does not run")
        self.assertIn("The folders after -rompath are too long", run.stderr)
        self.assertIn("the program reads 255", run.stderr)

    def test_plays_the_cartridge_from_a_deep_folder(self):
        tree = self.deep_tree(200)
        (tree / "build" / "vexo").unlink()
        (tree / "build" / "vexo").symlink_to(VEXO)
        (tree / "build" / "cartridge").symlink_to(CARTRIDGE)
        (tree / "a").mkdir()
        shutil.copytree(CARTRIDGE / "roms" / "demo", tree / "b" / "demo")
        log = tree / "saves" / "error.log"
        with Player(VEXO, CARTRIDGE) as player:  # for its display and its keys
            environment = dict(player.environment, PATH=f"{self.root / 'tools'}:{os.environ['PATH']}")
            command = ["./run.sh", "demo", "-soundcard", "0", "-log", "-rompath", "a;b"]
            game = subprocess.Popen(
                command, cwd=tree, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT, text=True
            )

            def started_or_ended():
                if window := player.run("xdotool", "search", "--onlyvisible", "--name", "^VEXO$").stdout.strip():
                    player.run("xdotool", "windowfocus", window)
                    player.press("o", "k")  # the notice of the first run
                return game.poll() is not None or (log.exists() and "Machine reset" in log.read_text(errors="replace"))

            wait_for("the machine to start", started_or_ended)
            player.hold("Escape", 0.3)
            output, _ = game.communicate(timeout=20)
        self.assertNotIn("Unable to open ROM", output)
        self.assertEqual(game.returncode, 0, output)
        self.assertIn("Machine reset", log.read_text(errors="replace"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
