#!/usr/bin/env bash
# Every command of the data-file guide (docs/data-files.md), run from where the guide says, against a copy of data/,
# and what it prints compared with what the guide says it prints: the files the checker reads, the worked examples'
# edits (taken from the guide's own text and blocks), and the figures of 200 matches before and after the archers'
# change. The guide cannot go stale without this failing.
# Usage: guide_commands.sh PATH_TO_KELVOSHARD_SIM DATA_DIR GUIDE
set -u

SIM="$1"
DATA="$2"
GUIDE="$3"
WORK="$(mktemp -d /tmp/kelvo-guide-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The guide writes the runner as kelvoshard-sim, as the package installs it.
mkdir -p "$WORK/bin"
ln -s "$(realpath "$SIM")" "$WORK/bin/kelvoshard-sim"
export PATH="$WORK/bin:$PATH"
# The guide's prose as one line, for commands and figures that a line break splits.
prose="$(tr '\n' ' ' <"$GUIDE" | tr -s ' ')"

# section TITLE: the guide's lines from the heading "## TITLE" to the next heading of that level.
section() {
    awk -v title="## $1" '$0 == title { inside = 1; next } /^## / { inside = 0 } inside' "$GUIDE"
}
# block_after TEXT: the indented block after the first empty line that follows the first line holding TEXT, unindented.
block_after() {
    awk -v text="$1" 'found == 0 && index($0, text) { found = 1; next }
        found == 1 && /^ *$/ { found = 2; next } found == 2 && /^ *$/ { exit } found == 2 { sub(/^ +/, ""); print }'
}

# --- The opening: a copy of the data checked as the guide shows, with the number of files it says.
cp -r "$DATA" "$WORK/kelvo-data"
command="$(sed -n 's/^    \(kelvoshard-sim check ~\/kelvo-data\)$/\1/p' "$GUIDE")"
[ -n "$command" ] || fail "the guide's opening shows no check command"
said="$(sed -n 's/^    check: no problems in \/home\/me\/kelvo-data (\([0-9]*\) files read)$/\1/p' "$GUIDE")"
printed="$(HOME="$WORK" bash -c "$command")" || fail "the opening's check fails: $printed"
grep -q "^check: no problems in $WORK/kelvo-data ($said files read)$" <<<"$printed" ||
    fail "the guide says $said files read, the checker printed: $printed"

# The opening's other commands on the same copy: the strict check and 200 matches. (Its first two commands copy the
# installed package's data and start the installed game; the copy above stands in for them.)
for command in "kelvoshard-sim check --strict ~/kelvo-data" \
    "kelvoshard-sim play --red random --blue random --matches 200 --data ~/kelvo-data"; do
    grep -qF "\`$command\`" <<<"$prose" || fail "the guide's opening no longer shows $command"
    printed="$(HOME="$WORK" bash -c "$command")" || fail "$command fails: $printed"
done
grep -q '^200 matches' <<<"$printed" || fail "the opening's play command printed: $printed"

# --- Worked example: archers that shoot farther. Run from the data folder, as the guide says.
archers="$(section 'Worked example: archers that shoot farther')"
cp -r "$DATA" "$WORK/archers"
edit="$(grep -o "sed -i '[^']*' base/unitconfig.txt" <<<"$archers")"
[ -n "$edit" ] || fail "the archers' example shows no sed command"
play="$(tr '\n' ' ' <<<"$archers" | tr -s ' ' | grep -o 'kelvoshard-sim play [^`]*--data \.')"
[ -n "$play" ] || fail "the archers' example shows no play command"
before="$(cd "$WORK/archers" && bash -c "$play")" || fail "$play fails on the shipped data"
(cd "$WORK/archers" && bash -c "$edit") || fail "$edit fails"
sed -n 26p "$WORK/archers/base/unitconfig.txt" | grep -qx 16 || fail "$edit does not set line 26 to 16"
printed="$(cd "$WORK/archers" && kelvoshard-sim check .)" || fail "check . fails after the archers' change: $printed"
grep -q '^check: no problems in \. (' <<<"$printed" || fail "check . printed: $printed"
after="$(cd "$WORK/archers" && bash -c "$play")" || fail "$play fails after the change"
# The share of Archers standing at the end and the mean match length, before and after, as the guide gives them.
alive() { sed -n 's/^ *1 ranged .* \([0-9.]*\) %$/\1/p'; }
mean() { sed -n 's/^match length in game seconds: mean \([0-9]*\)\.[0-9]*,.*/\1/p'; }
grep -q "rises from $(alive <<<"$before") % to $(alive <<<"$after") %" <<<"$prose" ||
    fail "the guide's Archer shares differ from $(alive <<<"$before") % and $(alive <<<"$after") %"
