#!/usr/bin/env bash
# Installs what is missing, builds the program and plays our own cartridge. Arguments go to the program instead.
set -euo pipefail

# The physical path of the folder $1, whole, into the variable $2: a command's output loses the newlines at its end,
# so a mark follows them.
physical_path() {
    local -n physical=$2
    physical=$(CDPATH='' cd -- "$1" && pwd -P && echo .)
    physical=${physical%$'\n.'}
}

# The tree is the folder of the script itself, wherever a link to it lies; readlink's output too loses its newlines.
script=$(readlink -f -- "${BASH_SOURCE[0]}" && echo .)
script=${script%$'\n.'}
root=''
physical_path "${script%/*}/" root
vexo=$root/build/vexo
cartridge=$root/build/cartridge
saves=$root/saves

(
    cd "$root"
    scripts/setup play
    # CMake refuses a cache made in another place, as when the tree has been moved or copied since.
    configured=''
    [[ ! -f build/CMakeCache.txt ]] || configured=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' build/CMakeCache.txt)
    if [[ -n $configured && ! $configured -ef build ]]; then
        echo "build/ was configured in $configured, so it is configured and built again here."
        rm -rf -- build/CMakeCache.txt build/CMakeFiles build/build.ninja
    fi
    [[ -f build/build.ninja ]] || cmake --preset release -DVEXO_TESTS=OFF
    cmake --build --preset release --target vexo cartridge
) >&2

utf8_byte_order_mark=$'\xef\xbb\xbf'

# The entry of the folder $1 that is spelt like $2 but for case, as the program finds a file: the one of that very
# name, else the first in byte order; into the variable $3, which stays empty where there is none.
entry_in_any_case() {
    local folder=$1 name=$2 entry spelt LC_ALL=C
    local -n entry_found=$3
    entry_found=$folder/$name
    [[ ! -e $entry_found ]] || return 0
    entry_found=''
    for entry in "$folder"/*; do
        spelt=${entry##*/}
        if [[ ${spelt,,} == "${name,,}" && -e $entry ]]; then
            entry_found=$entry
            return
        fi
    done
}

# Whether the file $1 of game definitions has a section for the game $2, as the program looks for one: a word
# "[name]" anywhere in it, in any case, and at its start after the byte-order mark that some editors write.
defines_game() {
    local LC_ALL=C
    grep -aqiE "(^(${utf8_byte_order_mark})?|[[:space:]])\[$2\]([[:space:]]|\$)" -- "$1"
}

# Whether the arguments name a set of the cartridge, or a log that was recorded from one; the game into $game. A game
# that a neogeo.drv of the working folder defines is the player's.
names_the_cartridge() {
    local argument found definitions logs=''
    entry_in_any_case . neogeo.drv definitions
    [[ ! -d $saves ]] || entry_in_any_case "$saves" INP logs
    for argument; do
        [[ $argument =~ ^[[:alnum:]_]+$ ]] || continue
        entry_in_any_case "$cartridge/roms" "$argument" found
        [[ -d $found || -z $logs ]] || entry_in_any_case "$logs" "$argument.inp" found
        if [[ -d $found ]]; then
            game=$argument
        elif [[ -f $found && $found == *.[iI][nN][pP] ]]; then
            logged_game "$found" game
        else
            continue
        fi
        [[ -n $definitions && -n $game ]] && defines_game "$definitions" "$game" || return 0
    done
    return 1
}

# The game that the input log $1 was recorded from, as its header names it, into the variable $2: the short name that
# its first 32 bytes hold; else nothing.
logged_game() {
    local LC_ALL=C
    local -n logged=$2
    IFS= read -r -d '' -n 32 logged <"$1" || true
    [[ $logged =~ ^[[:alnum:]_]+$ ]] || logged=''
}

# The program reads the first 255 characters of a list of ROM or sample folders.
list_length_read=255

