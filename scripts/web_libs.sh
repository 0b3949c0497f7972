#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, libpng, freetype, SDL2, SDL2_image, SDL2_ttf,
# SDL2_mixer, Chipmunk, pugixml, pixman) from Debian's own source packages with emscripten, into
# a prefix, and prints that prefix's path on its last line. pixman is built twice: plain C in the
# prefix, and with its SSE2 and SSSE3 paths compiled to WebAssembly SIMD (our patch,
# scripts/patches/pixman-wasm-simd.patch) in its simd/ folder, with pixman's own test programs
# in simd/tests/ (scripts/web_pixman_tests.sh runs them).
#   bash scripts/web_libs.sh [PREFIX_LINK]
# The sources come through a private APT configuration (the machine's own deb lines turned into
# deb-src lines, its lists and caches in the cache folder), so the machine's sources stay as they
# are. Every file a .dsc names is checked against the sha256 the .dsc gives before it is used.
# A finished prefix is kept in $TOVAN_WEB_LIBS_CACHE (default ~/.cache/tovan/web-libs) under a key
# made of the source versions, the emscripten version, the flags and this script: a machine
# builds a set once, and every checkout and CI run after it reuses it. PREFIX_LINK, when given,
# becomes a symbolic link to the prefix (the web build tree keeps one).
# JOBS=N sets the parallel jobs of each library's build (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
cache=${TOVAN_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovan/web-libs}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

packages=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer chipmunk pugixml
    pixman)
# The flags every library is compiled with; the game's own build uses the same.
cflags="-O2"

say() { echo "web-libs: $*" >&2; }

# shellcheck source=scripts/debian_source.sh
source scripts/debian_source.sh
debian_apt "$cache/apt"

version_of() {  # the newest version of a source package the lists know
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}
versions=""
for p in "${packages[@]}"; do
    v=$(version_of "$p")
    [ -n "$v" ] || { say "no source package $p in the lists"; exit 1; }
    versions+="$p=$v "
done
# All of its output read: emcc fails on a pipe closed before it has written it all.
emcc_version=$(emcc --version | sed -n 1p)
pixman_patch=scripts/patches/pixman-wasm-simd.patch
key=$( (echo "$versions" "$emcc_version" "$cflags"
    cat "$0" scripts/debian_source.sh "$pixman_patch") | sha256sum | cut -c1-16)
prefix=$cache/$key/prefix

link_prefix() {
    if [ -n "${1:-}" ]; then
        mkdir -p "$(dirname "$1")"
        ln -sfn "$prefix" "$1"
    fi
    echo "$prefix"
}

if [ -f "$cache/$key/done" ]; then
    say "libraries for the browser are built ($cache/$key)"
    link_prefix "${1:-}"
    exit 0
fi

# Two checkouts may build at once: one builds, the other waits for it and takes its result.
exec 9>"$cache/.lock"
flock 9
if [ -f "$cache/$key/done" ]; then
    link_prefix "${1:-}"
    exit 0
fi

