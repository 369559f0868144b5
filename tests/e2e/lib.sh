#!/usr/bin/env bash
# Helpers for driving the real game binary in a real X window. Source this file, then call e2e_setup.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup "$1"                 # the game binary; starts a private Xvfb when DISPLAY does not answer
#   e2e_start_game 640 480         # from data/ (or from $E2E_DATA when set before the call)
#   e2e_wait_window 60 && e2e_wait_scene 60
#   e2e_wait_clock 1.1; e2e_tap x  # X jumps only once the game's clock has passed one second
#   e2e_settle_jump; e2e_shot after_x   # the frame after the one that carried out X is on screen
#   e2e_mean after_x 0 0 640 40    # mean r g b (0..1) of a region; rows count from the top
#   e2e_stop_game 20; e2e_expect_status 0
#   e2e_finish
#
# The game carries out one key command per frame (a later tap in the same frame replaces an earlier one), and a
# frame may take a second or more under a sanitizer on a loaded machine. So no step waits for a length of time:
# each waits for what the step before it caused, a line on standard output, a changed screenshot region, or a
# frame fence (e2e_fence: tap P, which commands nothing, and wait for one more "Position:" line).
#
# Every wait is bounded. Screenshots are in $E2E_WORK/<name>.png; the work directory is kept when a check
# failed (its path is printed) and removed otherwise, unless E2E_KEEP is set.
set -u

E2E_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
E2E_SOURCE_DIR="$(cd "$E2E_LIB_DIR/../.." && pwd)"

E2E_GAME=""
E2E_DATA="${E2E_DATA:-$E2E_SOURCE_DIR/data}"
E2E_WORK=""
E2E_OWN_XVFB=""
E2E_PID=""
E2E_WINDOW=""
E2E_WIDTH=0
E2E_HEIGHT=0
E2E_OUT=""
E2E_ERR=""
E2E_STATUS=""
E2E_FAILURES=0
E2E_RUN=0
E2E_ARGS=()
# When the game's window was first seen (microseconds since the epoch); the game's clock started before.
E2E_WINDOW_SEEN=""
# Seconds a frame fence waits for its answer: loading, or one frame of a sanitized game on a loaded machine.
E2E_FENCE_SECONDS="${E2E_FENCE_SECONDS:-120}"
# Failure messages start with this, when set (the case of a table of cases).
E2E_CASE=""
E2E_POSITIONS=0
E2E_NAP_FD=""
# The exit status that CTest reads as "skipped" (SKIP_RETURN_CODE).
E2E_SKIP=77

e2e_log() {
    echo "[$(date +%H:%M:%S)] $*"
}

e2e_pass() {
    echo "ok: $*"
}