# The folder $2 as reached from the folder $1, both absolute and free of links, for ".." leaves where a link leads to;
# into the variable $3.
relative_path() {
    local from=${1%/}/ to=${2%/}/ up=''
    local -n relative=$3
    while [[ $to != "$from"* ]]; do
        from=${from%/*/}/
        up+=../
    done
    relative=$up${to#"$from"}
    relative=${relative%/}
    relative=${relative:-.}
}

# A relative path $2 as the program reaches it from $saves, where it runs, into the variable $3: from /, or in the
# shortest form, from / or from $saves. The program splits a list at each ";", so a form that has one in the folders
# that lead to the path is not given; where both have, the path cannot be given at all.
path_in_form() {
    local form=$1 relative=$from_saves/$2 LC_ALL=C forms=()
    local -n formed=$3
    [[ $from_saves != . ]] || relative=$2
    [[ $PWD == *';'* ]] || forms+=("$PWD/$2")
    [[ $from_saves == *';'* ]] || forms+=("$relative")
    ((${#forms[@]})) || return 1
    formed=${forms[0]}
    if [[ $form == shortest ]] && ((${#forms[@]} == 2 && ${#forms[1]} < ${#formed})); then
        formed=${forms[1]}
    fi
}

# The items of the list $2, separated by ";", each relative one in the form $1 that path_in_form gives; empty items
# stay. Into the variable $3.
list_in_form() {
    local form=$1 rest=$2 item separator=''
    local -n formed_list=$3
    formed_list=''
    while true; do
        item=${rest%%;*}
        [[ -z $item || $item == /* ]] || path_in_form "$form" "$item" item || return 1
        formed_list+=$separator$item
        separator=';'
        [[ $rest == *';'* ]] || break
        rest=${rest#*;}
    done
}

cannot_be_given() {
    echo "The folders after $1 cannot be given to the program, which runs in $saves: the path to them from there" \
        "and from / holds a \";\", which would split the list. Give them as absolute paths without one." >&2
    exit 1
}

# A list of ROM or sample folders, the value $2 of the switch $1, is given with absolute paths while it fits in what
# the program reads, else with the shortest forms; into the variable $3. One that does not fit even so ends the script,
# which names the switch: the program would pass over the folders beyond the cut.
folder_list() {
    local switch=$1 LC_ALL=C
    local -n folders=$3
    list_in_form absolute "$2" folders || cannot_be_given "$switch"
    ((${#folders} <= list_length_read)) || list_in_form shortest "$2" folders
    if ((${#folders} > list_length_read)); then
        echo "The folders after $switch are too long: from $saves, where the game runs, they take ${#folders}" \
            "characters, and the program reads $list_length_read. Give them shorter paths." >&2
        exit 1
    fi
}

# Whether $1 in $saves, the working folder, is a link that an earlier run made: to the cartridge's file of that name in
# this tree, or in a tree that is no longer there, as after the tree was moved. Its target goes into the variable $2.
made_by_a_run() {
    local name=$1 tree
    local -n link_target=$2
    [[ -L $name ]] || return 1
    link_target=$(readlink -- "$name" && echo .)
    link_target=${link_target%$'\n.'}
    [[ $link_target == */build/cartridge/"$name" ]] || return 1
    tree=${link_target%/build/cartridge/"$name"}
    [[ $tree -ef $root || ! -e ${tree:-/} ]]
}

# Links the cartridge's file $1 into $saves, the working folder, unless something that an earlier run did not make
# is there: a file or a link of the player's stays as it is, and the game is played with it.
link_from_saves() {
    local name=$1 target
    if made_by_a_run "$name" target; then
        [[ $target == "$cartridge/$name" ]] || ln -sfn -- "$cartridge/$name" "$name"
    elif [[ -e $name || -L $name ]]; then
        echo "saves/$name is not the link to the cartridge's $name that run.sh makes, so it stays as it is and the" \
            "game is played with it." >&2
    else
        ln -s -- "$cartridge/$name" "$name"
    fi
}

