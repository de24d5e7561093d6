#!/usr/bin/env bash
# Installing and packaging. The manual page renders without warnings. From the optimised build the
# README installs, `cmake --install --strip` puts a stripped, hardened program and the compressed
# page, copyright and changelog in place, with the page's FILES following the prefix, and ZELMOR.COM
# and zelmor.exe in share/zelmor/. dpkg-buildpackage -us -uc builds the source package of debian/ in a scratch copy
# of the tree (the tree itself stays as it is): zelmor for this architecture, depending on libc6
# alone and passing hardening-check, and zelmor-dos for all, holding what the installation puts in
# share/zelmor/; lintian passes the source and the binary packages without an error or a warning.
# dpkg installs both into a scratch root, and the installed program answers --help and --version,
# normalises a file named --help and passes the tests of debian/tests, run as autopkgtest runs them.
#
# Its parts, in order: the checks of a manual page and of a file, run on the page's source; the
# build and its compile flags; the checks of an installation (a stripped program, gzip headers, the
# page's FILES), run on two, under /usr and elsewhere; the source package's build and lintian; the
# packages' fields and contents, the copyright file, changelog and hardening-check; dpkg's
# installation and the installed program's runs.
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

# The README's build: Release, the DOS and Windows programs beside the Linux one.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZELMOR_WITH_WINDOWS=ON >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
dos_program=$PWD/build-package/dos/ZELMOR.COM
expect_file "$dos_program"
expect_file "$PWD/build-package/windows/zelmor.exe"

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

# The Linux program's files; the DOS program, in share/zelmor/, is checked apart.
check_program_files() {
  local root=$1 prefix=$2
  expect_file "$root$prefix/bin/zelmor"
  expect_file "$root$prefix/share/man/man1/zelmor.1.gz"
  expect_file "$root$prefix/share/bash-completion/completions/zelmor"
  expect_file "$root$prefix/share/doc/zelmor/copyright"
  expect_file "$root$prefix/share/doc/zelmor/changelog.gz"
  check_stripped "$root$prefix/bin/zelmor"
  check_gzip_header "$root$prefix/share/man/man1/zelmor.1.gz"
  check_gzip_header "$root$prefix/share/doc/zelmor/changelog.gz"
  check_page_names "$root$prefix/share/man/man1/zelmor.1.gz" "$prefix/share/zelmor/ZELMOR.COM"
}

installed=$scratch/installed
DESTDIR=$installed cmake --install build-package --prefix /usr --strip >/dev/null
check_program_files "$installed" /usr
expect_file "$installed/usr/share/zelmor/ZELMOR.COM"
expect_file "$installed/usr/share/zelmor/zelmor.exe"
elsewhere=$scratch/elsewhere
cmake --install build-package --prefix "$elsewhere" --strip >/dev/null
check_program_files "" "$elsewhere"
expect_file "$elsewhere/share/zelmor/ZELMOR.COM"
expect_file "$elsewhere/share/zelmor/zelmor.exe"

# The copyright file is Debian's machine-readable one, its licence the text of LICENSE.
licence_in() {
  awk '/^License: Expat$/ { start = NR } { line[NR] = $0 } END { for (i = start + 1; i <= NR; i++) print line[i] }' "$1" |
    sed -e 's/^ //' -e 's/^\.$//'
}
if grep -q -x 'Copyright: 2026 The zelmor developers' debian/copyright && grep -q 'MIT licence' debian/copyright &&
  cmp -s <(licence_in debian/copyright) <(sed -n '/^Permission/,$p' LICENSE); then
  echo "ok: debian/copyright gives the MIT licence of LICENSE"
else
  fail "debian/copyright does not give the licence of LICENSE"
fi

for tool in dpkg-buildpackage dpkg-deb dpkg-parsechangelog dh; do
  if ! have "$tool"; then
    [ $failures -eq 0 ] || exit 1
    skip_stage "the Debian packages: $tool (packages dpkg-dev and debhelper) is not installed"
  fi
done

