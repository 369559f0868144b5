#!/usr/bin/env bash
# The options each program's --help lists (made from the parser's own definitions) are the options its manual page
# names, in the synopsis (per subcommand for kelvoshard-sim) and in OPTIONS, and those of docs/server.md's usage and
# option table; every line form of docs/server.md's log table is printed by the server's code. Neither side can gain
# or lose an option, or the log a line, without this failing.
# Usage: option_docs.sh KELVOSHARD KELVOSHARD_SIM KELVOSHARD_SERVER SOURCE_DIR
set -u
GAME="$(readlink -f "${1:?usage: $0 KELVOSHARD KELVOSHARD_SIM KELVOSHARD_SERVER SOURCE_DIR}")"
SIM="$(readlink -f "${2:?}")"
SERVER="$(readlink -f "${3:?}")"
SOURCE="$(readlink -f "${4:?}")"
PAGES="$SOURCE/packaging"
GUIDE="$SOURCE/docs/server.md"
failures=0

pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# same DESCRIPTION LEFT RIGHT: the two lists of options are the same.
same() {
    if [ "$2" = "$3" ]; then
        pass "$1"
    else
        fail "$1:"
        diff <(echo "$2") <(echo "$3") | sed -n 's/^[<>]/  &/p'
    fi
}

# help_options COMMAND...: the options its --help describes, one per line, sorted; --help succeeds.
help_options() {
    local text
    text="$("$@" --help)" || { fail "$* --help exits with status $?"; return; }
    sed -n 's/^  \(--[a-z-]*\).*/\1/p' <<<"$text" | sort -u
}
# roff_options: the options in roff text on standard input ("\-\-port"), one per line, sorted, --help left out.
roff_options() {
    grep -o '\\-\\-[a-z][a-z-]*' | sed 's/\\-/-/g' | grep -vx -- --help | sort -u
}
# man_synopsis PAGE COMMAND: the synopsis lines of COMMAND (".B COMMAND" up to ".br" or the next section).
man_synopsis() {
    awk -v start=".B $2" '$0 == start { inside = 1; next } inside && (/^\.br/ || /^\.SH/) { inside = 0 } inside' "$1"
}
# man_entries PAGE: the entries of the OPTIONS section (the line after each .TP).
man_entries() {
    awk '/^\.SH OPTIONS/ { inside = 1; next } /^\.SH/ { inside = 0 } inside && previous == ".TP" { print } { previous = $0 }' "$1"
}

# The window.
game="$(help_options "$GAME")"
same "kelvoshard: the manual's synopsis names the options of --help" "$game" \
    "$(man_synopsis "$PAGES/kelvoshard.6" kelvoshard | roff_options)"
same "kelvoshard: the manual's OPTIONS describe the options of --help" "$game" \
    "$(man_entries "$PAGES/kelvoshard.6" | roff_options)"

# The runner: each subcommand's synopsis, then every option of any subcommand in OPTIONS.
all=""
for command in play replay check matrix host join connect watch ratings history fetch; do
    options="$(help_options "$SIM" "$command")"
    all="$(printf '%s\n%s\n' "$all" "$options" | sed '/^$/d' | sort -u)"
    same "kelvoshard-sim $command: the manual's synopsis names the options of its --help" "$options" \
        "$(man_synopsis "$PAGES/kelvoshard-sim.6" "kelvoshard-sim $command" | roff_options)"
done
same "kelvoshard-sim: the manual's OPTIONS describe every subcommand's options" "$all" \
    "$(man_entries "$PAGES/kelvoshard-sim.6" | roff_options)"
# The runner's whole help names every subcommand with its usage.
for command in play replay check matrix host join connect watch ratings history fetch; do
    if "$SIM" --help | grep -Eq "^ *(usage: )?kelvoshard-sim $command( |$)"; then
        pass "kelvoshard-sim --help gives the usage of $command"
    else
        fail "kelvoshard-sim --help has no usage of $command"
    fi
done

# The server: its manual page, and the usage and option table of docs/server.md.
server="$(help_options "$SERVER")"
same "kelvoshard-server: the manual's synopsis names the options of --help" "$server" \
    "$(man_synopsis "$PAGES/kelvoshard-server.6" kelvoshard-server | roff_options)"
same "kelvoshard-server: the manual's OPTIONS describe the options of --help" "$server" \
    "$(man_entries "$PAGES/kelvoshard-server.6" | roff_options)"
same "kelvoshard-server: docs/server.md's usage names the options of --help" "$server" \
    "$(awk '/^    kelvoshard-server / { inside = 1 } inside && /^$/ { exit } inside' "$GUIDE" |
        grep -o -- '--[a-z][a-z-]*' | sort -u)"
same "kelvoshard-server: docs/server.md's option table has a row per option of --help" "$server" \
    "$(sed -n 's/^| `\(--[a-z-]*\).*/\1/p' "$GUIDE" | sort -u)"

# The log table: each form's words between its placeholders (capitals, "...", and the team names, which the code
# fills in) stand in one of the string literals of the code that prints the server's lines.
literals="$(cat "$SOURCE"/server/main.cpp "$SOURCE"/server/MatchServer.cpp "$SOURCE"/server/ServerMatch.cpp \
    "$SOURCE"/server/ServerFigures.cpp "$SOURCE"/server/ResultKeeper.cpp | grep -oE '"([^"\\]|\\.)*"' | sed 's/\\"/"/g')"
forms="$(awk '/^\| line \| when \|/ { inside = 1; next } inside && !/^\|/ { exit } inside && !/^\|---/' "$GUIDE" |
    cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`')"
[ "$(wc -l <<<"$forms")" -ge 15 ] || fail "the log table has only $(wc -l <<<"$forms") line forms"
while IFS= read -r form; do
    missing=""
    while IFS= read -r piece; do
        piece="$(sed -E 's/^[^[:alnum:]]+//; s/[^[:alnum:]]+$//' <<<"$piece")"
        [ -n "$piece" ] || continue
        grep -qF -- "$piece" <<<"$literals" || missing="$missing \"$piece\""
    done < <(sed -E 's/\.\.\.|\b[A-Z]+\b|\b(red|blue)\b/\n/g' <<<"$form")
    if [ -z "$missing" ]; then pass "the server prints \"$form\""; else fail "no \"$form\" in the server's code:$missing"; fi
done <<<"$forms"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
