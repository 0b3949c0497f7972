#!/usr/bin/env python3
"""Assembles the browser build's site: the page, tovan.js and tovan.wasm (and tovan-simd.js and
tovan-simd.wasm, the build with SIMD), and the content pack
cut into bundles by the screens that open each file, so that the page fetches the world map's
files before the game starts and each stage's files when the player enters it.

    python3 web/assemble.py --pack PACK --screens LIST --game DIR --page DIR --out SITE

LIST is the generator's list beside the pack: one file a line, the routing codes of the screens
that open it (0 the world map, 1..5 the runner stages, 6..10 the boss stages), a tab, its path.
A file the map opens goes with the map (fetched first, and kept for the whole run); any other
goes in the bundle of exactly the screens that open it, so a file two stages share is fetched
once, with whichever of them comes first. The bundles are named after their content, so a
browser may keep them for good; content.json, which names them, is fetched fresh each time.
Every file that shrinks gets a gzip copy beside it (and a brotli one where Debian's brotli is
installed), which web/serve.py serves to a browser that accepts it.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import zlib

CONTENT = 'content'   # the bundles' folder in the site
INDEX = 'content.json'
SCREENS = 11          # routing codes 0..10
# A compressed copy is kept only when it saves at least this share of the file.
WORTH = 0.05
# Brotli's best for the page and the game's code; the bundles, mostly pictures and sounds that
# are compressed already, gain 1 % from it at thirty times the time.
BEST, BUNDLES = 11, 9


def read_list(path):
    files = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line:
                continue
            codes, tab, name = line.partition('\t')
            screens = sorted({int(c) for c in codes.split()}) if tab else []
            if not name or not screens or any(c < 0 or c >= SCREENS for c in screens):
                sys.exit('assemble: %s:%d: not "CODES<tab>PATH": %r' % (path, number, line))
            files.append((name, screens))
    return files


def bundle_key(screens):
    """The screens whose entry fetches a file: the map alone for anything the map opens."""
    return (0,) if 0 in screens else tuple(screens)


def make_bundles(pack, files):
    by_key = {}
    for name, screens in files:
        by_key.setdefault(bundle_key(screens), []).append(name)
    bundles = []
    for key in sorted(by_key, key=lambda k: (len(k) > 1, k)):
        names = sorted(by_key[key])
        parts, entries = [], []
        for name in names:
            with open(os.path.join(pack, name), 'rb') as f:
                data = f.read()
            parts.append(data)
            entries.append([name, len(data)])
        data = b''.join(parts)
        stem = 'group-' + '-'.join(str(c) for c in key)
        digest = hashlib.sha256(data).hexdigest()[:16]
        bundles.append({'name': stem, 'screens': list(key),
                        'url': '%s/%s.%s.pack' % (CONTENT, stem, digest),
                        'size': len(data), 'crc32': zlib.crc32(data), 'files': entries,
                        'data': data})
    return bundles


def compress(path, brotli, quality):
    """Writes PATH.gz (and PATH.br) where it shrinks the file; returns {encoding: bytes}."""
    with open(path, 'rb') as f:
        data = f.read()
    sizes = {}
    packed = gzip.compress(data, compresslevel=9, mtime=0)
    if len(packed) < len(data) * (1 - WORTH):
        with open(path + '.gz', 'wb') as f:
            f.write(packed)
        sizes['gzip'] = len(packed)
    if brotli:
        subprocess.run([brotli, '--quality=%d' % quality, '--force', '--output=' + path + '.br',
                        path], check=True)
        if os.path.getsize(path + '.br') < len(data) * (1 - WORTH):
            sizes['br'] = os.path.getsize(path + '.br')
        else:
            os.remove(path + '.br')
    return sizes


def main():
    parser = argparse.ArgumentParser(description='Assembles the browser build of Tovan.')
    parser.add_argument('--pack', required=True, help='the content pack')
    parser.add_argument('--screens', required=True, help='the list beside the pack')
    parser.add_argument('--game', required=True,
                        help='the folder with tovan.js, tovan.wasm and their SIMD build')
    parser.add_argument('--page', required=True, help='the page (web/page)')
    parser.add_argument('--out', required=True, help='the site to write')
    args = parser.parse_args()

    files = read_list(args.screens)
    listed = {name for name, _ in files}
    for root, _, names in os.walk(args.pack):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), args.pack).replace(os.sep, '/')
            if not name.startswith('.') and rel not in listed:
                sys.exit('assemble: %s is in the pack but not in %s' % (rel, args.screens))
    bundles = make_bundles(args.pack, files)

    # A new site each time: no bundle or compressed copy of an older build stays behind.
    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(os.path.join(args.out, CONTENT))
    copied = []
    for folder, names in ((args.page, sorted(os.listdir(args.page))),
                          (args.game, ['tovan.js', 'tovan.wasm', 'tovan-simd.js',
                                       'tovan-simd.wasm'])):
        for name in names:
            shutil.copyfile(os.path.join(folder, name), os.path.join(args.out, name))
            copied.append(name)
    index = {'bundles': [], 'screens': []}
    for b in bundles:
        with open(os.path.join(args.out, b['url']), 'wb') as f:
            f.write(b['data'])
        index['bundles'].append({k: v for k, v in b.items() if k != 'data'})
    for code in range(SCREENS):
        index['screens'].append([i for i, b in enumerate(bundles) if code in b['screens']])
    with open(os.path.join(args.out, INDEX), 'w', encoding='utf-8') as f:
        json.dump(index, f, separators=(',', ':'))
    copied.append(INDEX)

    brotli = shutil.which('brotli')
    report = []
    for name in copied + [b['url'] for b in bundles]:
        path = os.path.join(args.out, name)
        quality = BUNDLES if name.startswith(CONTENT + '/') else BEST
        report.append((name, os.path.getsize(path), compress(path, brotli, quality)))

    def line(name, size, packed):
        smallest = min([size] + list(packed.values()))
        return '  %-44s %9d bytes, %9d as sent' % (name, size, smallest)

    # A browser fetches one of the two programs: the SIMD one where it runs SIMD, as every
    # current one does (the larger of the two).
    first = [r for r in report
             if not r[0].startswith(CONTENT + '/') and r[0] not in ('tovan.js', 'tovan.wasm')]
    first.append(next(r for r in report if r[0] == bundles[0]['url']))
    print('web: the first download (the page, the game and the world map\'s files):')
    for r in first:
        print(line(*r))
    total = sum(min([r[1]] + list(r[2].values())) for r in first)
    print('  %-44s %9s        %9d as sent' % ('in all', '', total))
    print('web: each stage\'s bundles:')
    for r in report:
        if r[0].startswith(CONTENT + '/') and r[0] != bundles[0]['url']:
            print(line(*r))


if __name__ == '__main__':
    main()
