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

# --- a private APT configuration that knows the source package ---------------------------
apt_dir=$cache/apt
apt_config() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
    : >"$apt_dir/sources.list"
    shopt -s nullglob
    for f in /etc/apt/sources.list.d/*.sources; do
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -nE 's/^deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
    done
    shopt -u nullglob
    cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::Cache::Archives "$apt_dir/archives";
APT::Get::Only-Source "true";
APT::Sandbox::User "root";
EOF
}

# The version the machine runs: its headers are the ones the engine compiles against.
version=$(dpkg-query -W -f='${Version}' libchipmunk-dev 2>/dev/null || true)
if [ -z "$version" ]; then
    $find_only && exit 0
    say "libchipmunk-dev is not installed (scripts/setup.sh installs it)"
    exit 1
fi
compiler=$(cc --version | head -n 1)
key=$( (echo "$version" "$compiler" "$cflags"; cat "$0") | sha256sum | cut -c1-16)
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

apt_config
export APT_CONFIG=$apt_dir/apt.conf
say "reading the source package lists"
apt-get update -qq -o Debug::NoLocking=1 >&2

# --- fetch and check ----------------------------------------------------------------------
work=$cache/$key/work
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
say "fetching chipmunk $version"
while read -r uri name _size hash; do
    uri=${uri//\'/}
    /usr/lib/apt/apt-helper -qq download-file "$uri" "$work/src/$name" "$hash" >&2 ||
        { say "could not fetch $name"; exit 1; }
done < <(apt-get source --print-uris -qq "chipmunk=$version")
dsc=$(ls "$work"/src/*.dsc)
awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' \
    "$dsc" >"$work/src/SHA256SUMS"
[ -s "$work/src/SHA256SUMS" ] || { say "$dsc lists no sha256 sums"; exit 1; }
(cd "$work/src" && sha256sum --quiet --ignore-missing -c SHA256SUMS >&2) ||
    { say "chipmunk $version does not match its .dsc"; exit 1; }
(cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" tree >/dev/null)
src=$work/src/tree

# --- build --------------------------------------------------------------------------------
# The engine gives the solver's message hook (cpMessage) a definition of its own, which sends
# the solver's warnings to the game's log. A program takes its own definition over a shared
# library's; over a static library's only when that one is weak.
sed -i -E '/^cpMessage\(/i __attribute__((weak))' "$src/src/chipmunk.c"
grep -B2 '^cpMessage(' "$src/src/chipmunk.c" | grep -q 'weak' ||
    { say "Chipmunk's cpMessage was not found to make it weak"; exit 1; }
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
