#!/usr/bin/env bash
# Installs what is missing, builds the program and plays our own cartridge. Arguments go to the program instead.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
vexo=$root/build/vexo
cartridge=$root/build/cartridge
saves=$root/saves

(
    cd "$root"
    scripts/setup play
    [[ -f build/build.ninja ]] || cmake --preset release -DVEXO_TESTS=OFF
    cmake --build --preset release --target vexo cartridge
) >&2

# Whether the arguments name a set of the cartridge, or a log that was recorded from one.
names_the_cartridge() {
    [[ ! -f neogeo.drv ]] || return 1
    for argument; do
        [[ $argument =~ ^[[:alnum:]_]+$ && (-d $cartridge/roms/$argument || -f $saves/INP/$argument.inp) ]] && return
    done
    return 1
}

# The items of a list separated by ";", each relative one made absolute; empty items stay as they are.
absolute_list() {
    local rest=$1 item list='' separator=''
    while true; do
        item=${rest%%;*}
        [[ -z $item || $item == /* ]] || item=$PWD/$item
        list+=$separator$item
        separator=';'
        [[ $rest == *';'* ]] || break
        rest=${rest#*;}
    done
    printf '%s' "$list"
}

# Plays in a directory that outlives build/, with sound when there is a device. Paths stay relative to the caller.
play_cartridge() {
    local arguments=() previous='' argument status=0
    for argument; do
        if [[ ${previous,,} =~ ^-(cheatfile|cf|(rom|sample)path)$ ]]; then
            argument=$(absolute_list "$argument")
        elif [[ ${previous,,} =~ ^-(hi|cfg|pcx|sta|inp|(save|combo)path)$ && $argument != /* ]]; then
            argument=$PWD/$argument
        fi
        arguments+=("$argument")
        previous=$argument
    done

    mkdir -p "$saves"
    cd "$saves"
    ln -sf "$cartridge/roms" "$cartridge/neogeo.drv" .
    find "$cartridge" -maxdepth 1 -name 'CHEAT.*' -exec cp -n {} . ';'

    [[ " ${*,,} " != *" -soundcard "* ]] || exec "$vexo" "${arguments[@]}"
    "$vexo" -soundcard 1 "${arguments[@]}" | tee console.txt || status=$?
    grep -q "audio initialization failed" console.txt || exit "$status"
    echo "There is no sound device, so the game plays without sound."
    exec "$vexo" -soundcard 0 "${arguments[@]}"
}

if (($#)); then
    names_the_cartridge "$@" || exec "$vexo" "$@"
    play_cartridge "$@"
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
play_cartridge demo
