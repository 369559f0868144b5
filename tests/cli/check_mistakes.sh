#!/usr/bin/env bash
# kelvoshard-sim check against copies of data/ holding one typical modder's mistake each (check_mistakes.cases): each
# must be named, with its file and line, as a problem (exit status 1) or as a warning (exit status 0, and 1 with
# --strict); a line the game reads as written must pass.
# Usage: check_mistakes.sh PATH_TO_KELVOSHARD_SIM DATA_DIR [CASE_NAME_REGEX]
set -u

SIM="$1"
DATA="$2"
only="${3:-}"
cases_file="$(dirname "${BASH_SOURCE[0]}")/check_mistakes.cases"
WORK="$(mktemp -d /tmp/kelvo-check-mistakes-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
failures=0
ran=0

# set_line FILE N TEXT: line N of FILE reads TEXT.
set_line() {
    awk -v n="$2" -v text="$3" 'NR == n { print text; next } { print }' "$1" >"$1.new" && mv "$1.new" "$1"
}

# drop_line FILE N: FILE without its line N.
drop_line() {
    awk -v n="$2" 'NR != n' "$1" >"$1.new" && mv "$1.new" "$1"
}

# shader_error FILE N: line N of FILE becomes a statement the compiler refuses.
shader_error() {
    set_line "$1" "$2" "    vec3 broken = ;"
}

fail() {
    echo "FAIL [$1]: $2"
    failures=$((failures + 1))
}

while IFS= read -r entry; do
    case "$entry" in '' | '#'*) continue ;; esac
    name="${entry%% | *}"
    rest="${entry#* | }"
    breaking="${rest%% | *}"
    rest="${rest#* | }"
    kind="${rest%% | *}"
    patterns="${rest#* | }"
    [ -n "$only" ] && ! [[ "$name" =~ $only ]] && continue
    ran=$((ran + 1))

    copy="$WORK/$name"
    rm -rf "$copy"
    cp -r "$DATA" "$copy"
    (cd "$copy" && eval "$breaking") || {
        fail "$name" "could not break the copy"
        continue
    }
    "$SIM" check "$copy" >"$WORK/out" 2>&1
    status=$?
    "$SIM" check --strict "$copy" >/dev/null 2>&1
    strict=$?
    if [ "$kind" = problem ]; then
        [ "$status" -eq 1 ] || fail "$name" "exit status $status, expected 1 for a problem"
    elif [ "$kind" = clean ]; then
        [ "$status" -eq 0 ] && [ "$strict" -eq 0 ] || fail "$name" "exit status $status ($strict with --strict), expected 0"
    else
        [ "$status" -eq 0 ] || fail "$name" "exit status $status, expected 0 for a warning"
        [ "$strict" -eq 1 ] || fail "$name" "exit status $strict with --strict, expected 1"
        grep -q "^check: no problems, [0-9]* warnings\? in " "$WORK/out" || fail "$name" "summary does not count warnings"
    fi
    # Every line a file's line number is given for lies within that file.
    while IFS= read -r numbered; do
        file="$(sed -E 's/^(warning: )?([^ ]+) line ([0-9]+): .*/\2/' <<<"$numbered")"
        line="$(sed -E 's/^(warning: )?([^ ]+) line ([0-9]+): .*/\3/' <<<"$numbered")"
        path="$(find "$copy" -name "$file" -print -quit)"
        [ -n "$path" ] || continue
        lines="$(awk 'END { print NR }' "$path")"
        [ "$line" -le "$lines" ] || fail "$name" "line $line is past the $lines lines of $file: $numbered"
    done < <(grep -E '^(warning: )?[^ ]+ line [0-9]+: ' "$WORK/out")
    while [ -n "$patterns" ]; do
        pattern="${patterns%% | *}"
        if [ "$pattern" = "$patterns" ]; then patterns=""; else patterns="${patterns#* | }"; fi
        grep -qE -- "$pattern" "$WORK/out" || fail "$name" "no line matches: $pattern"
    done
done <"$cases_file"

echo "$ran case(s) run"
[ "$ran" -gt 0 ] || {
    echo "FAIL: no case matched '$only'"
    exit 1
}
[ "$failures" -eq 0 ] || {
    echo "$failures check(s) failed"
    exit 1
}
echo "all cases passed"