# --- fetch and check ----------------------------------------------------------------------
work=$cache/$key/work
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/lib/pkgconfig" "$prefix/include"
fetch() {  # package version [orig]
    debian_fetch "$1" "$2" "$work/src/$1" "${3:-}"
}
unpack() {  # package: the patched source tree (dpkg-source), printed
    local dir=$work/src/$1
    (cd "$dir" && dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    echo "$dir/tree"
}
unpack_orig() {  # package [tree name]: the upstream tarball alone, printed
    local dir=$work/src/$1 tree=${2:-tree}
    mkdir -p "$dir/$tree"
    tar -xf "$(ls "$dir"/*.orig.tar.*)" -C "$dir/$tree" --strip-components=1
    echo "$dir/$tree"
}
for entry in $versions; do
    p=${entry%%=*}
    say "fetching $p ${entry#*=}"
    # pixman builds from its upstream tarball alone: the archive's diff adds nothing the
    # browser build needs (and is not on every mirror).
    fetch "$p" "${entry#*=}" "$([ "$p" = pixman ] && echo orig)"
done

# --- build --------------------------------------------------------------------------------
export CFLAGS="$cflags" CXXFLAGS="$cflags"
# configure scripts run the programs they test under node, whose fetch (on by default from node
# 18) takes the loader's file name for an address.
export NODE_OPTIONS=--no-experimental-fetch
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
cmake_build() {  # source dir, cmake options...: an emcmake build installed into the prefix
    local src=$1
    shift
    local b=$src/build-web
    emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1 ||
        { cat "$b.log" >&2; exit 1; }
    cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 || { tail -n 60 "$b.log" >&2; exit 1; }
    cmake --install "$b" >>"$b.log" 2>&1 || { tail -n 30 "$b.log" >&2; exit 1; }
}
pc_file() {  # name description requires libs: a pkg-config file for a library that installs none
    cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $2
Version: ${5:-0}
Requires: $3
Libs: -L\${libdir} $4
Cflags: -I\${includedir}/SDL2
EOF
}

say "building zlib"
src=$(unpack zlib)
(cd "$src" && emconfigure ./configure --static --prefix="$prefix" >"$src.log" 2>&1 &&
    emmake make -j "$jobs" libz.a >>"$src.log" 2>&1 && emmake make install >>"$src.log" 2>&1) ||
    { tail -n 40 "$src.log" >&2; exit 1; }

say "building libpng"
cmake_build "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW

say "building freetype"
cmake_build "$(unpack freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include"

say "building SDL2"
cmake_build "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF
sdl_version=$(version_of libsdl2 | sed -E 's/^[0-9]+://; s/[-+].*//')

say "building SDL2_image"
cmake_build "$(unpack libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TESTS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include"
pc_file SDL2_image "image loading for SDL2" "sdl2" "-lSDL2_image -lpng16 -lz" "$sdl_version"

say "building SDL2_ttf"
cmake_build "$(unpack libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_FREETYPE=ON \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
pc_file SDL2_ttf "fonts for SDL2" "sdl2" "-lSDL2_ttf -lfreetype -lz" "$sdl_version"

say "building SDL2_mixer"
cmake_build "$(unpack libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON
pc_file SDL2_mixer "sound mixing for SDL2" "sdl2" "-lSDL2_mixer" "$sdl_version"

say "building Chipmunk"
src=$(unpack chipmunk)
chipmunk_weak_message "$src"
cmake_build "$src" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON \
    -DINSTALL_STATIC=ON -DINSTALL_DEMOS=OFF

say "building pugixml"
cmake_build "$(unpack pugixml)" -DPUGIXML_BUILD_TESTS=OFF

# pixman: into PREFIX, from TREE, with the configure options given after them.
pixman_build() {  # tree prefix options...
    local src=$1 to=$2
    shift 2
    (cd "$src" && emconfigure ./configure --prefix="$to" --disable-shared --enable-static \
        --disable-openmp --disable-mmx --disable-vmx --disable-arm-simd --disable-arm-neon \
        --disable-gtk --disable-libpng --disable-timers "$@" >"$src.log" 2>&1 &&
        emmake make -j "$jobs" -C pixman >>"$src.log" 2>&1 &&
        emmake make -C pixman install >>"$src.log" 2>&1 &&
        mkdir -p "$to/lib/pkgconfig" && install -m 644 pixman-1.pc "$to/lib/pkgconfig/") ||
        { tail -n 40 "$src.log" >&2; exit 1; }
}

say "building pixman"
pixman_build "$(unpack_orig pixman)" "$prefix" --disable-sse2 --disable-ssse3

say "building pixman with WebAssembly SIMD, and its tests"
src=$(unpack_orig pixman simd)
patch -d "$src" -p1 -s --no-backup-if-mismatch <"$pixman_patch" ||
    { say "$pixman_patch does not apply to pixman"; exit 1; }
# The patch edits configure.ac beside configure: what is made from configure.ac is made newer
# again, so that make does not ask for autoconf and automake.
touch "$src/aclocal.m4"
touch "$src/configure" "$src/config.h.in"
find "$src" -name Makefile.in -exec touch {} +
CFLAGS="$cflags -msimd128" pixman_build "$src" "$prefix/simd" --enable-sse2 --enable-ssse3 \
    SSE2_CFLAGS="-msimd128 -msse2" SSSE3_CFLAGS="-msimd128 -mssse3"
# pixman's test programs, for node: every one but thread-test (no threads here) and
# fence-image-self-test (it forks to test the test harness). Linked to the archive itself, as
# libtool would add the threads flag pixman's configure found.
tests=$(sed -n '/^TESTPROGRAMS/,/NULL/p' "$src/test/Makefile.sources" | tr -d '\\' |
    grep -vwE 'TESTPROGRAMS|NULL|thread-test|fence-image-self-test' | xargs)
(cd "$src" && CFLAGS="$cflags -msimd128" emmake make -j "$jobs" -C test $tests PTHREAD_CFLAGS= \
    PTHREAD_LDFLAGS= LDADD="libutils.la ../pixman/.libs/libpixman-1.a -lm" \
    TESTPROGS_EXTRA_LDFLAGS="-sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1" >>"$src.log" 2>&1) ||
    { tail -n 40 "$src.log" >&2; exit 1; }
mkdir -p "$prefix/simd/tests"
for t in $tests; do
    install -m 644 "$src/test/$t" "$prefix/simd/tests/$t.js"
    install -m 644 "$src/test/$t.wasm" "$prefix/simd/tests/"
done
echo "$tests" | tr ' ' '\n' >"$prefix/simd/tests/list"

echo "$versions" >"$cache/$key/versions"
rm -rf "$work"
touch "$cache/$key/done"
say "libraries for the browser are built ($cache/$key)"
link_prefix "${1:-}"
