#!/usr/bin/env bash
# The battle as heard: OpenAL's wave backend (chosen by the file ALSOFT_CONF names) writes everything the game plays
# to a WAV file. Silent until X; a god-mode fight that is heard (RMS above a floor); M prints "sound: off" and the
# recording falls silent; M again prints "sound: on"; Escape ends the game and the recording is complete.
# Positions in the recording are taken from its size on disk at each step (the backend writes as it mixes), so no
# step depends on how long anything takes.
# Usage: game_sound.sh PATH_TO_KELVOSHARD
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_setup "$1"
command -v sox >/dev/null 2>&1 || e2e_skip "sox is not installed"

RECORDING="$E2E_WORK/played.wav"
RATE=44100
# Two channels of 32-bit floats.
FRAME_BYTES=8
SECOND_BYTES=$((RATE * FRAME_BYTES))
cat >"$E2E_WORK/alsoft.conf" <<EOF
[general]
drivers = wave
channels = stereo
sample-type = float32
frequency = $RATE
[wave]
file = $RECORDING
EOF
export ALSOFT_CONF="$E2E_WORK/alsoft.conf"
# The floor a fight must reach, and the most a silent stretch may hold, in full-scale units.
FIGHT_RMS_FLOOR=0.005
SILENCE_PEAK=0.0005
# Sound started before a mark ends within this much of the recording after it: the longest fight sound lasts
# 1.45 s, and the backend holds back less than a tenth of a second of what it mixed.
AFTER_MARK=$((SECOND_BYTES * 16 / 10))
# Sound stopped before a mark may still fill the few writes not yet on disk.
STOP_MARGIN=$((SECOND_BYTES / 4))

W=640
H=480
e2e_start_shown $W $H

size() {
    stat -c %s "$RECORDING" 2>/dev/null || echo 0
}

# The offset of the samples in the recording: just after the "data" chunk's tag and length.
data_start() {
    local tag
    tag="$(head -c 512 "$RECORDING" | grep -abo 'data' | head -n 1 | cut -d: -f1)"
    [ -n "$tag" ] && echo $((tag + 8))
}

# level FROM TO: "rms peak" of the recording's samples between two byte offsets, whole frames only.
level() {
    local start from to
    start="$(data_start)"
    from=$(($1 < start ? start : $1))
    from=$((start + (from - start) / FRAME_BYTES * FRAME_BYTES))
    to=$((start + ($2 - start) / FRAME_BYTES * FRAME_BYTES))
    [ "$to" -gt "$from" ] || { echo "0 0"; return; }
    tail -c +$((from + 1)) "$RECORDING" | head -c $((to - from)) |
        sox -V1 -t raw -e floating-point -b 32 -c 2 -r $RATE - -n stat 2>&1 |
        awk 'function size(v) { return v < 0 ? -v : v }
             /^RMS +amplitude/ { r = $3 } /^Maximum amplitude/ { p = size($3) } /^Minimum amplitude/ { m = size($3) }
             END { printf "%f %f\n", r, (p > m ? p : m) }'
}

seconds() {
    awk -v b="$1" -v s="$SECOND_BYTES" 'BEGIN { printf "%.2f", b / s }'
}

# A frame fence (see lib.sh): once P is answered, every key tapped before it has been carried out.
fence() {
    e2e_fence || { e2e_dump_output; e2e_finish; }
}

# wait_recorded BYTES SECONDS: waits until the recording is at least that long.
wait_recorded() {
    local deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(size)" -ge "$1" ] && return 0
        e2e_game_running || break
        sleep 0.2
    done
    [ "$(size)" -ge "$1" ]
}

fence
[ -n "$(data_start)" ] || { e2e_fail "the wave backend wrote no recording at $RECORDING"; e2e_finish; }
before_x=$(size)

e2e_wait_x_accepted
e2e_tap x || e2e_finish
e2e_tap F6 || e2e_finish
for round in 1 2; do
    for kind in 1 2 3 4; do
        e2e_taps "$kind" "KP_$kind" || e2e_finish
    done
done
spawned=$(size)

# The units walk towards each other and fight: wait until two seconds of the recording after the spawns' own
# sounds reach the floor.
fight_from=$((spawned + AFTER_MARK))
heard=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ] && e2e_game_running; do
    now=$(size)
    if [ $((now - fight_from)) -ge $((2 * SECOND_BYTES)) ]; then
        read -r rms peak <<<"$(level $((now - 2 * SECOND_BYTES)) "$now")"
        if awk -v r="$rms" -v f="$FIGHT_RMS_FLOOR" 'BEGIN { exit !(r > f) }'; then
            heard=1
            break
        fi
    fi
    sleep 0.5
done
before_m=$(size)
[ -n "$heard" ] || e2e_fail "no fight was heard within 120 s of the spawns"

e2e_tap m
if e2e_wait_output 'sound: off$' 30; then e2e_pass "M printed 'sound: off'"; else e2e_fail "M printed no 'sound: off'"; fi
fence
muted=$(size)
wait_recorded $((muted + STOP_MARGIN + 2 * SECOND_BYTES)) 60 || e2e_fail "the recording did not go on after M"
before_unmute=$(size)
e2e_tap m
if e2e_wait_output 'sound: on$' 30; then e2e_pass "M again printed 'sound: on'"; else e2e_fail "M again printed no 'sound: on'"; fi

e2e_stop_game
e2e_expect_status 0

# Judged on the finished recording, whose header the game completed when it closed the device on quitting.
if sox -V1 "$RECORDING" -n stat >/dev/null 2>&1; then
    e2e_pass "the recording is a complete WAV file ($(seconds $(($(size) - $(data_start)))) s)"
else
    e2e_fail "sox cannot read the recording"
fi
start=$(data_start)
read -r rms peak <<<"$(level "$start" "$before_x")"
e2e_log "before X: $(seconds $((before_x - start))) s, RMS $rms, peak $peak"
e2e_check "silent before X" "$peak <= $SILENCE_PEAK"
read -r rms peak <<<"$(level "$fight_from" "$before_m")"
e2e_log "fight: $(seconds $((before_m - fight_from))) s from $(seconds $((fight_from - start))) s, RMS $rms, peak $peak"
e2e_check "the fight is heard" "$rms > $FIGHT_RMS_FLOOR"
e2e_check "the fight does not clip" "$peak < 1"
read -r rms peak <<<"$(level $((muted + STOP_MARGIN)) "$before_unmute")"
e2e_log "after M: $(seconds $((before_unmute - muted - STOP_MARGIN))) s, RMS $rms, peak $peak"
e2e_check "silent after M" "$peak <= $SILENCE_PEAK"

# Sound adds nothing to what the game prints.
e2e_no_output_matching "$E2E_ERR" '.' "nothing on standard error"
e2e_no_output_matching "$E2E_OUT" 'AL lib|ALSA|Sound .* could not' "no audio complaint on standard output"
e2e_finish