# The source package's build, in a copy of what the tree holds but its builds and what git ignores,
# made in the build folder: the tests that run the program as a second user reach it there as they
# reach the tree's own builds. dpkg-buildpackage puts the packages beside the copy.
version=$(dpkg-parsechangelog -S Version)
architecture=$(dpkg --print-architecture)
packages=$PWD/build-package/debian-packages
rm -rf "$packages"
source=$packages/zelmor-$version
mkdir -p "$source"
list_tree() {
  # git's list only when the tree is a checkout of its own, not a folder inside another one.
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
      [ ! -e "$file" ] || printf '%s\0' "$file"
    done
  else
    find . -path './build*' -prune -o ! -type d -printf '%P\0'
  fi
}
list_tree | tar --null -T - -cf - | tar -x -C "$source"
if (cd "$source" && dpkg-buildpackage -us -uc -j"$(nproc)") >"$scratch/build.log" 2>&1; then
  echo "ok: dpkg-buildpackage -us -uc builds the packages ($(grep -c '^dpkg-deb: building package' "$scratch/build.log") of them)"
else
  tail -80 "$scratch/build.log"
  fail "dpkg-buildpackage could not build the packages (the end of its log above)"
  exit 1
fi
changes=$packages/zelmor_${version}_${architecture}.changes
program_package=$packages/zelmor_${version}_${architecture}.deb
dos_package=$packages/zelmor-dos_${version}_all.deb
expect_file "$program_package"
expect_file "$dos_package"

if have lintian; then
  # Every tag lintian knows, information and pedantic ones too, is shown; errors and warnings fail.
  # The .changes file names the source package and every binary one.
  status=0
  lintian --fail-on error,warning --info --display-info --pedantic "$changes" >"$scratch/lintian" 2>&1 || status=$?
  echo "lintian --info --display-info --pedantic $(basename "$changes"): status $status"
  grep -v 'running with root privileges' "$scratch/lintian" || true
  if [ $status -eq 0 ]; then
    echo "ok: lintian reports no error and no warning on the source and the binary packages"
  else
    fail "lintian reports errors or warnings (above)"
  fi
else
  skip_part "lintian: it is not installed (package lintian)"
fi

field() {
  dpkg-deb --field "$1" "$2"
}
for package in "$program_package" "$dos_package"; do
  echo "$(basename "$package"):"
  dpkg-deb --contents "$package"
  [ "$(field "$package" Section)" = utils ] || fail "$package: Section is '$(field "$package" Section)'"
  [ -n "$(field "$package" Maintainer)" ] || fail "$package: no Maintainer"
  [ -n "$(field "$package" Description)" ] || fail "$package: no Description"
  [ "$(field "$package" Version)" = "$version" ] || fail "$package: Version is '$(field "$package" Version)'"
done
[ "$(field "$program_package" Architecture)" = "$architecture" ] ||
  fail "zelmor is for '$(field "$program_package" Architecture)', not $architecture"
[ "$(field "$dos_package" Architecture)" = all ] || fail "zelmor-dos is for '$(field "$dos_package" Architecture)', not all"
# The program needs the C library alone: no C++ runtime.
if [[ "$(field "$program_package" Depends)" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]]; then
  echo "ok: Depends: $(field "$program_package" Depends)"
else
  fail "Depends is '$(field "$program_package" Depends)', not libc6 alone"
fi

unpacked=$scratch/unpacked
dpkg-deb -x "$program_package" "$unpacked"
check_program_files "$unpacked" /usr
zcat "$unpacked/usr/share/man/man1/zelmor.1.gz" >"$scratch/zelmor.1"
check_manual_page "$scratch/zelmor.1"
[ ! -e "$unpacked/usr/share/zelmor" ] || fail "zelmor holds usr/share/zelmor, which is zelmor-dos's"
unpacked_dos=$scratch/unpacked-dos
dpkg-deb -x "$dos_package" "$unpacked_dos"
# zelmor-dos holds what the installation puts in share/zelmor/, the same files with the same bytes.
if diff -r "$installed/usr/share/zelmor" "$unpacked_dos/usr/share/zelmor"; then
  echo "ok: zelmor-dos holds the programs of share/zelmor/ that were built here: $(find "$installed/usr/share/zelmor" -type f -printf '%P\n' | sort | paste -s -d ' ')"
