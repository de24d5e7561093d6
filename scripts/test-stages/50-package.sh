#!/usr/bin/env bash
# Installing and packaging, from the optimised build the README installs: the manual page renders
# without warnings, `cmake --install` puts a stripped, hardened program and the compressed page,
# copyright and changelog in place, with the page's FILES following the prefix; `cpack -G DEB`
# makes a package that lintian passes without an error or a warning and that depends on libc6
# alone; dpkg installs it into a scratch root, and the installed program answers --help and
# --version and normalises the sample file and a file named --help.
#
# Its parts, in order: the checks of a manual page and of a file, run on the page's source; the
# build and its compile flags; the checks of an installation (a stripped program, gzip headers, the
# page's FILES), run on two, under /usr and elsewhere; the package's fields, Depends and lintian;
# the unpacked package, its copyright file, changelog and hardening-check; dpkg's installation and
# the installed program's runs.
set -euo pipefail
source "$(dirname "$0")/skipping"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

have() {
  command -v "$1" >/dev/null 2>&1
}

# Passes when the command writes nothing to standard error: the way both renderers report a warning.
renders_cleanly() {
  local what=$1
  shift
  local warnings
  warnings=$("$@" 2>&1 >/dev/null) || true
  if [ -n "$warnings" ]; then
    fail "$what warns:"
    echo "$warnings"
  else
    echo "ok: $what renders without warnings"
  fi
}

check_manual_page() {
  local page=$1
  if have man; then
    renders_cleanly "man --warnings -l $page" env MANWIDTH=80 man --warnings -l "$page"
    # Read at 80 columns: no line is wider, and none ends in a word cut by a hyphen.
    local broken
    broken=$(MANWIDTH=80 man -l "$page" 2>/dev/null |
      LC_ALL=C.UTF-8 awk 'length($0) > 80 || /[[:alpha:]](-|\xE2\x80\x90)$/ {print NR ": " $0}')
    if [ -n "$broken" ]; then
      fail "$page at 80 columns has lines too wide or broken mid-word:"
      echo "$broken"
    else
      echo "ok: $page reads at 80 columns without a word broken"
    fi
  else
    skip_part "the man check of $page: man (package man-db) is not installed"
  fi
  if have groff; then
    renders_cleanly "groff -ww -man -z $page" groff -ww -man -z "$page"
  else
    skip_part "the groff check of $page: groff (package groff-base) is not installed"
  fi
}

expect_file() {
  if [ -f "$1" ]; then
    echo "ok: $1"
  else
    fail "$1 is missing"
  fi
}

check_manual_page docs/zelmor.1

# The README's build: Release, the DOS program beside the Linux one, and the package holds both.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
dos_program=$PWD/build-package/dos/ZELMOR.COM
expect_file "$dos_program"

# Every source of the program is compiled with the hardening flags, control-flow protection where
# the compiler has it: the program may still come out unmarked when the C library's start files
# carry no mark, which hardening-check then reports.
check_compile_flags() {
  local commands=build-package/compile_commands.json wanted=(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
  local compiler
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-package/CMakeCache.txt)
  echo 'int main() {}' | "$compiler" -fcf-protection -x c++ -fsyntax-only - 2>/dev/null && wanted+=(-fcf-protection)
  local program_commands
  program_commands=$(grep '"command"' "$commands" | grep -E 'zelmor_core\.dir|host_platform\.dir|zelmor_entry\.dir|zelmor\.dir') || true
  if [ -z "$program_commands" ]; then
    fail "no compile command of the program in $commands"
    return
  fi
  local flag missing
  for flag in "${wanted[@]}"; do
    missing=$(grep -c -v -e " $flag " <<<"$program_commands") || true
    [ "$missing" -eq 0 ] || fail "$missing sources of the program are compiled without $flag"
  done
  echo "ok: every source of the program is compiled with ${wanted[*]}"
}
check_compile_flags

# Stripped of its symbols, debugging sections and the compilers' .comment.
check_stripped() {
  local sections
  sections=$(readelf -S -W "$1" | grep -o -E '\.(symtab|comment|debug_[a-z]+)' | sort -u | tr '\n' ' ') || true
  if [ -n "$sections" ]; then
    fail "$1 still has $sections"
  else
    echo "ok: $1 is stripped"
  fi
}

