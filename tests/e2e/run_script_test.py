"""run.sh as a player starts it, in a copy of the tree whose program only prints what it is given.

run_script_test.py RUN_SH [TEST]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RUN_SH = Path(sys.argv[1]).resolve()


def write_program(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("#!/bin/sh\n" + text)
    path.chmod(0o755)


class RunScript(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="vexo-run-"))
        self.addCleanup(shutil.rmtree, self.root)
        shutil.copy(RUN_SH, self.root / "run.sh")
        # Nothing to install or build: the tree is as a finished build leaves it.
        write_program(self.root / "scripts" / "setup", "")
        write_program(self.root / "tools" / "cmake", "")
        (self.root / "build" / "cartridge" / "roms" / "demo").mkdir(parents=True)
        (self.root / "build" / "build.ninja").write_text("")
        (self.root / "build" / "cartridge" / "neogeo.drv").write_text("")
        write_program(self.root / "build" / "vexo", 'printf "%s\\n" "$@"\n')
        self.caller = self.root / "caller"
        self.caller.mkdir()

    def arguments_given(self, *arguments):
        """What the program is given when the player names the cartridge's game in the folder `caller`."""
        environment = dict(os.environ, PATH=f"{self.root / 'tools'}:{os.environ['PATH']}")
        command = [self.root / "run.sh", "demo", "-soundcard", "0", *arguments]
        run = subprocess.run(command, cwd=self.caller, env=environment, capture_output=True, text=True, check=False)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.splitlines()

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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