else
  fail "zelmor-dos's usr/share/zelmor differs from the installation's (above)"
fi
for folder in "$unpacked/usr/share/doc/zelmor" "$unpacked_dos/usr/share/doc/zelmor-dos"; do
  cmp -s debian/copyright "$folder/copyright" || fail "$folder/copyright is not debian/copyright"
  changelog_version=$(dpkg-parsechangelog -l "$folder/changelog.gz" -S Version 2>&1) || true
  [ "$changelog_version" = "$version" ] || fail "$folder/changelog.gz gives version '$changelog_version', not $version"
done
[ $failures -ne 0 ] || echo "ok: both packages hold debian/copyright and the changelog of version $version"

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
# installs only as root; otherwise the unpacked packages stand for the installed ones.
root=$unpacked
if [ "$(id -u)" -ne 0 ]; then
  skip_part "not root: dpkg's installation into a scratch root (the unpacked packages are run instead)"
  dpkg-deb -x "$dos_package" "$root"
else
  root=$scratch/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  if dpkg --root="$root" --log=/dev/null --force-depends --install "$program_package" "$dos_package" >"$scratch/dpkg.log" 2>&1 &&
    dpkg --root="$root" --status zelmor | grep -qx "Status: install ok installed" &&
    dpkg --root="$root" --status zelmor-dos | grep -qx "Status: install ok installed"; then
    echo "ok: dpkg installs both packages"
  else
    fail "dpkg could not install the packages:"
    cat "$scratch/dpkg.log"
  fi
  expect_file "$root/usr/bin/zelmor"
  expect_file "$root/usr/share/zelmor/ZELMOR.COM"
fi

# --help and --version are answered on standard output and touch nothing; ./--help is a file.
program=$root/usr/bin/zelmor
work=$scratch/work
mkdir -p "$work"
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

# The tests of debian/tests/control, as autopkgtest runs them: from the top of the source, the
# installed programs (the Linux one on the path, ZELMOR.COM named by ZELMOR_DOS_PROGRAM), a
# scratch folder in AUTOPKGTEST_TMP, and anything on standard error a failure (no test allows it).
# A test whose other packages (DOSBox) this machine lacks is left out.
# Each stanza of the file gives one line: its tests, then a tab and its Depends.
mapfile -t stanzas < <(awk -v RS= -F '\n' '{
  tests = ""; depends = ""
  for (i = 1; i <= NF; i++) {
    if ($i ~ /^Tests:/) tests = substr($i, 7)
    if ($i ~ /^Depends:/) depends = substr($i, 9)
  }
  print tests "\t" depends
}' debian/tests/control)
for stanza in "${stanzas[@]}"; do
  missing=()
  for needed in $(cut -f 2 <<<"$stanza" | tr ',' ' '); do
    case $needed in
      zelmor | zelmor-dos) ;;
      *) dpkg-query -W -f='${Status}' "$needed" 2>/dev/null | grep -q "install ok installed" || missing+=("$needed") ;;
    esac
  done
  for name in $(cut -f 1 <<<"$stanza" | tr ',' ' '); do
    if [ ${#missing[@]} -gt 0 ]; then
      skip_part "debian/tests/$name: ${missing[*]} is not installed"
      continue
    fi
    mkdir "$scratch/autopkgtest-$name"
    status=0
    (cd "$source" && PATH=$root/usr/bin:$PATH ZELMOR_DOS_PROGRAM=$root/usr/share/zelmor/ZELMOR.COM \
      AUTOPKGTEST_TMP=$scratch/autopkgtest-$name "debian/tests/$name" 2>"$scratch/autopkgtest-$name.err") || status=$?
    if [ $status -eq 0 ] && [ ! -s "$scratch/autopkgtest-$name.err" ]; then
      echo "ok: debian/tests/$name passes"
    else
      cat "$scratch/autopkgtest-$name.err"
      fail "debian/tests/$name ended with status $status (its standard error above)"
    fi
  done
done

[ $failures -eq 0 ] && echo "package: every check passed" || echo "package: $failures checks failed"
[ $failures -eq 0 ] || exit 1
end_stage
