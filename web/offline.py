#!/usr/bin/env python3
"""Writes the service worker of an assembled page: the worker (web/page/tovan-worker.js) with
the list of every file the folder serves, each with its size and SHA-256, and a version made
from all of them, so that each new build is a new worker and the browser takes it.

    python3 web/offline.py DIR

Run by scripts/web.sh once the folder holds the page and the game; run again after changing any
file in it. Hidden files, the worker itself, test output (tests/, screenshots/) and the
compressed copies the server sends in a file's place (FILE.gz, FILE.br beside FILE) are not
listed: a file is listed by its own name and bytes, which is what the browser receives.
"""
import argparse
import hashlib
import json
import os
import sys

WORKER = 'tovan-worker.js'
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'page', WORKER)
# The line of the template that the list replaces.
MARK = 'const BUILD = { version: \'\', files: [] };'
SKIPPED_FOLDERS = {'tests', 'screenshots'}
COPIES = ('.gz', '.br')  # compressed copies of a file beside it (web/assemble.py)


def served_files(site):
    """(URL path relative to the page, file path) of every file the folder serves, sorted."""
    found = []
    for folder, subfolders, names in os.walk(site):
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith('.') and d not in SKIPPED_FOLDERS)
        for name in names:
            path = os.path.join(folder, name)
            url = os.path.relpath(path, site).replace(os.sep, '/')
            copy_of = next((path[:-len(e)] for e in COPIES if name.endswith(e)), None)
            if (name.startswith('.') or url == WORKER or not os.path.isfile(path) or
                    (copy_of and os.path.isfile(copy_of))):
                continue
            found.append((url, path))
    return sorted(found)


def file_entry(url, path):
    digest = hashlib.sha256()
    size = 0
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            digest.update(block)
            size += len(block)
    return {'url': url, 'size': size, 'sha256': digest.hexdigest()}


def build_list(site):
    files = [file_entry(url, path) for url, path in served_files(site)]
    if not any(f['url'] == 'index.html' for f in files):
        raise ValueError('%s has no index.html: not an assembled page' % site)
    whole = hashlib.sha256()
    for f in files:
        whole.update(('%s %d %s\n' % (f['url'], f['size'], f['sha256'])).encode())
    return {'version': whole.hexdigest()[:16], 'files': files}


def write_worker(site, template=TEMPLATE):
    with open(template, encoding='utf-8') as f:
        source = f.read()
    if source.count(MARK) != 1:
        raise ValueError('%s does not hold the line %s once' % (template, MARK))
    build = build_list(site)
    line = 'const BUILD = %s;' % json.dumps(build, indent=1)
    # Written beside and renamed: a server never sends half a worker. Hidden, so never listed.
    partial = os.path.join(site, '.' + WORKER + '.new')
    with open(partial, 'w', encoding='utf-8') as f:
        f.write(source.replace(MARK, line))
    os.replace(partial, os.path.join(site, WORKER))
    # The copies made of the page's unlisted worker would be sent in its place.
    for ext in COPIES:
        if os.path.exists(os.path.join(site, WORKER + ext)):
            os.remove(os.path.join(site, WORKER + ext))
    return build


def main():
    parser = argparse.ArgumentParser(description='Writes the service worker of a Tovan page.')
    parser.add_argument('dir', help='the folder scripts/web.sh assembled')
    args = parser.parse_args()
    try:
        build = write_worker(args.dir)
    except (OSError, ValueError) as error:
        sys.exit('offline: %s' % error)
    total = sum(f['size'] for f in build['files'])
    print('offline: %s/%s keeps %d files (%.1f MB), version %s'
          % (args.dir, WORKER, len(build['files']), total / 1e6, build['version']))


if __name__ == '__main__':
    main()