grep -q "($(mean <<<"$before") to $(mean <<<"$after") seconds on average)" <<<"$prose" ||
    fail "the guide's match lengths differ from $(mean <<<"$before") and $(mean <<<"$after") seconds"

# --- Worked example: a fifth unit kind. Every command from the data folder, every edit from the guide's blocks.
fifth="$(section 'Worked example: a fifth unit kind')"
cp -r "$DATA" "$WORK/fifth"
commands="$(grep -E '^ +(convert|cp) ' <<<"$fifth" | sed 's/^ *//')"
[ "$(grep -c . <<<"$commands")" -eq 3 ] || fail "the fifth kind's example should show three commands: $commands"
(cd "$WORK/fifth" && bash -e -c "$commands") || fail "the fifth kind's commands fail from the data folder"
textures="$(block_after '**`base/assetconfig.txt`.**' <<<"$fifth" | awk '/^\\Texture\\ancient blue.png$/ { on = 1; next } on && /^end$/ { exit } on')"
cards="$(block_after '**`base/assetconfig.txt`.**' <<<"$fifth" | awk '/^Cards:$/ { on = 1; next } on && /^end$/ { exit } on')"
[ "$(grep -c . <<<"$textures")" -eq 2 ] && [ "$(grep -c . <<<"$cards")" -eq 4 ] ||
    fail "the guide's asset file blocks should add two textures and list four cards"
asset="$WORK/fifth/base/assetconfig.txt"
awk -v textures="$textures" -v cards="$cards" '
    /^Textures:$/ { section = "t" } /^Cards:$/ { section = "c"; print; print cards; skip = 1; next }
    /^end$/ && section == "t" { print textures; section = "" }
    /^end$/ && skip { skip = 0; section = "" }
    !skip { print }' "$asset" >"$asset.new" && mv "$asset.new" "$asset"
record="$(block_after 'The Spearman:' <<<"$fifth")"
[ "$(grep -c '' <<<"$record")" -eq 20 ] || fail "the Spearman's record in the guide is not 20 lines"
units="$WORK/fifth/base/unitconfig.txt"
{ sed -n 1,60p "$units"; printf '%s\n' "$record"; sed -n 81,100p "$units"; sed -n 61,80p "$units"; } >"$units.new"
mv "$units.new" "$units"
said="$(grep -o 'prints `check: no problems in \. ([0-9]* files read)`, two files more' <<<"$prose" | grep -o '[0-9][0-9]* files')"
printed="$(cd "$WORK/fifth" && kelvoshard-sim check --strict .)" || fail "check of the fifth kind's folder fails: $printed"
grep -q "^check: no problems in \. ($said read)$" <<<"$printed" ||
    fail "the guide says $said read after the fifth kind, the checker printed: $printed"
opening="$(sed -n 's/^    check: no problems in \/home\/me\/kelvo-data (\([0-9]*\) files read)$/\1/p' "$GUIDE")"
[ "${said% files}" = "$((opening + 2))" ] || fail "the fifth kind should read two files more than the opening's $opening"

[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed"
    exit 1
}
echo "every command of the guide ran as it says"