# gzip -9n: maximum compression (XFL 2), no name (FLG 0) and no time (MTIME 0) in the header.
check_gzip_header() {
  local header
  header=$(od -A n -t x1 -N 9 "$1" | tr -d ' \n')
  if [ "$header" = 1f8b08000000000002 ]; then
    echo "ok: $1 is compressed as gzip -9n makes it"
  else
    fail "$1 has the gzip header $header, not that of gzip -9n"
  fi
}

# The manual page's FILES name where this installation puts the DOS program.
check_page_names() {
  if zcat "$1" | grep -q -x -F ".B $2"; then
    echo "ok: the page names $2"
  else
    fail "the page $1 does not name $2: $(zcat "$1" | grep ZELMOR.COM | tr '\n' ' ')"
  fi
}

check_documents() {
  local root=$1 prefix=$2
  expect_file "$root$prefix/bin/zelmor"
  expect_file "$root$prefix/share/man/man1/zelmor.1.gz"
  expect_file "$root$prefix/share/doc/zelmor/copyright"
  expect_file "$root$prefix/share/doc/zelmor/changelog.gz"
  expect_file "$root$prefix/share/zelmor/ZELMOR.COM"
  check_stripped "$root$prefix/bin/zelmor"
  check_gzip_header "$root$prefix/share/man/man1/zelmor.1.gz"
  check_gzip_header "$root$prefix/share/doc/zelmor/changelog.gz"
  check_page_names "$root$prefix/share/man/man1/zelmor.1.gz" "$prefix/share/zelmor/ZELMOR.COM"
}

installed=$scratch/installed
DESTDIR=$installed cmake --install build-package --prefix /usr >/dev/null
check_documents "$installed" /usr
elsewhere=$scratch/elsewhere
cmake --install build-package --prefix "$elsewhere" >/dev/null
check_documents "" "$elsewhere"

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! have "$tool"; then
    [ $failures -eq 0 ] || exit 1
    skip_stage "the Debian package: $tool (package dpkg-dev) is not installed"
  fi
done

