#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from a build tree, dpkg-deb unpacks it into a temporary root
# (nothing is installed on the machine), the menu entry's command starts the unpacked game, which reads the unpacked
# data; its window titled KELVOSHARD shows, X deals the cards of a match and Escape ends it with status 0. The
# unpacked match server listens on the unpacked data and stops on SIGTERM; its systemd unit is checked by
# systemd-analyze verify when installed. When lintian is installed, it must find no error in the package; its
# warnings are listed.
# Usage: package.sh BUILD_DIRECTORY (a configured and built tree)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build="$(readlink -f "${1:?usage: package.sh BUILD_DIRECTORY}")"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
done
[ -f "$build/CPackConfig.cmake" ] || { echo "FAIL: $build has no CPackConfig.cmake"; exit 1; }

# The game runs from the unpacked launcher; the build's own binary is only the file e2e_setup checks for.
e2e_setup "$build/kelvoshard"

# --- The package, built into a directory of its own.
packages="$E2E_WORK/package"
if ! (cd "$build" && cpack -G DEB -B "$packages" >"$E2E_WORK/cpack.log" 2>&1); then
    cat "$E2E_WORK/cpack.log"
    e2e_fail "cpack did not build the package"
    e2e_finish
fi
debs=("$packages"/kelvoshard_*_amd64.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -s "${debs[0]}" ]; then
    ls -la "$packages"
    e2e_fail "expected one kelvoshard_<version>_amd64.deb"
    e2e_finish
fi
deb="${debs[0]}"
e2e_pass "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KB)"

# --- What the package says about itself.
control="$(dpkg-deb -f "$deb")"
field() {
    echo "$control" | sed -n "s/^$1: //p"
}
[ "$(field Package)" = "kelvoshard" ] && e2e_pass "package name" || e2e_fail "package name '$(field Package)'"
[ "$(basename "$deb")" = "kelvoshard_$(field Version)_amd64.deb" ] && e2e_pass "file named after version $(field Version)" ||
    e2e_fail "file name $(basename "$deb") for version $(field Version)"
[ "$(field Section)" = "games" ] && e2e_pass "section games" || e2e_fail "section '$(field Section)'"
# The libraries come from shlibdeps: the windowing, loader, picture, model, font and sound libraries at least.
for library in libglfw3 libglew libdevil libassimp libfreetype libopenal1 libsndfile1 libenet7 libstdc++6; do
    if field Depends | grep -q "$library"; then
        e2e_pass "depends on $library"
    else
        e2e_fail "Depends lacks $library: $(field Depends)"
    fi
done

# --- Unpacked into a temporary root, as dpkg would lay it out below /.
root="$E2E_WORK/root"
dpkg-deb -x "$deb" "$root" || { e2e_fail "dpkg-deb -x failed"; e2e_finish; }
data="$root/usr/share/games/kelvoshard"
for file in usr/games/kelvoshard usr/lib/games/kelvoshard/kelvoshard usr/games/kelvoshard-sim \
    usr/lib/games/kelvoshard/kelvoshard-sim usr/games/kelvoshard-server usr/lib/games/kelvoshard/kelvoshard-server; do
    [ -x "$root/$file" ] && e2e_pass "/$file is executable" || e2e_fail "/$file is missing or not executable"
done
for file in usr/share/games/kelvoshard/base/unitconfig.txt usr/share/games/kelvoshard/base/assetconfig.txt \
    usr/share/games/kelvoshard/base/Interface/firsttry.txt usr/share/games/kelvoshard/base/fonts/arial.ttf \
    usr/share/games/kelvoshard/Shader/text.vs usr/share/applications/kelvoshard.desktop \
    usr/share/icons/hicolor/48x48/apps/kelvoshard.png usr/share/icons/hicolor/256x256/apps/kelvoshard.png \
    usr/share/doc/kelvoshard/copyright usr/share/doc/kelvoshard/changelog.gz usr/share/doc/kelvoshard/data-files.md \
    usr/share/man/man6/kelvoshard.6.gz usr/share/man/man6/kelvoshard-sim.6.gz usr/share/man/man6/kelvoshard-server.6.gz \
    usr/lib/systemd/system/kelvoshard-server.service; do
    [ -s "$root/$file" ] && e2e_pass "/$file" || e2e_fail "/$file is missing"
