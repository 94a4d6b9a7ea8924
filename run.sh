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

# The program reads the first 255 characters of a list of ROM or sample folders.
list_length_read=255

# The folder $2 as reached from the folder $1, both absolute and free of links, for ".." leaves where a link leads to.
relative_path() {
    local from=${1%/}/ to=${2%/}/ up=''
    while [[ $to != "$from"* ]]; do
        from=${from%/*/}/
        up+=../
    done
    local path=$up${to#"$from"}
    path=${path%/}
    printf '%s' "${path:-.}"
}

# A relative path as the program reaches it from $saves, where it runs: from /, or from $saves where that is shorter.
absolute_path() {
    printf '%s' "$PWD/$1"
}
shortest_path() {
    local absolute=$PWD/$1 relative=$from_saves/$1 LC_ALL=C
    [[ $from_saves != . ]] || relative=$1
    ((${#relative} < ${#absolute})) && printf '%s' "$relative" || printf '%s' "$absolute"
}

# The items of a list separated by ";", each relative one in the form that the function $1 gives; empty items stay.
list_in_form() {
    local form=$1 rest=$2 item list='' separator=''
    while true; do
        item=${rest%%;*}
        [[ -z $item || $item == /* ]] || item=$($form "$item")
        list+=$separator$item
        separator=';'
        [[ $rest == *';'* ]] || break
        rest=${rest#*;}
    done
    printf '%s' "$list"
}

# A list of ROM or sample folders is given with absolute paths while it fits in what the program reads, else with the
# shortest forms. One that does not fit even so ends the script, which names the switch: the program would pass over
# the folders beyond the cut.
folder_list() {
    local switch=$1 list LC_ALL=C
    list=$(list_in_form absolute_path "$2")
    ((${#list} <= list_length_read)) || list=$(list_in_form shortest_path "$2")
    if ((${#list} > list_length_read)); then
        echo "The folders after $switch are too long: from $saves, where the game runs, they take ${#list}" \
            "characters, and the program reads $list_length_read. Give them shorter paths." >&2
        return 1
    fi
    printf '%s' "$list"
}

# Plays in a directory that outlives build/, with sound when there is a device. Paths stay relative to the caller.
play_cartridge() {
    local arguments=() previous='' argument status=0 from_saves
    mkdir -p "$saves"
    from_saves=$(relative_path "$(cd "$saves" && pwd -P)" "$(pwd -P)")
    for argument; do
        if [[ ${previous,,} =~ ^-(rom|sample)path$ ]]; then
            argument=$(folder_list "$previous" "$argument") || exit 1
        elif [[ ${previous,,} =~ ^-(cheatfile|cf)$ ]]; then
            argument=$(list_in_form absolute_path "$argument")
        elif [[ ${previous,,} =~ ^-(hi|cfg|pcx|sta|inp|(save|combo)path)$ && $argument != /* ]]; then
            argument=$PWD/$argument
        fi
        arguments+=("$argument")
        previous=$argument
    done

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
