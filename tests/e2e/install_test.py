"""The program as `cmake --install` puts it in a prefix of its own, with its documents.

install_test.py CMAKE BUILD CARTRIDGE [TEST]
"""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from xvfb_player import Player  # noqa: E402

CMAKE, BUILD, CARTRIDGE = (Path(argument).resolve() for argument in sys.argv[1:4])


class Install(unittest.TestCase):
    def setUp(self):
        self.prefix = Path(tempfile.mkdtemp(prefix="vexo-install-"))
        self.addCleanup(shutil.rmtree, self.prefix)
        command = [CMAKE, "--install", BUILD, "--prefix", self.prefix]
        install = subprocess.run(command, capture_output=True, text=True, check=False)
        self.assertEqual(install.returncode, 0, install.stderr)
        self.program = self.prefix / "bin" / "vexo"
        self.documents = self.prefix / "share" / "doc" / "vexo"

    def test_names_the_installed_manual_in_its_usage(self):
        usage = subprocess.run([self.program, "-help"], cwd=self.prefix, capture_output=True, text=True, check=False)
        self.assertEqual(usage.returncode, 0, usage.stderr)
        named = re.search(r"^See (.+) for the complete list of options\.$", usage.stdout, re.MULTILINE)
        self.assertIsNotNone(named, usage.stdout)
        self.assertEqual(Path(named[1]), self.documents / "docs" / "manual.md")
        # Every document is there, and every link between them leads to a file that is there too.
        documents = sorted(self.documents.rglob("*.md"))
        relative = [str(document.relative_to(self.documents)) for document in documents]
        self.assertLessEqual({"README.md", "docs/manual.md", "docs/menus.md", "docs/cheats.md"}, set(relative))
        for document in documents:
            for target in re.findall(r"\]\(([^)#]+)[^)]*\)", document.read_text()):
                if "://" not in target:
                    self.assertTrue((document.parent / target).is_file(), f"{target} in {document}")

    def test_the_installed_program_plays_skylark(self):
        # In a folder that holds the cartridge's ROMs and neogeo.drv, as the README has it.
        with Player(self.program, CARTRIDGE) as player:
            player.start("demo", "-soundcard", "0")
            player.press("Escape")
            code, output = player.finish()
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
