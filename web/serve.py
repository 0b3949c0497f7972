#!/usr/bin/env python3
"""Serves the browser build: the page, tovan.js, tovan.wasm, content.json and the content
bundles with the types a browser insists on (a wasm module streams only as application/wasm).
A file with a compressed copy beside it (FILE.br, FILE.gz, as web/assemble.py writes them) is
sent as that copy, with its Content-Encoding, to a browser that accepts it. The bundles under
content/ are named after what they hold and may be kept for good; everything else is not
cached, so that a reload after a build takes the new one. The service worker and the app
manifest may be kept but are checked on every load ("no-cache"): that check is how an installed
game finds a new build. The worker sits beside the page, so its scope is the page's folder.

    python3 web/serve.py DIR [--host 127.0.0.1] [--port 8080]

With --host 0.0.0.0 it also prints this machine's addresses, for a phone on the same network.
"""
import argparse
import functools
import http.server
import os
import subprocess
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.pack': 'application/octet-stream',
    '.json': 'application/json',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
}
# Checked on every load, never answered from a stale copy.
REVALIDATED = {'tovan-worker.js', 'tovan.webmanifest'}


# The encodings of the compressed copies, the one preferred first.
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))
KEPT = 'content/'  # the folder of files named after their content
FOREVER = 'public, max-age=31536000, immutable'


def accepted(header):
    """The encodings an Accept-Encoding header allows (those not given q=0)."""
    names = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = params.strip()
        if q.startswith('q=') and q[2:].strip() in ('0', '0.0', '0.00', '0.000'):
            continue
        if name:
            names.add(name.strip().lower())
    return names


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        # Every answer is the whole file: a file's time has a resolution of one second, too
        # coarse to tell two builds written within it apart.
        for name in ('If-Modified-Since', 'If-None-Match'):
            del self.headers[name]
        path = self.translate_path(self.path)
        rel = os.path.relpath(path, self.directory).replace(os.sep, '/')
        # Only what is there may be kept: a browser would keep a 404 as long as the file.
        self.cache = FOREVER if rel.startswith(KEPT) and os.path.isfile(path) else 'no-store'
        if rel in REVALIDATED:
            self.cache = 'no-cache'
        if os.path.isfile(path):
            allowed = accepted(self.headers.get('Accept-Encoding'))
            for name, ext in ENCODINGS:
                if name in allowed and os.path.isfile(path + ext):
                    return self.send_copy(path, path + ext, name)
        return super().send_head()

    def send_copy(self, path, copy, encoding):
        try:
            f = open(copy, 'rb')
        except OSError:
            self.send_error(404, 'File not found')
            return None
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', encoding)
        self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        self.send_header('Cache-Control', getattr(self, 'cache', 'no-store'))
        self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, format, *args):  # one short line a request, to stderr
        sys.stderr.write('serve: %s %s\n' % (self.address_string(), format % args))


def addresses():
    """This machine's IPv4 addresses other than loopback, as `hostname -I` lists them."""
    try:
        out = subprocess.run(['hostname', '-I'], capture_output=True, text=True, timeout=5).stdout
    except (OSError, subprocess.SubprocessError):
        return []
    return [a for a in out.split() if '.' in a and not a.startswith('127.')]


def main():
    parser = argparse.ArgumentParser(description='Serves the browser build of Tovan.')
    parser.add_argument('dir', help='the folder scripts/web.sh assembled')
    parser.add_argument('--host', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=8080)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.dir)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as error:
        sys.exit('serve: cannot listen on %s:%d: %s' % (args.host, args.port, error.strerror))
    port = server.server_address[1]
    if args.host in ('0.0.0.0', ''):
        print('Tovan is served on http://127.0.0.1:%d/ and, for a phone on this network, on:' % port)
        for address in addresses() or ['(no network address found: see `ip -4 addr`)']:
            print('  http://%s:%d/' % (address, port))
        print('(playing offline, installing and tilting on iOS need HTTPS; see the README)')
    else:
        print('Tovan is served on http://%s:%d/' % (args.host, port))
    print('Ctrl+C stops the server.', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
