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
        # Its arguments end in a zero each, for a folder's name may hold a line feed.
        write_program(self.tree / "build" / "vexo", 'printf "%s\\0" "$@"\n')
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

    def run_script(self, *arguments, cwd, tree=None, environment=os.environ, script=None):
        environment = dict(environment, PATH=f"{self.root / 'tools'}:{environment.get('PATH', os.environ['PATH'])}")
        command = [script or (tree or self.tree) / "run.sh", *arguments]
        return subprocess.run(command, cwd=cwd, env=environment, capture_output=True, text=True, check=False)

    def give_a_cartridge(self, tree):
        (tree / "build" / "cartridge" / "roms" / "demo").mkdir(parents=True, exist_ok=True)
        (tree / "build" / "cartridge" / "neogeo.drv").write_text("")

    def arguments_given(self, *arguments, cwd=None, tree=None):
        """What the stand-in program is given when the player names the cartridge's game, by default in `caller`."""
        tree = tree or self.tree
        self.give_a_cartridge(tree)
        run = self.run_script("demo", "-soundcard", "0", *arguments, cwd=cwd or self.caller, tree=tree)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.split("\0")[:-1]

    def where_it_plays(self, *arguments, cwd=None, tree=None):
        """The folder in which the program runs, and what it is given, when the player gives `arguments`."""
        tree = tree or self.tree
        self.give_a_cartridge(tree)
        write_program(tree / "build" / "vexo", 'printf "%s\\0" "$PWD" "$@"\n')
        run = self.run_script(*arguments, cwd=cwd or self.caller, tree=tree)
        self.assertEqual(run.returncode, 0, run.stderr)
        folder, *given = run.stdout.split("\0")[:-1]
        return Path(folder), given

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
        self.give_a_cartridge(self.tree)
        folders = ";".join(letter * 90 for letter in "abc")
        run = self.run_script("demo", "-soundcard", "0", "-samplepath", "sets", "-rompath", folders, cwd=self.caller)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "", "the program does not run")
        self.assertIn("The folders after -rompath are too long", run.stderr)
        self.assertIn("the program reads 255", run.stderr)

    def test_reads_the_folders_after_a_switch_of_either_form(self):
        here = str(self.caller)
        given = self.arguments_given("/RomPath", "my roms", "/cf", "my.dat", "/cfg", "settings", "-pcx", "/cf", "x")
        self.assertEqual(
            given[3:],
            ["/RomPath", f"{here}/my roms", "/cf", f"{here}/my.dat", "/cfg", f"{here}/settings"]
            + ["-pcx", "/cf", "x"],  # a folder after its switch, whatever it begins with
        )
        # The sound device that the player chooses in that form is not asked for again.
        self.give_a_cartridge(self.tree)
        run = self.run_script("demo", "/soundcard", "0", cwd=self.caller)
        self.assertEqual(run.stdout.split("\0")[:-1], ["demo", "/soundcard", "0"])

    def test_gives_folders_whose_paths_hold_a_semicolon_or_end_in_a_line_feed_whole(self):
        # From saves/, the folders in which the tree lies have no ";".
        caller = self.root / "my;games"
        tree = self.make_tree(caller / "vexo")
        shutil.copy(self.tree / "build" / "vexo", tree / "build" / "vexo")
        given = self.arguments_given("-rompath", "a;/mnt/sets", "-cf", "my.dat", cwd=caller, tree=tree)
        folders, files = given[given.index("-rompath") + 1].split(";"), given[given.index("-cf") + 1].split(";")
        self.assertEqual(folders[1:], ["/mnt/sets"])
        reached = [(tree / "saves" / item).resolve() for item in folders[:1] + files]
        self.assertEqual(reached, [caller / "a", caller / "my.dat"])
        # From / and from saves/ alike, they have.
        self.give_a_cartridge(self.tree)
        run = self.run_script("demo", "-soundcard", "0", "-samplepath", "a", cwd=caller, tree=self.tree)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "", "the program does not run")
        self.assertIn("The folders after -samplepath cannot be given to the program", run.stderr)
        # A line feed at the end of a folder's name, the tree's, the caller's or the player's, stays.
        caller = self.root / "games\n"
        caller.mkdir()
        tree = self.make_tree(self.root / "vexo\n")
        shutil.copy(self.tree / "build" / "vexo", tree / "build" / "vexo")
        given = self.arguments_given("-rompath", "a;b\n", "-cfg", "settings\n", cwd=caller, tree=tree)
        self.assertEqual(given[3:], ["-rompath", f"{caller}/a;{caller}/b\n", "-cfg", f"{caller}/settings\n"])

    def test_leaves_the_players_files_in_saves_alone(self):
        self.give_a_cartridge(self.tree)
        cartridge = self.tree / "build" / "cartridge"
        # The program finds no sound device, and run.sh starts it again without sound.
        program = 'case " $* " in *" -soundcard 1 "*) echo "audio initialization failed";; esac\n'
        write_program(self.tree / "build" / "vexo", program)
        scratch = self.root / "scratch"
        scratch.mkdir()
        environment = dict(os.environ, TMPDIR=str(scratch))
        saves = self.tree / "saves"
        saves.mkdir()
        (saves / "neogeo.drv").write_text("[mine]\n")
        (saves / "roms").mkdir()
        (saves / "console.txt").write_text("my notes\n")
        run = self.run_script("demo", cwd=self.caller, environment=environment)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("There is no sound device", run.stdout)
        self.assertEqual((saves / "neogeo.drv").read_text(), "[mine]\n")
        self.assertEqual(list((saves / "roms").iterdir()), [])
        self.assertEqual((saves / "console.txt").read_text(), "my notes\n")
        for name in ("neogeo.drv", "roms"):
            self.assertIn(f"saves/{name} is not the link to the cartridge's {name}", run.stderr)
        self.assertEqual(list(scratch.iterdir()), [], "run.sh leaves no file of its own behind")
        # Its own links, whether it made them in this tree or in one that has moved, lead to the cartridge.
        (saves / "neogeo.drv").unlink()
        (saves / "roms").rmdir()
        (saves / "roms").symlink_to(self.root / "moved" / "build" / "cartridge" / "roms")
        run = self.run_script("demo", cwd=self.caller, environment=environment)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("saves/", run.stderr)
        for name in ("neogeo.drv", "roms"):
            self.assertEqual((saves / name).readlink(), cartridge / name)

    def test_finds_its_tree_from_itself_when_called_through_a_link(self):
        tree = self.make_tree(self.root / "vexo\n")
        shutil.copy(self.tree / "build" / "vexo", tree / "build" / "vexo")
        self.give_a_cartridge(tree)
        bin_folder = self.root / "bin"
        bin_folder.mkdir()
        (bin_folder / "skylark").symlink_to(tree / "run.sh")
        (self.caller / "play").symlink_to(Path("..") / "bin" / "skylark")  # a relative link to the link
        environment = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}")
        for script in ("skylark", "./play", bin_folder / "skylark"):
            with self.subTest(script=script):
                run = self.run_script("demo", "-soundcard", "0", cwd=self.caller, environment=environment,
                                      script=script)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.split("\0")[:-1], ["demo", "-soundcard", "0"])
                self.assertEqual((tree / "saves" / "roms").readlink(), tree / "build" / "cartridge" / "roms")

    def test_builds_again_where_the_tree_has_moved_or_been_copied(self):
        for way in ("moved", "copied"):
            with self.subTest(way=way):
                tree = self.make_tree(self.root / way / "vexo")
                (self.root / "tools" / "cmake").unlink()  # the real one builds
                shutil.copy(self.tree / "build" / "vexo", tree / "build" / "vexo")
                (tree / "build" / "build.ninja").unlink()
                self.give_a_cartridge(tree)
                # A project that CMake configures and builds in a moment, with the targets that run.sh asks for.
                (tree / "CMakeLists.txt").write_text(
                    "cmake_minimum_required(VERSION 3.20)\nproject(stand_in NONE)\n"
                    "add_custom_target(vexo)\nadd_custom_target(cartridge)\n"
                )
                shutil.copy(RUN_SH.parent / "CMakePresets.json", tree / "CMakePresets.json")
                run = self.run_script("demo", "-soundcard", "0", cwd=tree, tree=tree)
                self.assertEqual(run.returncode, 0, run.stderr)
                elsewhere = self.root / way / "elsewhere"
                if way == "moved":
                    tree.rename(elsewhere)
                else:
                    shutil.copytree(tree, elsewhere, symlinks=True)
                run = self.run_script("demo", "-soundcard", "0", cwd=elsewhere, tree=elsewhere)
                self.assertEqual(run.returncode, 0, run.stderr)
                said = f"build/ was configured in {tree}/build, so it is configured and built again here.\n"
                self.assertIn(said, run.stderr)
                self.assertEqual(run.stdout.split("\0")[:-1], ["demo", "-soundcard", "0"])
                run = self.run_script("demo", "-soundcard", "0", cwd=elsewhere, tree=elsewhere)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertNotIn("configured in", run.stderr)

    def test_takes_the_games_name_in_any_case(self):
        saves = self.tree / "saves"
        (saves / "INP").mkdir(parents=True)
        (saves / "INP" / "mylog.inp").write_bytes(b"demo".ljust(32, b"\0"))
        for arguments in (["DEMO"], ["Demo", "-soundcard", "0"], ["-playback", "MyLog"]):
            with self.subTest(arguments=arguments):
                folder, given = self.where_it_plays(*arguments)
                self.assertEqual(folder, saves)
                self.assertEqual(given[-len(arguments) :], arguments)

    def test_plays_skylark_from_a_folder_whose_neogeo_drv_lacks_the_game(self):
        saves = self.tree / "saves"
        (saves / "INP").mkdir(parents=True)
        (saves / "INP" / "mylog.inp").write_bytes(b"demo".ljust(32, b"\0"))
        for name, definitions, arguments, where in (
            ("neogeo.drv", "[mine]\nNOCLONE\nDemo of mine\n", ["demo", "-eagle"], saves),
            ("neogeo.drv", "[mine]\nNOCLONE\n", ["-playback", "mylog"], saves),
            ("neogeo.drv", "[mine]\n[DEMO]\nNOCLONE\n", ["demo", "-eagle"], self.caller),
            ("neogeo.drv", "[mine]\n[DEMO]\nNOCLONE\n", ["-playback", "mylog"], self.caller),
            ("NeoGeo.Drv", "\ufeff[demo]\r\nNOCLONE\r\n", ["demo", "-eagle"], self.caller),  # as the program finds it
        ):
            with self.subTest(name=name, definitions=definitions, arguments=arguments):
                for old in self.caller.glob("*"):
                    old.unlink()
                (self.caller / name).write_bytes(definitions.encode())
                folder, given = self.where_it_plays(*arguments)
                self.assertEqual((folder, given[-2:]), (where, arguments))

    def test_renews_only_the_links_that_it_made(self):
        self.give_a_cartridge(self.tree)
        cartridge = self.tree / "build" / "cartridge"
        other = self.make_tree(self.root / "other")
        self.give_a_cartridge(other)
        (self.root / "this").symlink_to(self.tree)
        saves = self.tree / "saves"
        saves.mkdir()
        for place, kept in (
            (other, True),  # another tree's, which is there
            (self.root / "this", False),  # this tree's, by another path
            (self.root / "gone", False),  # a tree's that is no longer there
        ):
            with self.subTest(place=place):
                for name in ("roms", "neogeo.drv"):
                    (saves / name).unlink(missing_ok=True)
                    (saves / name).symlink_to(place / "build" / "cartridge" / name)
                run = self.run_script("demo", "-soundcard", "0", cwd=self.caller)
                self.assertEqual(run.returncode, 0, run.stderr)
                for name in ("roms", "neogeo.drv"):
                    said = f"saves/{name} is not the link to the cartridge's {name} that run.sh makes"
                    if kept:
                        self.assertEqual((saves / name).readlink(), place / "build" / "cartridge" / name)
                        self.assertIn(said, run.stderr)
                    else:
                        self.assertEqual((saves / name).resolve(), cartridge / name)
                        self.assertNotIn(said, run.stderr)

    def test_asks_for_sound_only_where_neither_the_command_line_nor_the_settings_choose(self):
        self.give_a_cartridge(self.tree)
        settings = self.tree / "saves" / "vexo.cfg"
        settings.parent.mkdir()
        for text, arguments, asks in (
            (None, [], True),
            ("[config]\nsoundcard = 0\n", [], False),
            ("\ufeff[CONFIG]  # mine\r\n  SoundCard=0x0  \r\n", [], False),  # as the program reads names and numbers
            ("[config]\nsoundcard = 2\n[config]\nsoundcard = 0\n", [], False),  # the first one counts
            ("[config]\nsoundcard = -1\n", [], True),  # the default, which asks
            ("[config]\nsoundcard = none\n", [], True),  # which the program passes over
            ("[config]\n# soundcard = 0\n", [], True),
            ("soundcard = 0\n[config]\n", [], True),  # no key is read before the first section
            ("[ config ]\nsoundcard = 0\n", [], True),  # a heading that the program does not read
            ("[other]\nsoundcard = 0\n", [], True),
            ("[Demo]\nsoundcard = 0\n", [], False),  # the game's own section
            ("[config]\nsoundcard = 0\n[demo]\nsoundcard = -1\n", [], True),
            ("[config]\nsoundcard = 0\n", ["-ignorecfg"], True),
            ("[config]\nsoundcard = 0\n", ["-SoundCard", "1"], False),
        ):
            with self.subTest(text=text, arguments=arguments):
                settings.unlink(missing_ok=True)
                if text is not None:
                    settings.write_bytes(text.encode())
                run = self.run_script("demo", *arguments, cwd=self.caller)
                self.assertEqual(run.returncode, 0, run.stderr)
                given = run.stdout.split("\0")[:-1]
                self.assertEqual(given, (["-soundcard", "1"] if asks else []) + ["demo", *arguments])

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
