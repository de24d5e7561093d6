#!/usr/bin/env bash
# Every target's target/ folder (platform/*/target) declares the same names in namespace platform
# itself, the ones the core takes from whichever target it is built for; a target's own helpers
# live in a namespace nested in it. Each header opens, after #pragma once, with the target it
# serves ("// Target: ..."). Usage: same_names_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# The names a header declares at the top of namespace platform, one a line: a line at column 0,
# one brace deep in that namespace, that is no preprocessor line, comment, template head or
# static_assert. Braces are counted to know the depth.
declared_names() {
  awk '
    function top() { return depth_of[count] }
    {
      line = $0
      if (match(line, /^namespace [A-Za-z_0-9:]+ *\{/)) {
        name = line; sub(/^namespace /, "", name); sub(/ *\{.*/, "", name)
        count++; names[count] = name; depth_of[count] = depth
        depth++
        next
      }
      opened = gsub(/\{/, "{", line); closed = gsub(/\}/, "}", line)
      at_top = count > 0 && names[count] == "platform" && depth == top() + 1
      if (at_top && line ~ /^[A-Za-z_\[]/ && line !~ /^(template|static_assert)/) {
        sub(/^\[\[[^]]*\]\] */, "", line)
        if (match(line, /^(struct|class|enum class|enum|union) [A-Za-z_][A-Za-z_0-9]*/)) {
          found = substr(line, RSTART, RLENGTH); sub(/.* /, "", found)
        } else if (match(line, /^using [A-Za-z_][A-Za-z_0-9]*/)) {
          found = substr(line, RSTART + 6, RLENGTH - 6)
        } else {
          while (gsub(/<[^<>]*>/, "", line)) {}
          sub(/[(=;\[{].*/, "", line); sub(/ __attribute__.*/, "", line); sub(/ +$/, "", line)
          found = line; sub(/.* /, "", found); gsub(/[*&]/, "", found)
        }
        print found
      }
      depth += opened - closed
      while (count > 0 && depth <= top()) count--
    }' "$@" | sort -u
}

failed=0
folders=(platform/*/target)
first=${folders[0]}
declared_names "$first"/*.h >"${TMPDIR:-/tmp}/target-names.$$"
trap 'rm -f "${TMPDIR:-/tmp}/target-names.$$"' EXIT
for folder in "${folders[@]}"; do
  for header in "$folder"/*.h; do
    if ! sed -n 2p "$header" | grep -q '^// Target: '; then
      echo "FAILED: $header does not open with the target it serves (// Target: ...)"
      failed=1
    fi
  done
  if ! declared_names "$folder"/*.h | diff -u --label "$first" --label "$folder" "${TMPDIR:-/tmp}/target-names.$$" -; then
    echo "FAILED: $folder declares other names in namespace platform than $first (above)"
    failed=1
  fi
done
[ $failed -eq 0 ] || exit 1
echo "${#folders[@]} target folders declare the same names: $(paste -s -d ' ' "${TMPDIR:-/tmp}/target-names.$$")"