# The text $1 without the blanks around it, as the program trims a name or a value, into the variable $2.
trimmed() {
    local text=$1 LC_ALL=C
    local -n trimmed_text=$2
    trimmed_text=${text#"${text%%[![:space:]]*}"}
    trimmed_text=${trimmed_text%"${trimmed_text##*[![:space:]]}"}
}

# The sound device that the settings file $1 chooses for the game $2, as the program reads the file, into the variable
# $3. The first "soundcard" under a [config] heading counts, then the first under the game's own, each where it is a
# whole number, in C's notation; headings and names are read in any case, a key before the first heading or under one
# that is not "[name]" is not read, and a CR within a line is a blank. Nothing where the file does not choose, or
# chooses -1, which asks.
chosen_soundcard() {
    local path=$1 game=${2,,} line section='' name value mark=$utf8_byte_order_mark LC_ALL=C
    local heading='^\[([^][:space:]#=;[]+)\][[:space:]]*(#.*)?$' whole='^[-+]?(0[xX][[:xdigit:]]+|0[0-7]*|[1-9][0-9]*)$'
    local -A first=()
    local -n chosen=$3
    chosen=''
    [[ -f $path && -r $path ]] || return 0
    while IFS= read -r line || [[ -n $line ]]; do
        line=${line#"$mark"}
        mark=''  # only the file's start may hold one
        line=${line%$'\r'}
        trimmed "${line//$'\r'/ }" line
        if [[ $line == '['* ]]; then
            [[ $line =~ $heading ]] && section=${BASH_REMATCH[1],,} || section=' '
        elif [[ -n $section && ($section == config || $section == "$game") && $line == *=* && $line != [\#\;]* ]]; then
            trimmed "${line%%=*}" name
            [[ ${line#*=} =~ ^[=[:space:]]*(.*)$ ]]
            trimmed "${BASH_REMATCH[1]}" value
            if [[ ${name,,} == soundcard && -n $value && ! -v first[$section] ]]; then
                first[$section]=$value
            fi
        fi
    done <"$path"
    for section in config ${game:+"$game"}; do
        [[ ! ${first[$section]:-} =~ $whole ]] || chosen=${first[$section]}
    done
    [[ ! $chosen =~ ^-(0*1|0[xX]0*1)$ ]] || chosen=''
}

# Plays in a directory that outlives build/, with sound when there is a device. Paths stay relative to the caller.
play_cartridge() {
    local arguments=() previous='' name awaited='' argument status=0 from_saves saves_path working_path asked=''
    local settings=vexo.cfg
    mkdir -p "$saves"
    physical_path "$saves" saves_path
    physical_path . working_path
    relative_path "$saves_path" "$working_path" from_saves
    for argument; do
        case $awaited in
            folders) folder_list "$previous" "$argument" argument ;;
            files) list_in_form absolute "$argument" argument || cannot_be_given "$previous" ;;
            folder) [[ $argument == /* ]] || argument=$PWD/$argument ;;
        esac
        arguments+=("$argument")
        # A switch is "-name" or "/name", which the program reads alike; the value that a switch awaits is none.
        name=${argument,,}
        [[ -z $awaited && $name == [-/]* ]] && name=${name:1} || name=''
        previous=$argument
        case $name in
            rompath | samplepath) awaited=folders ;;
            cheatfile | cf) awaited=files ;;
            hi | cfg | pcx | sta | inp | savepath | combopath) awaited=folder ;;
            soundcard) asked=yes awaited='' ;;
            ignorecfg) [[ $argument != -* ]] || settings='' ;;  # read only in this form, before the others
            *) awaited='' ;;
        esac
    done

    cd "$saves"
    link_from_saves roms
    link_from_saves neogeo.drv
    find "$cartridge" -maxdepth 1 -name 'CHEAT.*' -exec cp -n {} . ';'

    [[ -n $asked || -z $settings ]] || chosen_soundcard "$settings" "$game" asked
    [[ -z $asked ]] || exec "$vexo" "${arguments[@]}"
    # What the program says is kept outside saves/, where any name may be the player's.
    console=$(mktemp "${TMPDIR:-/tmp}/vexo-console.XXXXXX")
    trap 'rm -f -- "$console"' EXIT
    "$vexo" -soundcard 1 "${arguments[@]}" | tee "$console" || status=$?
    grep -q "audio initialization failed" "$console" || exit "$status"
    rm -f -- "$console"
    echo "There is no sound device, so the game plays without sound."
    exec "$vexo" -soundcard 0 "${arguments[@]}"
}

game=''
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
game=demo
play_cartridge demo
