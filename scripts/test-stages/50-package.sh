#!/usr/bin/env bash
# Installing and packaging: the manual page renders without warnings, `cmake --install` and
# `cpack -G DEB` put the files in place, dpkg installs the package into a scratch root, and the
# installed program normalises the sample file.
set -euo pipefail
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
  else
    echo "skipping the man check of $page: man (package man-db) is not installed"
  fi
  if have groff; then
    renders_cleanly "groff -ww -man -z $page" groff -ww -man -z "$page"
  else
    echo "skipping the groff check of $page: groff (package groff-base) is not installed"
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

# The tree builds the DOS program beside the Linux one, and the package holds both.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-package -j "$(nproc)" >/dev/null
dos_program=$PWD/build-package/dos/ZELMOR.COM
expect_file "$dos_program"

installed=$scratch/installed
DESTDIR=$installed cmake --install build-package --prefix /usr >/dev/null
expect_file "$installed/usr/bin/zelmor"
expect_file "$installed/usr/share/man/man1/zelmor.1"
[ -z "$dos_program" ] || expect_file "$installed/usr/share/zelmor/ZELMOR.COM"

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! have "$tool"; then
    echo "skipping the Debian package: $tool (package dpkg-dev) is not installed"
    [ $failures -eq 0 ]
    exit
  fi
done

rm -f build-package/zelmor_*.deb
(cd build-package && cpack -G DEB >/dev/null)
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
case "$(field Depends)" in
  *libc6*) echo "ok: Depends: $(field Depends)" ;;
  *) fail "Depends is '$(field Depends)', without libc6 from dpkg-shlibdeps" ;;
esac

unpacked=$scratch/unpacked
dpkg-deb -x "$package" "$unpacked"
expect_file "$unpacked/usr/bin/zelmor"
expect_file "$unpacked/usr/share/man/man1/zelmor.1"
check_manual_page "$unpacked/usr/share/man/man1/zelmor.1"
if [ -n "$dos_program" ]; then
  if cmp -s "$dos_program" "$unpacked/usr/share/zelmor/ZELMOR.COM"; then
    echo "ok: the package holds the DOS program that was built"
  else
    fail "usr/share/zelmor/ZELMOR.COM is missing or not the one built"
  fi
fi

# A real installation by dpkg, into a root of its own whose database knows no other package.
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

[ $failures -eq 0 ] && echo "package: every check passed" || echo "package: $failures checks failed"
[ $failures -eq 0 ]
