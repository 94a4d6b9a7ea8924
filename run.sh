#!/usr/bin/env bash
# Installs what is missing, builds the program and plays our own cartridge. Arguments go to the program instead.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
vexo=$root/build/vexo
cartridge=$root/build/cartridge

(
    cd "$root"
    scripts/setup play
    [[ -f build/build.ninja ]] || cmake --preset release -DVEXO_TESTS=OFF
    cmake --build --preset release --target vexo cartridge
) >&2

if (($#)); then
    # The cartridge's sets are played where they were built; anything else is looked for here.
    for argument; do
        [[ $argument =~ ^[a-z0-9]+$ && -d $cartridge/roms/$argument && ! -f neogeo.drv ]] && cd "$cartridge"
    done
    exec "$vexo" "$@"
fi

if [[ -z ${DISPLAY:-} ]]; then
    echo "There is no display, so the game plays by itself for a few seconds."
    python3 "$root/scripts/xvfb_player.py" "$vexo" "$cartridge" "$root/build/screenshot.png"
    echo "Saved a screenshot as $root/build/screenshot.png"
    exit
fi

cat <<'KEYS'

  On the first run, type O and K to agree. Any key then passes the start-up screens.

  3  insert a coin      arrows     fly         Tab  setup menu     F12  snapshot
  1  start              left Ctrl  go faster   P    pause          Esc  quit

KEYS
cd "$cartridge"
"$vexo" demo -soundcard 1 | tee console.txt && exit
grep -q "audio initialization failed" console.txt
echo "There is no sound device, so the game plays without sound."
exec "$vexo" demo -soundcard 0