e2e_fail() {
    echo "FAIL: ${E2E_CASE:+$E2E_CASE: }$*"
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

# e2e_check DESCRIPTION AWK_CONDITION: passes when the awk expression is true, e.g. e2e_check "sky" "$f > 0.5".
e2e_check() {
    local description=$1
    local condition=$2
    if awk "BEGIN { exit !($condition) }" 2>/dev/null; then
        e2e_pass "$description ($condition)"
        return 0
    fi
    e2e_fail "$description ($condition)"
    return 1
}

# e2e_skip REASON: ends the test as skipped (CTest needs SKIP_RETURN_CODE 77).
e2e_skip() {
    echo "SKIPPED: $*"
    exit "$E2E_SKIP"
}

e2e_cleanup() {
    e2e_kill_game
    if [ -n "$E2E_OWN_XVFB" ]; then
        kill "$E2E_OWN_XVFB" 2>/dev/null
        wait "$E2E_OWN_XVFB" 2>/dev/null
        E2E_OWN_XVFB=""
    fi
    if [ -n "$E2E_WORK" ] && [ -d "$E2E_WORK" ]; then
        if [ "$E2E_FAILURES" -ne 0 ] || [ -n "${E2E_KEEP:-}" ]; then
            echo "screenshots and game output kept in $E2E_WORK"
        else
            rm -rf "$E2E_WORK"
        fi
    fi
}

e2e_display_answers() {
    [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}

# Uses DISPLAY when it answers; otherwise starts a private Xvfb large enough for a 1280 by 720 window.
e2e_ensure_display() {
    if e2e_display_answers; then
        return 0
    fi
    command -v Xvfb >/dev/null 2>&1 || e2e_skip "no display and no Xvfb"
    [ -n "${DISPLAY:-}" ] && e2e_log "display $DISPLAY does not answer; starting a private Xvfb"
    # Xvfb chooses a free display number itself and writes it to the given descriptor.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$E2E_WORK/display" 2>"$E2E_WORK/xvfb.log" &
    E2E_OWN_XVFB=$!
    local tries=0
    while [ ! -s "$E2E_WORK/display" ] && [ "$tries" -lt 150 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ ! -s "$E2E_WORK/display" ]; then
        cat "$E2E_WORK/xvfb.log"
        e2e_skip "Xvfb did not start within 15 s"
    fi
    export DISPLAY=":$(head -n 1 "$E2E_WORK/display")"
    unset XAUTHORITY
    tries=0
    until e2e_display_answers; do
        tries=$((tries + 1))
        [ "$tries" -ge 50 ] && e2e_skip "Xvfb on $DISPLAY does not answer"
        sleep 0.1
    done
}

# e2e_setup GAME_BINARY: checks the tools, makes the work directory and the display.
e2e_setup() {
    E2E_GAME="$(readlink -f "${1:?usage: $0 PATH_TO_KELVOSHARD}")"
    [ -x "$E2E_GAME" ] || { echo "FAIL: no game binary at $E2E_GAME"; exit 1; }
    local tool
    for tool in xdotool import convert compare xdpyinfo; do
        command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
    done
    E2E_WORK="$(mktemp -d /tmp/kelvo-e2e-XXXXXX)"
    trap e2e_cleanup EXIT
    e2e_ensure_display
    e2e_log "display $DISPLAY, data $E2E_DATA, work $E2E_WORK"
}

# e2e_start_game [WIDTH HEIGHT [MORE ARGUMENTS]]: starts the game in the background from $E2E_DATA.
# Its standard output and error go to $E2E_OUT and $E2E_ERR (one pair of files per run).
e2e_start_game() {
    e2e_kill_game
    E2E_RUN=$((E2E_RUN + 1))
    E2E_OUT="$E2E_WORK/run$E2E_RUN.out"
    E2E_ERR="$E2E_WORK/run$E2E_RUN.err"
    E2E_WIDTH=${1:-1280}
    E2E_HEIGHT=${2:-720}
    E2E_WINDOW=""
    E2E_STATUS=""
    E2E_ARGS=("$@")
    # exec keeps the process id of the subshell, which is then the game's own.
    (cd "$E2E_DATA" && exec "$E2E_GAME" "$@") >"$E2E_OUT" 2>"$E2E_ERR" &
    E2E_PID=$!
    e2e_log "game started (pid $E2E_PID) with: $*"
}

e2e_game_running() {
    [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null
}

# e2e_wait_exit SECONDS: waits for the game to end; sets E2E_STATUS (empty while it still runs).
e2e_wait_exit() {
    local deadline=$((SECONDS + $1))
    E2E_STATUS=""
    [ -n "$E2E_PID" ] || return 1
    while :; do
        if ! kill -0 "$E2E_PID" 2>/dev/null; then
            wait "$E2E_PID"
            E2E_STATUS=$?
            E2E_PID=""
            return 0
        fi
        [ "$SECONDS" -ge "$deadline" ] && return 1
        e2e_nap 0.1
    done
}

# Ends a game that is still running, without judging it.
e2e_kill_game() {
    if e2e_game_running; then
        kill "$E2E_PID" 2>/dev/null
        e2e_wait_exit 5 || { kill -9 "$E2E_PID" 2>/dev/null; e2e_wait_exit 5; }
    fi
    E2E_PID=""
}

# e2e_wait_window SECONDS: waits for the game's window titled KELVOSHARD; sets E2E_WINDOW and E2E_WINDOW_SEEN.
# Now and then, on a busy machine, the X server refuses a window that it gives at the next attempt; a game
# that gave up that way is started again (twice at most, and it says so), so that only a lasting refusal fails.
e2e_wait_window() {
    local deadline=$((SECONDS + $1))
    local restarts=0
    E2E_WINDOW=""
    E2E_WINDOW_SEEN=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        E2E_WINDOW="$(timeout 5 xdotool search --onlyvisible --pid "$E2E_PID" --name '^KELVOSHARD$' 2>/dev/null | head -n 1)"
        if [ -n "$E2E_WINDOW" ]; then
            E2E_WINDOW_SEEN="$(e2e_now_us)"
            e2e_log "window $E2E_WINDOW"
            return 0
        fi
        if ! e2e_game_running; then
            if [ "$restarts" -lt 2 ] && grep -q 'Failed to open GLFW window' "$E2E_ERR" 2>/dev/null; then
                e2e_log "the window was refused (load $(cut -d' ' -f1-3 /proc/loadavg)); starting the game again"
                restarts=$((restarts + 1))
                e2e_start_game "${E2E_ARGS[@]}"
            else
                break
            fi
        fi
        sleep 0.1
    done
    e2e_fail "no window titled KELVOSHARD within $1 s"
    e2e_dump_output
    return 1
}

e2e_dump_output() {
    if [ -n "$E2E_OUT" ] && [ -s "$E2E_OUT" ]; then
        echo "--- game standard output (last lines)"
        tail -n 30 "$E2E_OUT"
        echo
    fi
    if [ -n "$E2E_ERR" ] && [ -s "$E2E_ERR" ]; then
        echo "--- game standard error (last lines)"
        tail -n 30 "$E2E_ERR"
    fi
}

# e2e_take_shot NAME: screenshot of the game window into $E2E_WORK/NAME.png; status 1 when none was taken.
e2e_take_shot() {
    local file="$E2E_WORK/$1.png"
    rm -f "$file"
    [ -n "$E2E_WINDOW" ] || return 1
    timeout 20 import -window "$E2E_WINDOW" "$file" 2>/dev/null
    [ -s "$file" ]
}

# e2e_shot NAME: the same, counted as a failure when nothing was taken.
e2e_shot() {
    e2e_take_shot "$1" && return 0
    e2e_fail "no screenshot $1"
    return 1
}

e2e_file() {
    echo "$E2E_WORK/$1.png"
}

# e2e_mean SHOT X Y W H: mean "r g b" (0..1) of the region whose top-left pixel is (X, Y), rows from the top.
e2e_mean() {
    convert "$(e2e_file "$1")" -crop "${4}x${5}+${2}+${3}" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info: 2>/dev/null
}

# e2e_fraction SHOT X Y W H CONDITION [BUDGET]: the fraction (0..1) of the region's pixels for which the
# ImageMagick fx condition holds, e.g. 'r>0.9 && g>0.9 && b>0.9'. Channels run 0..1.
# Regions larger than BUDGET pixels (default 10000) are judged on an evenly spaced sample of that many
# pixels, since fx is slow (about 4 seconds for 150000 pixels).
e2e_fraction() {
    local budget=${7:-10000}
    local sample
    sample="$(awk -v n="$(($4 * $5))" -v b="$budget" 'BEGIN { p = n > b ? 100 * sqrt(b / n) : 100; printf "%.3f", p }')"
    convert "$(e2e_file "$1")" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -sample "${sample}%" \
        -fx "($6) ? 1 : 0" -format '%[fx:mean]' info: 2>/dev/null
}

# e2e_near SHOT X Y W H COLOUR [FUZZ_PERCENT]: the fraction of the region's pixels within FUZZ (default 2%)
# of the colour, e.g. 'rgb(102,0,178)'. Exact over every pixel, and fast.
e2e_near() {
    local fuzz=${7:-2}
    convert "$(e2e_file "$1")" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -fuzz "${fuzz}%" \
        -fill white -opaque "$6" -fill black +opaque white -format '%[fx:mean]' info: 2>/dev/null
}

# e2e_bands SHOT X Y W H BANDS CONDITION: splits the region into BANDS columns of equal width and prints,
# for each, the fraction (0..1) of its pixels for which the fx condition holds (judged on every second pixel).
e2e_bands() {
    convert "$(e2e_file "$1")" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -sample 50% \
        -fx "($7) ? 1 : 0" -scale "${6}x1!" -depth 16 txt:- 2>/dev/null |
        awk 'NR > 1 { v = $2; gsub(/[()]/, "", v); split(v, c, ","); printf "%s%.5f", (NR > 2 ? " " : ""), c[1] / 65535 }
             END { print "" }'
}

# e2e_changed SHOT_A SHOT_B X Y W H [FUZZ_PERCENT]: the fraction of the region's pixels that differ by
# more than FUZZ (default 12%) between two screenshots.
e2e_changed() {
    local fuzz=${7:-12}
    local a="$E2E_WORK/.crop_a.png"
    local b="$E2E_WORK/.crop_b.png"
    convert "$(e2e_file "$1")" -crop "${5}x${6}+${3}+${4}" +repage -alpha off "$a" 2>/dev/null
    convert "$(e2e_file "$2")" -crop "${5}x${6}+${3}+${4}" +repage -alpha off "$b" 2>/dev/null
    local count
    # compare writes the metric to standard error and exits 1 when the pictures differ.
    count="$(compare -metric AE -fuzz "${fuzz}%" "$a" "$b" null: 2>&1 >/dev/null | awk '{ print $1 }')"
    awk -v n="$count" -v area="$(($5 * $6))" 'BEGIN { printf "%.5f\n", (n + 0) / area }'
}

# e2e_wait_changed BEFORE NAME X Y W H MORE_THAN SECONDS [FUZZ_PERCENT]: takes screenshot NAME until more than
# the fraction MORE_THAN of the region differs from screenshot BEFORE (see e2e_changed), for up to SECONDS.
# Status 1 when it never did; the caller's e2e_check then judges the last screenshot.
e2e_wait_changed() {
    local deadline=$((SECONDS + $8))
    local changed
    while :; do
        if e2e_take_shot "$2"; then
            changed="$(e2e_changed "$1" "$2" "$3" "$4" "$5" "$6" "${9:-12}")"
            awk -v c="${changed:-0}" -v m="$7" 'BEGIN { exit !(c > m) }' && return 0
        fi
        e2e_game_running || return 1
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.3
    done
}

# e2e_print X Y W H CONDITION: a fingerprint of which pixels of a region of the window hold for the fx condition,
# read straight from the window (no screenshot file, so it is quick); the same picture gives the same print.
e2e_print() {
    timeout 20 import -window "$E2E_WINDOW" -crop "${3}x${4}+${1}+${2}" ppm:- 2>/dev/null |
        convert ppm:- -fx "($5) ? 1 : 0" -format '%#' info: 2>/dev/null
}

# e2e_row Y: the screenshot row of the game's screen y (which counts from the bottom).
e2e_row() {
    echo $((E2E_HEIGHT - 1 - $1))
}

# e2e_project EYE_X EYE_Y EYE_Z YAW PITCH X Y Z: where the game camera (45 degrees vertical field of view,
# aspect 4/3, yaw and pitch as the camera controller keeps them) shows a world point in the window:
# prints "column row depth", rows from the top. A depth of 0 or less means behind the eye.
e2e_project() {
    awk -v W="$E2E_WIDTH" -v H="$E2E_HEIGHT" -v ex="$1" -v ey="$2" -v ez="$3" -v h="$4" -v v="$5" \
        -v px="$6" -v py="$7" -v pz="$8" 'BEGIN {
        fx = cos(v) * sin(h); fy = sin(v); fz = cos(v) * cos(h)
        rx = sin(h - 1.57); ry = 0; rz = cos(h - 1.57)
        # up = right x direction, then the look-at basis s = f x up, u = s x f
        ux = ry * fz - rz * fy; uy = rz * fx - rx * fz; uz = rx * fy - ry * fx
        sx = fy * uz - fz * uy; sy = fz * ux - fx * uz; sz = fx * uy - fy * ux
        n = sqrt(sx * sx + sy * sy + sz * sz); sx /= n; sy /= n; sz /= n
        tx = sy * fz - sz * fy; ty = sz * fx - sx * fz; tz = sx * fy - sy * fx
        dx = px - ex; dy = py - ey; dz = pz - ez
        depth = dx * fx + dy * fy + dz * fz
        if (depth <= 0) { printf "0 0 %f\n", depth; exit }
        t = sin(3.14159265 / 8) / cos(3.14159265 / 8)
        nx = (dx * sx + dy * sy + dz * sz) / (depth * t * 4 / 3)
        ny = (dx * tx + dy * ty + dz * tz) / (depth * t)
        printf "%d %d %f\n", (nx + 1) / 2 * W, (1 - ny) / 2 * H, depth
    }'
}

# e2e_ground X Z: the height of the ground that units stand on at world (X, Z), from the data's heightmap
# (cells of 0.5 units, first channel / 255 * 30 - 10).
e2e_ground() {
    local map="$E2E_DATA/base/Heightmap.bmp"
    local size
    size="$(identify -format '%h' "$map" 2>/dev/null)"
    local column row
    column="$(awk -v x="$1" 'BEGIN { printf "%d", int(x * 2) }')"
    row="$(awk -v z="$2" -v s="$size" 'BEGIN { printf "%d", s - 1 - int(z * 2) }')"
    convert "$map" -format "%[fx:p{$column,$row}.r * 30 - 10]" info: 2>/dev/null
}

# The overview that X jumps to: the eye, and the view's yaw and pitch.
E2E_OVERVIEW_EYE="21 38 44"
E2E_OVERVIEW_YAW=7.85
E2E_OVERVIEW_PITCH=-0.488

# e2e_overview_box YAW X Z HEIGHT: "column row width height" of a box around a model HEIGHT units tall
# standing on the ground at (X, Z), seen from the overview eye turned to YAW. 40 pixels wide on a 640 by
# 480 window, with 4 pixels above the model's top and 8 below its foot.
e2e_overview_box() {
    local ground base top
    ground="$(e2e_ground "$2" "$3")"
    base="$(e2e_project $E2E_OVERVIEW_EYE "$1" $E2E_OVERVIEW_PITCH "$2" "$ground" "$3")"
    top="$(e2e_project $E2E_OVERVIEW_EYE "$1" $E2E_OVERVIEW_PITCH "$2" "$(awk -v g="$ground" -v h="$4" 'BEGIN { print g + h }')" "$3")"
    local column base_row top_row half
    column="$(echo "$base" | awk '{ print $1 }')"
    base_row="$(echo "$base" | awk '{ print $2 }')"
    top_row="$(echo "$top" | awk '{ print $2 }')"
    half=$((20 * E2E_WIDTH / 640))
    echo "$((column - half)) $((top_row - 4)) $((2 * half)) $((base_row - top_row + 12))"
}

# Gives the window the keyboard: without a window manager the focus has to be set by hand.
e2e_focus() {
    timeout 5 xdotool windowfocus "$E2E_WINDOW" 2>/dev/null
}

# e2e_press KEY...: one xdotool call that gives the window the keyboard and types the keys, waiting for nothing.
# Several keys may land in one frame, where only the last command counts: see e2e_tap.
e2e_press() {
    timeout 5 xdotool windowfocus "$E2E_WINDOW" key "$@" 2>/dev/null
}

# e2e_nap SECONDS: sleeps without starting a process (on a loaded machine starting one takes a good part of a
# second), by waiting for a line from a pipe that never gets one.
e2e_nap() {
    [ -n "$E2E_NAP_FD" ] || exec {E2E_NAP_FD}<> <(:)
    read -r -t "$1" -u "$E2E_NAP_FD" _
    return 0
}

# e2e_count_positions: sets E2E_POSITIONS to how many "Position:" reports (answers to P) the game has written so
# far. Bash alone reads the file, since this is asked many times a second; it goes by pieces between zero bytes,
# which a broken data file may have put into a message.
e2e_count_positions() {
    local piece=""
    local rest=""
    E2E_POSITIONS=0
    [ -f "$E2E_OUT" ] || return 0
    while IFS= read -r -d '' piece || [ -n "$piece" ]; do
        rest="${piece//Position:/}"
        E2E_POSITIONS=$((E2E_POSITIONS + (${#piece} - ${#rest}) / 9))
    done <"$E2E_OUT"
}

# e2e_last_position: the eye of the last "Position:" report, as "X Y Z".
e2e_last_position() {
    grep -ao 'Position: [^ ]* [^ ]* [^ ]*$' "$E2E_OUT" 2>/dev/null | tail -n 1 | cut -d' ' -f2-
}

# e2e_fence [KEY...]: types the keys (if any) followed by P, and waits until the game has answered P with one more
# "Position:" line. P commands nothing, so it never takes a key's place; and keys are read in the order they were
# typed, so once the answer is there every key typed before it has been carried out, and a key typed after it
# lands in a later frame. A tap that went astray (the window not yet focused) is repeated every 5 seconds.
# Fails after E2E_FENCE_SECONDS, or when the game ends.
e2e_fence() {
    e2e_count_positions
    local before=$E2E_POSITIONS
    local deadline=$((SECONDS + E2E_FENCE_SECONDS))
    local retap=$((SECONDS + 5))
    e2e_press "$@" p
    while :; do
        e2e_count_positions
        [ "$E2E_POSITIONS" -gt "$before" ] && return 0
        if ! e2e_game_running; then
            e2e_fail "the game ended while a frame was awaited"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fail "the game answered no P within $E2E_FENCE_SECONDS s"
            return 1
        fi
        if [ "$SECONDS" -ge "$retap" ]; then
            e2e_press p
            retap=$((SECONDS + 5))
        fi
        e2e_nap 0.02
    done
}

# e2e_tap KEY [COUNT]: taps the key COUNT times (default once), each tap in a frame of its own and carried out
# before the call returns.
e2e_tap() {
    local count=${2:-1}
    local i=0
    while [ "$i" -lt "$count" ]; do
        e2e_fence "$1" || return 1
        i=$((i + 1))
    done
}

# e2e_taps KEY...: taps each key in a frame of its own, in order; each is carried out before the next is typed.
e2e_taps() {
    local key
    for key in "$@"; do
        e2e_fence "$key" || return 1
    done
}

# e2e_settle: waits until the frame that carried out the last tap has been drawn and shown, so that a screenshot
# taken now shows its result (one more frame fence: the next frame begins only after the last one was shown).
e2e_settle() {
    e2e_fence
}

# e2e_settle_jump: e2e_settle after a tap that jumps the camera to the overview (X, Enter, keypad Enter). The frame
# that carries the jump out is still drawn looking level along +x, and only the frame after it looks down at the
# battlefield, so this waits until that later frame has been shown (two more fences).
e2e_settle_jump() {
    e2e_fence && e2e_fence
}

# e2e_hold KEY SECONDS: holds a key down for that long; at least one frame sees it held, and none after the call.
e2e_hold() {
    timeout 5 xdotool windowfocus "$E2E_WINDOW" keydown "$1" 2>/dev/null
    e2e_fence
    sleep "$2"
    timeout 5 xdotool windowfocus "$E2E_WINDOW" keyup "$1" 2>/dev/null
    # Sticky keys report a released key as pressed once more: in the frame of this fence at the latest.
    e2e_fence
}

# e2e_now_us: microseconds since the epoch, without starting a process.
e2e_now_us() {
    echo "${EPOCHREALTIME//[.,]/}"
}

# e2e_wait_clock SECONDS: waits until the game's clock has passed SECONDS (it starts before the window shows).
e2e_wait_clock() {
    local left_us
    left_us=$((${E2E_WINDOW_SEEN:-0} + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000000 }') - $(e2e_now_us)))
    [ "$left_us" -gt 0 ] && sleep "$(awk -v us="$left_us" 'BEGIN { printf "%.3f", us / 1000000 }')"
    return 0
}

# e2e_count_from / e2e_counted_fence: E2E_PLAYED_US counts the game time from e2e_count_from to the last counted
# frame fence. The world drops what a frame takes beyond its budget of 2 seconds, so at most 1.5 seconds are counted
# from one fence to the next.
E2E_PLAYED_US=0
E2E_PLAYED_SINCE=0
e2e_count_from() {
    E2E_PLAYED_US=0
    E2E_PLAYED_SINCE="$(e2e_now_us)"
}

e2e_counted_fence() {
    e2e_fence || return 1
    local now gap
    now="$(e2e_now_us)"
    gap=$((now - E2E_PLAYED_SINCE))
    E2E_PLAYED_US=$((E2E_PLAYED_US + (gap < 1500000 ? gap : 1500000)))
    E2E_PLAYED_SINCE="$now"
}

# e2e_play SECONDS: lets at least SECONDS of game time pass.
e2e_play() {
    local until_us
    until_us="$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000000 }')"
    e2e_count_from
    while [ "$E2E_PLAYED_US" -lt "$until_us" ]; do
        e2e_nap 0.5
        e2e_counted_fence || return 1
    done
}

# e2e_wait_x_accepted: waits until X can start a match; the game refuses it within the first second of its clock.
e2e_wait_x_accepted() {
    e2e_wait_clock 1.1
}

# e2e_start_ready W H: starts the game in a W by H window, waits for a drawn frame and until X can start a match.
e2e_start_ready() {
    e2e_start_shown "$1" "$2"
    e2e_wait_x_accepted
}

# Colour tests for e2e_fraction and e2e_mask_sum: the battlefield's grass, and the white of the win picture and the
# overlay's text.
E2E_GRASS='g > r*1.1 && g > b*1.15 && g > 0.12'
E2E_WHITE='r>0.85 && g>0.85 && b>0.85'

# e2e_start_shown W H: starts the game in a W by H window and waits until it shows a drawn frame; ends the check when
# it does not.
e2e_start_shown() {
    e2e_start_game "$1" "$2"
    e2e_wait_window 60 || e2e_finish
    e2e_wait_scene 90 || e2e_finish
}

# e2e_wait_scene SECONDS: waits until the window shows a drawn frame (less than half of it black).
e2e_wait_scene() {
    local deadline=$((SECONDS + $1))
    local dark
    while [ "$SECONDS" -lt "$deadline" ]; do
        if e2e_take_shot .scene_probe; then
            # The first frame is black apart from the interface; a drawn scene covers most of the window.
            dark="$(e2e_near .scene_probe 0 0 "$E2E_WIDTH" "$E2E_HEIGHT" black 3)"
            if awk -v f="${dark:-1}" 'BEGIN { exit !(f < 0.5) }'; then
                return 0
            fi
        fi
        e2e_game_running || break
        sleep 0.5
    done
    e2e_fail "no drawn frame within $1 s"
    e2e_dump_output
    return 1
}

# e2e_wait_output PATTERN SECONDS: waits until the game's standard output matches the extended regex.
e2e_wait_output() {
    local deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -Eq "$1" "$E2E_OUT" 2>/dev/null && return 0
        e2e_game_running || break
        sleep 0.5
    done
    grep -Eq "$1" "$E2E_OUT" 2>/dev/null
}

# e2e_mask_sum SHOT X Y W H COLOUR: a checksum of where the region's pixels are exactly that colour, e.g. 'rgb(0,0,255)'.
# Opaque text in that colour gives the same sum whatever lies behind its edges.
e2e_mask_sum() {
    convert "$(e2e_file "$1")" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -fill white -opaque "$6" \
        -fill black +opaque white -depth 8 gray:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# e2e_stop_game [SECONDS]: taps Escape until the game ends, for up to SECONDS (E2E_FENCE_SECONDS by default: the
# tap ends the frame in which it is read, and a frame may be slow); sets E2E_STATUS (empty if it did not end).
# A tap that went astray is repeated every 5 seconds.
e2e_stop_game() {
    local deadline=$((SECONDS + ${1:-$E2E_FENCE_SECONDS}))
    E2E_STATUS=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        e2e_game_running || break
        e2e_press Escape
        e2e_wait_exit 5 && return 0
    done
    e2e_wait_exit 1
    [ -n "$E2E_STATUS" ]
}

# e2e_expect_status STATUS: checks the status collected by e2e_stop_game or e2e_wait_exit.
e2e_expect_status() {
    if [ -z "$E2E_STATUS" ]; then
        e2e_fail "the game did not end"
    elif [ "$E2E_STATUS" -eq "$1" ]; then
        e2e_pass "the game ended with status $1"
    else
        e2e_fail "the game ended with status $E2E_STATUS, expected $1"
        e2e_dump_output
    fi
}

# e2e_no_output_matching FILE PATTERN DESCRIPTION: fails (quoting the lines) when the file matches.
e2e_no_output_matching() {
    local lines
    lines="$(grep -E "$2" "$1" 2>/dev/null | head -n 5)"
    if [ -n "$lines" ]; then
        e2e_fail "$3: $lines"
        return 1
    fi
    e2e_pass "$3"
}

# Ends the script: status 0 when every check passed.
e2e_finish() {
    if [ "$E2E_FAILURES" -ne 0 ]; then
        echo "$E2E_FAILURES check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