rm -f build-package/zelmor_*.deb
if ! (cd build-package && cpack -G DEB >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log"
  fail "cpack could not make the package"
  exit 1
fi
package=$(ls build-package/zelmor_*.deb)
echo "built $package:"
dpkg-deb --contents "$package"

field() {
  dpkg-deb --field "$package" "$1"
}
[ "$(field Package)" = zelmor ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# The program needs the C library alone: no C++ runtime.
if [[ "$(field Depends)" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]]; then
  echo "ok: Depends: $(field Depends)"
else
  fail "Depends is '$(field Depends)', not libc6 alone"
fi

if have lintian; then
  # Every tag lintian knows, information and pedantic ones too, is shown; errors and warnings fail.
  status=0
  lintian --fail-on error,warning --info --display-info --pedantic "$package" >"$scratch/lintian" 2>&1 || status=$?
  echo "lintian --info --display-info --pedantic $(basename "$package"): status $status"
  grep -v 'running with root privileges' "$scratch/lintian" || true
  if [ $status -eq 0 ]; then
    echo "ok: lintian reports no error and no warning"
  else
    fail "lintian reports errors or warnings (above)"
  fi
else
  skip_part "lintian: it is not installed (package lintian)"
fi

unpacked=$scratch/unpacked
dpkg-deb -x "$package" "$unpacked"
check_documents "$unpacked" /usr
zcat "$unpacked/usr/share/man/man1/zelmor.1.gz" >"$scratch/zelmor.1"
check_manual_page "$scratch/zelmor.1"
if cmp -s "$dos_program" "$unpacked/usr/share/zelmor/ZELMOR.COM"; then
  echo "ok: the package holds the DOS program that was built"
else
  fail "usr/share/zelmor/ZELMOR.COM is missing or not the one built"
fi

copyright=$unpacked/usr/share/doc/zelmor/copyright
if grep -q -x 'Copyright: 2026 The zelmor developers' "$copyright" && grep -q 'MIT licence' "$copyright" &&
  grep -q "$(sed -n '/^Permission/{p;q}' LICENSE)" "$copyright"; then
  echo "ok: the copyright file gives the MIT licence of LICENSE"
else
  fail "the copyright file does not give the licence of LICENSE"
fi
if have dpkg-parsechangelog; then
  changelog_version=$(dpkg-parsechangelog -l "$unpacked/usr/share/doc/zelmor/changelog.gz" -S Version 2>&1) || true
  if [ "$changelog_version" = "$(field Version)" ]; then
    echo "ok: the changelog's latest entry is version $changelog_version"
  else
    fail "the changelog gives version '$changelog_version', the package $(field Version)"
  fi
fi

if have hardening-check; then
  hardening-check "$unpacked/usr/bin/zelmor" || true
  if hardening-check --quiet --nocfprotection "$unpacked/usr/bin/zelmor" >/dev/null; then
    echo "ok: hardening-check finds PIE, stack protector, fortified calls, RELRO and immediate binding"
  else
    fail "hardening-check finds the program without some hardening (above)"
  fi
else
  skip_part "hardening-check: it is not installed (package devscripts)"
fi

# A real installation by dpkg, into a root of its own whose database knows no other package. dpkg
# installs only as root; otherwise the unpacked package's program stands for the installed one.
root=$unpacked
if [ "$(id -u)" -ne 0 ]; then
  skip_part "not root: dpkg's installation into a scratch root (the unpacked package's program is run instead)"
else
  root=$scratch/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  if dpkg --root="$root" --log=/dev/null --force-depends --install "$package" >"$scratch/dpkg.log" 2>&1 &&
    dpkg --root="$root" --status zelmor | grep -qx "Status: install ok installed"; then
    echo "ok: dpkg installs the package"
  else
    fail "dpkg could not install the package:"
    cat "$scratch/dpkg.log"
  fi
  expect_file "$root/usr/bin/zelmor"
fi

# The installed program on the sample file: the result, the warning on standard error, no report.
work=$scratch/work
mkdir -p "$work"
cp sample/settings.txt "$work/settings.txt"
status=0
(cd "$work" && "$root/usr/bin/zelmor" settings.txt >report 2>warnings) || status=$?
printf '[1]\r\nqueue = main\r\n   indent kept\r\n[10]\r\n[-7]\r\nlast line\r\n' >"$scratch/expected"
printf 'Line 7 too long\n' >"$scratch/expected-warnings"
[ $status -eq 0 ] || fail "the installed program ended with status $status"
cmp -s "$scratch/expected" "$work/settings.txt" || fail "the installed program's result differs: $(od -c "$work/settings.txt")"
cmp -s "$scratch/expected-warnings" "$work/warnings" || fail "the warnings differ: $(cat "$work/warnings")"
[ ! -s "$work/report" ] || fail "a report was written: $(cat "$work/report")"
[ ! -e "$work/~ZELMOR~.TMP" ] || fail "the temporary file was left behind"
[ $failures -ne 0 ] || echo "ok: the installed program normalises the sample file"

# --help and --version are answered on standard output and touch nothing; ./--help is a file.
program=$root/usr/bin/zelmor
version=$(field Version)
printf 'kept   \r\n' >"$work/--help"
for word in --help --version; do
  status=0
  (cd "$work" && "$program" "$word" >"$scratch/out" 2>"$scratch/err") || status=$?
  [ $status -eq 0 ] || fail "zelmor $word ended with status $status"
  [ ! -s "$scratch/err" ] || fail "zelmor $word wrote to standard error: $(cat "$scratch/err")"
done
(cd "$work" && "$program" --help) | head -n 1 | grep -q -x 'Usage: zelmor FILE' || fail "zelmor --help gives no usage"
(cd "$work" && "$program" --version) | head -n 1 | grep -q -x "zelmor $version" || fail "zelmor --version is not zelmor $version"
[ "$(cat "$work/--help")" = "$(printf 'kept   \r')" ] || fail "zelmor --help changed the file named --help"
(cd "$work" && "$program" ./--help) || fail "zelmor ./--help ended with status $?"
cmp -s "$work/--help" <(printf 'kept\r\n') || fail "zelmor ./--help did not normalise the file named --help"
[ $failures -ne 0 ] || echo "ok: --help and --version answer, ./--help is a file"

[ $failures -eq 0 ] && echo "package: every check passed" || echo "package: $failures checks failed"
[ $failures -eq 0 ] || exit 1
end_stage
