# shellcheck shell=bash
# What a DOS scenario must leave in its folder, and the tally of the scenarios: shared by the
# DOSBox and the FreeDOS runners, which source this file.

# Prints one problem a line, none when SCENARIO's folder FOLDER holds what the scenario says:
# each of expected/ byte for byte, none of the names in absent, the pairs in same equal. With
# "echoed" as the third word, an expected STATUS*.TXT is compared without the CRs and trailing
# blanks that ECHO adds.
check_scenario() {
  local scenario=$1 folder=$2 status=${3:-} expected file left right
  for expected in "$scenario"/expected/*; do
    file=$(basename "$expected")
    if [ ! -f "$folder/$file" ]; then
      echo "$file is missing"
    elif [ "$status" = echoed ] && [[ $file == STATUS*.TXT ]]; then
      [ "$(tr -d '\r' <"$folder/$file" | sed 's/ *$//')" = "$(cat "$expected")" ] ||
        echo "$file: $(tr -d '\r' <"$folder/$file") where $(cat "$expected") was expected"
    elif ! cmp -s "$expected" "$folder/$file"; then
      echo "$file differs from the expected one:"
      diff <(cat -A "$expected") <(cat -A "$folder/$file") | head -40
    fi
  done
  if [ -f "$scenario/absent" ]; then
    while read -r file; do
      [ -z "$file" ] || [ ! -e "$folder/$file" ] || echo "$file is there and should not be"
    done <"$scenario/absent"
  fi
  if [ -f "$scenario/same" ]; then
    while read -r left right; do
      [ -z "$left" ] && continue
      if [ ! -f "$folder/$left" ] || [ ! -f "$folder/$right" ]; then
        echo "$left or $right is missing"
      elif ! cmp -s "$folder/$left" "$folder/$right"; then
        echo "$left and $right differ:"$'\n'"$(diff "$folder/$left" "$folder/$right" | head -20)"
      fi
    done <"$scenario/same"
  fi
}

# Tells each scenario ok or FAILED with its problems, from pairs of a name and the file of its
# problems, then the count after LABEL; with ZELMOR_DOS_KEEP set, WORK is copied there. Fails
# when a scenario did. Usage: tell_scenarios LABEL WORK NAME PROBLEMS [NAME PROBLEMS ...]
tell_scenarios() {
  local label=$1 work=$2 passed=0 failed=0
  shift 2
  while [ $# -gt 0 ]; do
    if [ ! -s "$2" ]; then
      echo "ok      $1"
      passed=$((passed + 1))
    else
      echo "FAILED  $1"
      sed 's/^/        /' "$2"
      failed=$((failed + 1))
    fi
    shift 2
  done
  echo "$label: $passed passed, $failed failed"
  if [ -n "${ZELMOR_DOS_KEEP:-}" ]; then rm -rf "$ZELMOR_DOS_KEEP"; cp -r "$work" "$ZELMOR_DOS_KEEP"; fi
  [ $failed -eq 0 ]
}
