#!/usr/bin/env python3
"""corvella.exe under Wine with its page socket opened from Linux, as the host's Chromium
opens it: the page address reaches a Linux launcher, a plain WebSocket client connects with
the page's Origin and token, and closing it follows the close action (tray: the program keeps
running; quit: it ends with code 0). A wrong token is closed with 4401.

    page_socket_test.py <corvella.exe>

Runs in a Wine prefix of its own (beside $WINEPREFIX), so that the program's APPDATA is the
test's alone."""
import base64
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time


def wait_for(condition, limit=30.0):
    end = time.monotonic() + limit
    while not condition():
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


class Page:
    """A minimal RFC 6455 client: text frames, masked, and the close code."""

    def __init__(self, port, origin):
        self.sock = socket.create_connection(('127.0.0.1', port), timeout=20)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f'GET /bridge HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n'
                   f'Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n'
                   f'Sec-WebSocket-Version: 13\r\nOrigin: {origin}\r\n\r\n')
        self.sock.sendall(request.encode())
        head = b''
        while b'\r\n\r\n' not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise RuntimeError('connection closed during the handshake')
            head += chunk
        self.status = int(head.split(b' ')[1])

    def send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        else:
            header += bytes([0x80 | 126]) + struct.pack('>H', len(data))
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _exact(self, n):
        out = b''
        while len(out) < n:
            chunk = self.sock.recv(n - len(out))
            if not chunk:
                raise RuntimeError('connection closed')
            out += chunk
        return out

    def read(self):
        """('text', str) or ('close', code)."""
        b0, b1 = self._exact(2)
        n = b1 & 0x7F
        if n == 126:
            n = struct.unpack('>H', self._exact(2))[0]
        elif n == 127:
            n = struct.unpack('>Q', self._exact(8))[0]
        payload = self._exact(n)
        if b0 & 0x0F == 0x8:
            return 'close', struct.unpack('>H', payload[:2])[0] if len(payload) >= 2 else None
        return 'text', payload.decode()

    def close(self):
        mask = os.urandom(4)
        payload = struct.pack('>H', 1000)
        self.sock.sendall(bytes([0x88, 0x80 | 2]) + mask +
                          bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
        try:
            self.read()
        except (RuntimeError, OSError):
            pass
        self.sock.close()


failures = []


def check(condition, what):
    print(('ok   ' if condition else 'FAIL ') + what)
    if not condition:
        failures.append(what)


def main():
    exe = sys.argv[1]
    base = os.environ.get('WINEPREFIX') or os.path.join(os.path.dirname(exe), '.wine')
    env = dict(os.environ, WINEPREFIX=base + '-pagesocket', WINEDEBUG='-all',
               WINEDLLOVERRIDES='mscoree,mshtml=')
    if not os.path.exists(os.path.join(env['WINEPREFIX'], 'system.reg')):
        subprocess.run(['wineboot', '-i'], env=env, check=True, capture_output=True)
        subprocess.run(['wineserver', '-w'], env=env)
    work = tempfile.mkdtemp(prefix='corvella-pagesocket-')
    pages = os.path.join(work, 'pages.txt')
    launcher = os.path.join(work, 'open-page')
    with open(launcher, 'w') as f:
        f.write(f'#!/bin/sh\necho "$1" >> {pages}\n')
    os.chmod(launcher, 0o755)
    env['CORVELLA_SHOW_PAGE_WITH'] = launcher
    appdata = subprocess.run(['wine', 'cmd', '/c', 'echo %APPDATA%'], env=env,
                             capture_output=True, text=True).stdout.strip()
    unix_appdata = subprocess.run(['winepath', '-u', appdata], env=env, capture_output=True,
                                  text=True).stdout.strip()
    config = os.path.join(unix_appdata, 'Corvella', 'workspaces.json')

    def run(close_action):
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, 'w') as f:
            f.write('{"version":1,"settings":{"closeAction":"%s"},"workspaces":[]}' % close_action)
        if os.path.exists(pages):
            os.remove(pages)
        program = subprocess.Popen(['wine', exe], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        check(wait_for(lambda: os.path.exists(pages) and open(pages).read().strip()),
              f'{close_action}: the launcher got the page address')
        address = open(pages).read().split()[0]
        port = int(address.split(':')[2].split('/')[0])
        token = address.split('#', 1)[1]
        origin = f'http://127.0.0.1:{port}'

        stranger = Page(port, 'http://evil.example')
        check(stranger.status == 403, f'{close_action}: a foreign origin is refused')
        wrong = Page(port, origin)
        wrong.send('{"token":"%s"}' % ('0' * 64))
        check(wrong.read() == ('close', 4401), f'{close_action}: a wrong token is closed with 4401')

        page = Page(port, origin)
        check(page.status == 101, f'{close_action}: the page socket opens')
        page.send('{"token":"%s"}' % token)
        page.send('{"id":1,"invoke":"take_startup_capture","args":{}}')
        check(page.read() == ('text', '{"id":1,"ok":false}'), f'{close_action}: a call is answered')
        page.close()
        return program

    try:
        run_both(run, env)
    except Exception as e:  # a broken step fails the test, and the prefix is still stopped
        check(False, f'unexpected: {e!r}')
    finally:
        subprocess.run(['wineserver', '-k'], env=env)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def run_both(run, env):
    program = run('tray')
    try:
        program.wait(timeout=5)
        check(False, 'tray: the program keeps running after its page closed')
    except subprocess.TimeoutExpired:
        check(True, 'tray: the program keeps running after its page closed')
        subprocess.run(['wine', 'taskkill', '/IM', 'corvella.exe'], env=env, capture_output=True)
        try:
            check(program.wait(timeout=20) == 0, 'tray: asked to end, it exits with code 0')
        except subprocess.TimeoutExpired:
            program.kill()
            check(False, 'tray: asked to end, it exits with code 0')

    program = run('quit')
    try:
        check(program.wait(timeout=20) == 0, 'quit: closing the page ends it with code 0')
    except subprocess.TimeoutExpired:
        program.kill()
        check(False, 'quit: closing the page ends it with code 0')


if __name__ == '__main__':
    sys.exit(main())
