#!/usr/bin/env bash
# The tree's .pre-commit-hooks.yaml under the real pre-commit: a repository of the hooks made from
# it, a project that uses them, and commits that must pass, be stopped, or be fixed; and the
# manual page's own git hook, as the page shows it.
# Usage: pre_commit_hooks_test.sh SOURCE_DIR PROGRAM_DIR; exits 77 where pre-commit is missing.
set -euo pipefail
source_dir=$1
program_dir=$2
if ! command -v pre-commit >/dev/null || ! command -v git >/dev/null || ! command -v groff >/dev/null; then
  echo "skipped: pre-commit, git or groff is not installed (scripts/packages/host.txt)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export PATH="$program_dir:$PATH" PRE_COMMIT_HOME="$scratch/cache" HOME="$scratch"
export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.org
failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# The hooks' repository: the tree's file alone, committed.
mkdir "$scratch/hooks"
cp "$source_dir/.pre-commit-hooks.yaml" "$scratch/hooks/"
git -C "$scratch/hooks" init -q
git -C "$scratch/hooks" add .pre-commit-hooks.yaml
git -C "$scratch/hooks" commit -q -m hooks
revision=$(git -C "$scratch/hooks" rev-parse HEAD)

# A project of its own clone for each hook, so that each runs against the state it is given.
project() {
  local hook=$1 dir="$scratch/project-$1"
  git init -q "$dir"
  cat >"$dir/.pre-commit-config.yaml" <<CONFIG
repos:
  - repo: $scratch/hooks
    rev: $revision
    hooks:
      - id: $hook
CONFIG
  printf '[1]\r\nclean\r\n' >"$dir/clean.txt"
  git -C "$dir" add -A
  git -C "$dir" commit -q -m start
  (cd "$dir" && pre-commit install -f >/dev/null)
  echo "$dir"
}

long_line=$(printf '%070d' 0)

# The fixing hook: a dirty file stops the commit, is fixed in the tree with its warning named,
# and the commit then passes once the fix is staged; a file not matched is left alone.
dir=$(project zelmor-fix)
printf '! note\r\nvalue  \n%s\r\n[ 2 ]\r\n' "$long_line" >"$dir/dirty.txt"
printf 'value  \n' >"$dir/notes.md"
git -C "$dir" add dirty.txt notes.md
if output=$(cd "$dir" && git commit -q -m dirty 2>&1); then
  fail "the fixing hook let a dirty file through"
fi
grep -q "dirty.txt:3: Line 3 too long" <<<"$output" || fail "the warning is not named: $output"
[ "$(grep -c "too long" <<<"$output")" -eq 1 ] || fail "the warning is not shown once: $output"
grep -q "files were modified by this hook" <<<"$output" || fail "pre-commit did not see the fix: $output"
[ "$(od -An -c "$dir/dirty.txt" | tr -s ' ')" = "$(printf 'value\r\n[2]\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "dirty.txt was not fixed: $(od -c "$dir/dirty.txt")"
[ "$(cat "$dir/notes.md")" = "value  " ] || fail "a file the hook does not match was changed"
git -C "$dir" add dirty.txt
(cd "$dir" && git commit -q -m fixed >/dev/null 2>&1) || fail "the fixed file did not pass the hook"
printf 'again\r\n' >"$dir/clean.txt"
git -C "$dir" add clean.txt
(cd "$dir" && git commit -q -m clean >/dev/null 2>&1) || fail "a clean file did not pass the hook"

# The checking hook: a dirty file stops the commit and is not touched.
dir=$(project zelmor-check)
printf 'value  \r\n' >"$dir/dirty.txt"
git -C "$dir" add dirty.txt
if output=$(cd "$dir" && git commit -q -m dirty 2>&1); then
  fail "the checking hook let a dirty file through"
fi
grep -q "^dirty.txt$" <<<"$output" || fail "the checking hook did not list the file: $output"
[ "$(cat "$dir/dirty.txt")" = $'value  \r' ] || fail "the checking hook changed the file"
printf 'value\r\n' >"$dir/dirty.txt"
git -C "$dir" add dirty.txt
(cd "$dir" && git commit -q -m fixed >/dev/null 2>&1) || fail "a normal file did not pass the checking hook"

# The manual page's hook: a dirty file is fixed and staged with it, each warning shown once; a
# read-only one stops the commit.
dir="$scratch/plain-hook"
git init -q "$dir"
groff -man -Tutf8 "$source_dir/docs/zelmor.1" 2>/dev/null | col -bx |
  sed -n '/^ *#!\/bin\/sh$/,/git add --$/p' | sed 's/^       //' >"$dir/.git/hooks/pre-commit"
chmod +x "$dir/.git/hooks/pre-commit"
grep -q "zelmor --fix" "$dir/.git/hooks/pre-commit" || fail "no hook found in the manual page"
printf 'value  \n%s\r\n' "$long_line" >"$dir/dirty file.txt"
git -C "$dir" add -A
output=$(cd "$dir" && git commit -q -m dirty 2>&1) || fail "the manual's hook stopped a fixable commit: $output"
[ "$output" = "dirty file.txt:2: Line 2 too long" ] || fail "the manual's hook said: $output"
[ "$(git -C "$dir" show 'HEAD:dirty file.txt')" = $'value\r' ] || fail "the fix was not committed"
printf 'value  \r\n' >"$dir/read-only.txt"
chmod 0444 "$dir/read-only.txt"
git -C "$dir" add -A
if output=$(cd "$dir" && git commit -q -m read-only 2>&1); then
  fail "the manual's hook let a file it could not fix through"
fi
grep -q "^read-only.txt: Runtime error 005" <<<"$output" || fail "the stop is not named: $output"

[ $failures -eq 0 ] || exit 1
echo "the hooks passed under $(pre-commit --version)"
