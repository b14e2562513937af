#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""scripts/serve-web serves the files of its folder and nothing else: a
name with a NUL byte is a bad request and the server goes on; a name that
leads out of the folder by .. or through a symbolic link, or to a folder
without an index.html, is not found; a folder is never listed.

Usage: serve_web_test.py PROJECT_ROOT
"""
import http.client
import os
import subprocess
import sys
import tempfile


def main():
    root = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        site = os.path.join(work, 'site')
        outside = os.path.join(work, 'outside')
        os.makedirs(os.path.join(site, 'bare'))
        os.makedirs(os.path.join(site, 'page'))
        os.makedirs(outside)
        with open(os.path.join(site, 'a.txt'), 'w') as f:
            f.write('served')
        with open(os.path.join(site, 'page', 'index.html'), 'w') as f:
            f.write('<html></html>')
        with open(os.path.join(outside, 'secret.txt'), 'w') as f:
            f.write('not served')
        os.symlink(outside, os.path.join(site, 'away'))
        os.symlink(os.path.join(outside, 'secret.txt'), os.path.join(site, 'secret.txt'))
        server = subprocess.Popen([sys.executable, os.path.join(root, 'scripts', 'serve-web'), site, '--port', '0'],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            address = server.stdout.readline().strip()
            host, port = address.split('//')[1].rstrip('/').split(':')
            cases = [
                ('/a.txt', 200, b'served'),
                ('/%00', 400, None),
                ('/a.txt%00.png', 400, None),
                ('/away/secret.txt', 404, None),
                ('/secret.txt', 404, None),
                ('/../outside/secret.txt', 404, None),
                ('/bare/', 404, None),
                ('/', 404, None),
                ('/page/', 200, b'<html></html>'),
                ('/a.txt', 200, b'served'),  # still serving after all that
            ]
            failures = []
            for path, status, body in cases:
                connection = http.client.HTTPConnection(host, int(port), timeout=10)
                connection.putrequest('GET', path, skip_accept_encoding=True)
                connection.endheaders()
                response = connection.getresponse()
                got = response.read()
                if response.status != status or (body is not None and got != body):
                    failures.append('%s: %d %r, not %d %r' % (path, response.status, got[:40], status, body))
                connection.close()
        finally:
            server.terminate()
            _, errors = server.communicate(timeout=10)
        if 'Traceback' in errors:
            failures.append('the server printed a traceback:\n' + errors)
        for failure in failures:
            print('serve_web_test: ' + failure)
        return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