done
if grep -q '^License: bitstream-vera' "$root/usr/share/doc/kelvoshard/copyright"; then
    e2e_pass "the copyright file carries the font's licence"
else
    e2e_fail "the copyright file lacks the font's licence"
fi
# Every data file of the tree is installed, byte for byte.
if diff -r -x 'LICENSE-*' "$E2E_SOURCE_DIR/data" "$data" >"$E2E_WORK/data.diff" 2>&1; then
    e2e_pass "the installed data is the tree's data/"
else
    e2e_fail "the installed data differs from data/: $(head -n 5 "$E2E_WORK/data.diff")"
fi

# --- The runner, started from a folder without data: it reads the unpacked data unless told other data, and
# relative paths stay those of the folder it is started in.
runner="$root/usr/games/kelvoshard-sim"
elsewhere="$E2E_WORK/runner"
mkdir -p "$elsewhere"
check="$(cd "$elsewhere" && "$runner" check 2>&1)"
status=$?
if [ "$status" -eq 0 ] && [ "$check" = "check: no problems in $data ($(echo "$check" | sed -n 's/.*(\(.*\))$/\1/p'))" ]; then
    e2e_pass "the runner checks the unpacked data: $check"
else
    e2e_fail "the runner's check gave status $status: $check"
fi
played="$(cd "$elsewhere" && "$runner" play --red random --blue greedy --matches 2 --jobs 1 --csv matches.csv 2>&1)"
status=$?
if [ "$status" -eq 0 ] && [ "$(wc -l <"$elsewhere/matches.csv")" -eq 3 ]; then
    e2e_pass "the runner plays two matches on the unpacked data and writes its CSV where it was started"
else
    e2e_fail "the runner's play gave status $status: $(echo "$played" | head -n 5)"
fi
# Other data named on the command line wins: a copy with one unit file broken is checked, not the unpacked data.
cp -r "$data" "$elsewhere/copy"
sed -i '3s/.*/abc/' "$elsewhere/copy/base/unitconfig.txt"
(cd "$elsewhere" && "$runner" check copy >"$elsewhere/check.txt" 2>&1)
status=$?
if [ "$status" -eq 1 ] && grep -q '^unitconfig.txt line 3: expected an integer (hit points), got "abc"$' "$elsewhere/check.txt" && grep -q "in copy " "$elsewhere/check.txt"; then
    e2e_pass "check DIR reads that folder"
else
    e2e_fail "check copy gave status $status: $(head -n 3 "$elsewhere/check.txt")"
fi
(cd "$elsewhere" && "$runner" play --red idle --blue greedy --matches 1 --data copy >"$elsewhere/play.txt" 2>&1)
status=$?
if [ "$status" -ne 0 ] && grep -q "copy" "$elsewhere/play.txt"; then
    e2e_pass "play --data DIR reads that folder"
else
    e2e_fail "play --data copy gave status $status: $(head -n 3 "$elsewhere/play.txt")"
fi

