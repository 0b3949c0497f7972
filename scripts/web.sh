#!/usr/bin/env bash
# Builds the game for the browser and serves it on http://127.0.0.1:8080/:
#   bash scripts/web.sh                     build everything, then serve
#   bash scripts/web.sh --host 0.0.0.0      serve to the network too (prints the addresses)
#   bash scripts/web.sh --port N            another port
#   bash scripts/web.sh --build-only        build and assemble the page, do not serve
# The native tree (build/) makes the content pack and the page's icons; scripts/web_libs.sh
# builds the libraries from Debian's source packages once per machine (cached); emscripten
# builds the game in build-web/tree/, and build-web/site/ is the page with the game and its
# content bundles beside it (web/assemble.py) and the service worker that keeps them offline
# (web/offline.py). The game is there twice: tovan.wasm, plain WebAssembly, and
# tovan-simd.wasm, the same game with pixman's SIMD paths, which the page loads where the browser
# runs WebAssembly SIMD (?simd=0 asks for the plain one).
# JOBS=N sets the parallel jobs; CI=true makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."

host=127.0.0.1
port=8080
serve=true
while [ $# -gt 0 ]; do
    case "$1" in
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build-only) serve=false; shift ;;
    *) echo "web.sh: unknown argument $1 (--host H, --port N, --build-only)" >&2; exit 2 ;;
    esac
done

bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# emscripten's tools run under node and look for its modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The content pack, from the native tree (made if it is missing or stale).
if [ ! -f build/CMakeCache.txt ]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOVAN_WERROR=$werror >/dev/null
fi
cmake --build build -j "$jobs" --target tovan_content_pack tovan_page_icons
pack=$PWD/build/content/pack

libs=$(JOBS=$jobs bash scripts/web_libs.sh build-web/libs | tail -n 1)

tree=build-web/tree
# A tree configured with another set of libraries (another key) is configured again.
if ! grep -qx "CMAKE_PREFIX_PATH:UNINITIALIZED=$libs" "$tree/CMakeCache.txt" 2>/dev/null; then
    PKG_CONFIG_LIBDIR=$libs/lib/pkgconfig PKG_CONFIG_PATH='' emcmake cmake -S . -B "$tree" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$libs" -DCMAKE_FIND_ROOT_PATH="$libs" \
        -DTOVAN_WERROR=$werror -DTOVAN_WEB_SIMD_PIXMAN="$libs/simd/lib/libpixman-1.a" >/dev/null
fi
PKG_CONFIG_LIBDIR=$libs/lib/pkgconfig PKG_CONFIG_PATH='' cmake --build "$tree" -j "$jobs" \
    --target tovan_web tovan_web_simd

site=build-web/site
# The page, the game and the pack cut into bundles by screen, each with its compressed copies.
python3 web/assemble.py --pack "$pack" --screens build/content/pack-screens.txt \
    --game "$tree"/web --page web/page --out "$site"
cp build/content/page-icons/*.png "$site"/
# Last: the service worker lists what the folder serves, with a version from its contents.
python3 web/offline.py "$site"
echo "web: the page is in $site"

if $serve; then
    exec python3 web/serve.py "$site" --host "$host" --port "$port"
fi
