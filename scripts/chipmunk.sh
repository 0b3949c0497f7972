#!/usr/bin/env bash
# Builds Chipmunk 7 from Debian's own source package without its debug checks (Debian builds it
# with them: it checks every call and prints a banner on the first physics world), as a static,
# position-independent library, and prints the install prefix on its last line.
#   bash scripts/chipmunk.sh          fetch, check and build when no build of this version is kept
#   bash scripts/chipmunk.sh --find   only print the kept build's prefix (nothing when none is)
# The source comes through a private APT configuration (the machine's own deb lines turned into
# deb-src lines, with its lists in the cache folder), so the machine's sources stay as they are;
# every file the .dsc names is checked against the sha256 it gives. A finished build is kept in
# $TOVAN_CHIPMUNK_CACHE (default ~/.cache/tovan/chipmunk) under a key made of the source
# version, the compiler, the flags and this script: a machine builds it once, and every
# checkout, build tree and CI run after that reuses it. The CMake build links it when it is
# there and Debian's shared library otherwise. JOBS=N sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cache=${TOVAN_CHIPMUNK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovan/chipmunk}
find_only=false
[ "${1:-}" = "--find" ] && find_only=true

say() { echo "chipmunk: $*" >&2; }

cflags="-O2 -DNDEBUG -fPIC"

# shellcheck source=scripts/debian_source.sh
source scripts/debian_source.sh

# The version the machine runs: its headers are the ones the engine compiles against.
version=$(dpkg-query -W -f='${Version}' libchipmunk-dev 2>/dev/null || true)
if [ -z "$version" ]; then
    $find_only && exit 0
    say "libchipmunk-dev is not installed (scripts/setup.sh installs it)"
    exit 1
fi
compiler=$(cc --version | head -n 1)
key=$( (echo "$version" "$compiler" "$cflags"; cat "$0" scripts/debian_source.sh) | sha256sum | cut -c1-16)
prefix=$cache/$key/prefix

if [ -f "$cache/$key/done" ]; then
    $find_only || say "Chipmunk $version without debug checks is built ($cache/$key)"
    echo "$prefix"
    exit 0
fi
$find_only && exit 0

# Two checkouts may build at once: one builds, the other waits for it and takes its result.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$cache/$key/done" ]; then
    echo "$prefix"
    exit 0
fi

debian_apt "$cache/apt"

# --- fetch and check ----------------------------------------------------------------------
work=$cache/$key/work
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
say "fetching chipmunk $version"
debian_fetch chipmunk "$version" "$work/src"
dsc=$(ls "$work"/src/*.dsc)
(cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" tree >/dev/null)
src=$work/src/tree

# --- build --------------------------------------------------------------------------------
chipmunk_weak_message "$src"
say "building Chipmunk $version without debug checks"
log=$work/build.log
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$cflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON \
    -DINSTALL_STATIC=ON -DINSTALL_DEMOS=OFF >"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
cmake --build "$work/build" -j "$jobs" >>"$log" 2>&1 || { tail -n 60 "$log" >&2; exit 1; }
cmake --install "$work/build" >>"$log" 2>&1 || { tail -n 30 "$log" >&2; exit 1; }
ls "$prefix"/lib*/libchipmunk.a >/dev/null 2>&1 || { say "no libchipmunk.a was installed"; exit 1; }
# The banner is printed only where the debug checks are compiled in.
if grep -aq "Debug Enabled" "$prefix"/lib*/libchipmunk.a; then
    say "the build still has its debug checks"
    exit 1
fi
rm -rf "$work"
touch "$cache/$key/done"
say "Chipmunk $version without debug checks is built ($cache/$key)"
echo "$prefix"