# --- The match server, started from a folder without data as the unit starts it: on the unpacked data unless told
# other data, it prints "listening on port P" first and ends with status 0 on SIGTERM.
server="$root/usr/games/kelvoshard-server"
# start_server NAME ARGUMENT...: starts the unpacked launcher in $elsewhere, its output in $E2E_WORK/NAME.txt; sets
# SERVER_PID (the launcher execs the server, so this is the server's own process).
start_server() {
    local name="$1"
    shift
    (cd "$elsewhere" && exec "$server" "$@" >"$E2E_WORK/$name.txt" 2>&1) &
    SERVER_PID=$!
}
# await_server NAME: waits up to 60 s for the server's first line or its end; true if it is listening.
await_server() {
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$SERVER_PID" 2>/dev/null; do
        grep -q '^listening on port ' "$E2E_WORK/$1.txt" && return 0
        sleep 0.2
    done
    grep -q '^listening on port ' "$E2E_WORK/$1.txt"
}
# stop_server: SIGTERM, then waits up to 30 s for the end; sets SERVER_STATUS (empty if it did not end, and then
# the server is killed).
stop_server() {
    local deadline=$((SECONDS + 30))
    SERVER_STATUS=""
    kill -TERM "$SERVER_PID" 2>/dev/null
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$SERVER_PID" 2>/dev/null; do
        sleep 0.2
    done
    if kill -0 "$SERVER_PID" 2>/dev/null; then
        kill -KILL "$SERVER_PID" 2>/dev/null
        wait "$SERVER_PID" 2>/dev/null
        return
    fi
    wait "$SERVER_PID"
    SERVER_STATUS=$?
}
start_server server --port 0
if await_server server; then
    first="$(head -n 1 "$E2E_WORK/server.txt")"
    if [[ "$first" =~ ^listening\ on\ port\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ]; then
        e2e_pass "the unpacked server's first line: $first"
    else
        e2e_fail "the unpacked server's first line is '$first'"
    fi
    [ "$(readlink -f "/proc/$SERVER_PID/exe")" = "$root/usr/lib/games/kelvoshard/kelvoshard-server" ] &&
        e2e_pass "the unpacked server runs" || e2e_fail "the running server is $(readlink -f "/proc/$SERVER_PID/exe")"
    if tr '\0' '\n' <"/proc/$SERVER_PID/cmdline" | grep -qxF -- "$data"; then
        e2e_pass "it reads the unpacked data"
    else
        e2e_fail "it was started with $(tr '\0' ' ' <"/proc/$SERVER_PID/cmdline")"
    fi
    stop_server
    if [ "$SERVER_STATUS" = 0 ] && [ "$(tail -n 1 "$E2E_WORK/server.txt")" = "stopped with 0 matches running" ]; then
        e2e_pass "SIGTERM stops it with status 0"
    else
        e2e_fail "after SIGTERM: status '$SERVER_STATUS', last line '$(tail -n 1 "$E2E_WORK/server.txt")'"
    fi
else
    stop_server
    e2e_fail "the unpacked server did not listen: $(head -n 5 "$E2E_WORK/server.txt")"
fi
# Other data named on the command line wins: the copy with its broken unitconfig.txt is read, its problem printed.
start_server server-copy --port 0 --data copy
await_server server-copy
stop_server
if grep -q '^unitconfig.txt line 3: expected an integer (hit points), got "abc"$' "$E2E_WORK/server-copy.txt"; then
    e2e_pass "--data DIR reads that folder"
else
    e2e_fail "the server with --data copy printed: $(head -n 3 "$E2E_WORK/server-copy.txt")"
fi

# --- The unit: it starts the installed launcher as a user of its own, without privileges, restarted on failure.
unit="$root/usr/lib/systemd/system/kelvoshard-server.service"
while read -r setting; do
    grep -qxF -- "$setting" "$unit" && e2e_pass "the unit sets $setting" || e2e_fail "the unit lacks the line $setting"
done <<'SETTINGS'
ExecStart=/usr/games/kelvoshard-server $KELVOSHARD_SERVER_OPTIONS
DynamicUser=yes
StateDirectory=kelvoshard-server
Restart=on-failure
StandardOutput=journal
NoNewPrivileges=yes
CapabilityBoundingSet=
ProtectSystem=strict
ProtectHome=yes
PrivateTmp=yes
PrivateDevices=yes
RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX
WantedBy=multi-user.target
SETTINGS
# systemd-analyze verify reads the unit in a root holding this machine's units and the unpacked /usr/games, so that
# it finds the targets the unit depends on and the program it starts. An unknown key or a value it cannot read is
# only a line of its output, with status 0: any line about the unit fails.
if command -v systemd-analyze >/dev/null 2>&1 && [ -d /usr/lib/systemd/system ]; then
    units="$E2E_WORK/units"
    mkdir -p "$units/usr/lib/systemd/system"
    cp -r /usr/lib/systemd/system/. "$units/usr/lib/systemd/system/"
    cp "$unit" "$units/usr/lib/systemd/system/"
    cp -r "$root/usr/games" "$units/usr/games"
    systemd-analyze verify --man=no --root="$units" kelvoshard-server.service >"$E2E_WORK/verify.txt" 2>&1
    status=$?
    if [ "$status" -eq 0 ] && ! grep -q 'kelvoshard-server' "$E2E_WORK/verify.txt"; then
        e2e_pass "systemd-analyze verify accepts the unit"
    else
        e2e_fail "systemd-analyze verify gave status $status: $(head -n 5 "$E2E_WORK/verify.txt")"
    fi
else
    e2e_log "systemd-analyze is not installed: the unit is not verified"
fi

# --- The menu entry's command, found in the unpacked root.
entry="$root/usr/share/applications/kelvoshard.desktop"
command="$(sed -n 's/^Exec=//p' "$entry")"
icon="$(sed -n 's/^Icon=//p' "$entry")"
[ "$command" = "/usr/games/kelvoshard" ] && e2e_pass "the menu entry runs /usr/games/kelvoshard" ||
    e2e_fail "the menu entry runs '$command'"
[ -s "$root/usr/share/icons/hicolor/64x64/apps/$icon.png" ] && e2e_pass "the menu entry's icon is installed" ||
    e2e_fail "no icon '$icon' in hicolor/64x64"
launcher="$root$command"
[ -x "$launcher" ] || { e2e_fail "the menu entry's command $launcher is not in the package"; e2e_finish; }

# Started from a folder without data: the launcher itself must find the unpacked data.
E2E_DATA="$E2E_WORK/elsewhere"
mkdir -p "$E2E_DATA"
E2E_GAME="$launcher"
W=640
H=480
e2e_start_game $W $H
e2e_wait_window 60 || e2e_finish
if [ "$(readlink -f "/proc/$E2E_PID/exe")" = "$root/usr/lib/games/kelvoshard/kelvoshard" ]; then
    e2e_pass "the unpacked game runs"
else
    e2e_fail "the running program is $(readlink -f "/proc/$E2E_PID/exe")"
fi
if [ "$(readlink -f "/proc/$E2E_PID/cwd")" = "$data" ]; then
    e2e_pass "it runs in the unpacked data folder"
else
    e2e_fail "it runs in $(readlink -f "/proc/$E2E_PID/cwd"), not $data"
fi
geometry="$(timeout 5 xdotool getwindowgeometry "$E2E_WINDOW" | sed -n 's/.*Geometry: *//p')"
[ "$geometry" = "${W}x${H}" ] && e2e_pass "the launcher passed on the window size" || e2e_fail "window geometry '$geometry'"
e2e_wait_scene 90 || e2e_finish
e2e_shot before || e2e_finish

# X: the cards of both hands appear in red's column (left edge, below the title band). The game ignores X during
# the first second of its clock, so X is tapped again whenever a while passes without the cards.
RED_COLUMN="0 90 158 310"
CARD='b > r+0.04 && b > g+0.04 && r < 0.3'
e2e_check "no cards before X" "$(e2e_fraction before $RED_COLUMN "$CARD") < 0.1"
dealt=""
deadline=$((SECONDS + 90))
while [ -z "$dealt" ] && [ "$SECONDS" -lt "$deadline" ] && e2e_game_running; do
    e2e_tap x
    tapped=$SECONDS
    while [ "$((SECONDS - tapped))" -lt 15 ] && [ "$SECONDS" -lt "$deadline" ]; do
        e2e_take_shot after || break
        if awk -v f="$(e2e_fraction after $RED_COLUMN "$CARD")" 'BEGIN { exit !(f > 0.4) }'; then
            dealt=1
            break
        fi
        sleep 0.5
    done
done
if [ -n "$dealt" ]; then
    e2e_pass "X dealt the cards"
    e2e_check "the card column changed" "$(e2e_changed before after $RED_COLUMN) > 0.5"
else
    e2e_fail "no cards within 90 s of taps on X"
fi

e2e_stop_game
e2e_expect_status 0
e2e_no_output_matching "$E2E_OUT" "Couldn't load|faild to load|Cannot start" "the game found all its data"

# --- lintian, when installed: no errors; warnings are listed.
if command -v lintian >/dev/null 2>&1; then
    timeout 300 lintian "$deb" >"$E2E_WORK/lintian.txt" 2>&1
    grep '^W:' "$E2E_WORK/lintian.txt" | sed 's/^/lintian warning: /'
    if grep -q '^E:' "$E2E_WORK/lintian.txt"; then
        e2e_fail "lintian reports errors: $(grep '^E:' "$E2E_WORK/lintian.txt" | head -n 10)"
    else
        e2e_pass "lintian reports no error ($(grep -c '^W:' "$E2E_WORK/lintian.txt") warnings)"
    fi
else
    e2e_log "lintian is not installed: the package is not linted"
fi
e2e_finish
