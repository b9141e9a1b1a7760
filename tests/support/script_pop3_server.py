#!/usr/bin/python3
"""A small POP3 peer on loopback, for tests and for trying the program out.

Two modes:

  --script FILE   play a script per connection (fault injection)
  --demo          a working POP3 mailbox with a few German sample messages

The listening port is written to --port-file (written atomically) and to
stdout as "PORT <n>". Every line a client sends is appended to
--transcript as "<connection> <line>", together with "<connection> accepted"
and "<connection> closed" (or "<connection> gone" when the client left
first), so that tests can tell what the client said.

Script format, one command per line ('#' starts a comment):

  conn [N|*]        the following commands serve the next N connections
                    (default 1; * = every further connection)
  send TEXT         send TEXT; escapes \\r \\n \\t \\\\ \\xHH are understood
  sendsplit K TEXT  send TEXT in pieces of K bytes, 20 ms apart
  recv              read one line from the client
  sleep SECONDS     pause
  close             close the connection (orderly)
  reset             close the connection with a reset
  junk N            send N bytes of binary junk (no line end)
  flood             send junk until the client goes away
  hold              keep the connection open, reading and discarding,
                    until the client closes it
  serve             behave as the demo mailbox for the rest of the connection

A connection whose script runs out waits (at most 30 s) for the client to
close. Connections beyond the script are closed at once.
"""

import argparse
import hashlib
import os
import random
import socket
import struct
import sys
import threading
import time

LINE_LIMIT = 4096


def unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "r":
                out += b"\r"
                i += 2
                continue
            if n == "n":
                out += b"\n"
                i += 2
                continue
            if n == "t":
                out += b"\t"
                i += 2
                continue
            if n == "\\":
                out += b"\\"
                i += 2
                continue
            if n == "x" and i + 3 < len(text) + 1:
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
        out += c.encode("latin-1")
        i += 1
    return bytes(out)


def parse_script(path):
    """Returns a list of (count, commands); count None = unlimited."""
    blocks = []
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            word, _, rest = stripped.partition(" ")
            if word == "conn":
                count = None if rest.strip() == "*" else int(rest or "1")
                blocks.append([count, []])
                continue
            if not blocks:
                blocks.append([1, []])
            # keep the argument text as written after the first blank
            arg = line.lstrip()[len(word) + 1:] if " " in line.lstrip() else ""
            blocks[-1][1].append((word, arg))
    return blocks


class Transcript:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, conn, text):
        if not self.path:
            return
        with self.lock:
            with open(self.path, "ab") as f:
                f.write(b"%d " % conn + text + b"\n")


def read_line(sock, pending):
    """Reads one line; returns (line or None at EOF, rest)."""
    while b"\n" not in pending:
        if len(pending) > LINE_LIMIT:
            return pending, b""
        try:
            chunk = sock.recv(4096)
        except OSError:
            return None, b""
        if not chunk:
            return None, b""
        pending += chunk
    line, _, rest = pending.partition(b"\n")
    return line.rstrip(b"\r"), rest


# ---------------------------------------------------------------- demo mailbox

DEMO_MESSAGES = [
    ("Erika Mustermann <erika@example.org>", "Treffen am Donnerstag",
     "Tue, 4 Jan 2000 17:03:12 +0100",
     "Hallo,\r\n\r\nbleibt es bei Donnerstag um 18 Uhr? Ich bringe den Kuchen mit.\r\n\r\nGrüße\r\nErika\r\n"),
    ("\"Hans Müller\" <hans.mueller@example.de>", "=?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=",
     "Wed, 5 Jan 2000 08:15:00 +0100",
     "Servus,\r\n\r\ndas Wetter ist schön, der Föhn weht.\r\n\r\nHans\r\n"),
    ("newsletter@example.com (Der Wochenbote)", "Ihre Wochenübersicht",
     "Fri, 7 Jan 2000 06:00:00 +0100",
     "Diese Woche: Neuigkeiten aus der Stadt, Termine und ein Rätsel.\r\n"),
    ("Sabine Schäfer <sabine@example.net>", "Rechnung Nr. 4711",
     "Mon, 10 Jan 2000 12:30:45 +0100",
     "Sehr geehrte Damen und Herren,\r\n\r\nanbei die Rechnung für Dezember.\r\n\r\nMit freundlichen Grüßen\r\nSabine Schäfer\r\n"),
]


def demo_mailbox():
    messages = []
    for i, (sender, subject, date, body) in enumerate(DEMO_MESSAGES, 1):
        head = ("From: %s\r\nTo: demo@localhost\r\nSubject: %s\r\nDate: %s\r\n"
                "Message-ID: <demo%d@melder.example>\r\nMIME-Version: 1.0\r\n"
                "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                "Content-Transfer-Encoding: 8bit\r\n\r\n") % (sender, subject, date, i)
        messages.append((head + body).encode("latin-1"))
    return messages


class Mailbox:
    def __init__(self, messages):
        self.lock = threading.Lock()
        self.messages = list(messages)
        self.uidls = ["demo-%04d" % (i + 1) for i in range(len(messages))]


def serve_pop3(sock, conn, pending, transcript, mailbox, user, password, greeted):
    stamp = "<%d.%d@melder-demo>" % (os.getpid(), int(time.time() * 1000) % 100000000)
    if not greeted:
        sock.sendall(("+OK Melder demo POP3 ready %s\r\n" % stamp).encode())
    given_user = None
    logged_in = False
    deleted = set()

    def send(text):
        sock.sendall(text if isinstance(text, bytes) else text.encode("latin-1"))

    def number(arg):
        try:
            n = int(arg)
        except ValueError:
            return None
        if 1 <= n <= len(mailbox.messages) and n not in deleted:
            return n
        return None

    while True:
        line, pending = read_line(sock, pending)
        if line is None:
            transcript.write(conn, b"gone")
            return
        transcript.write(conn, line)
        parts = line.decode("latin-1").split(" ")
        cmd = parts[0].lower()
        args = parts[1:]
        if cmd == "quit":
            with mailbox.lock:
                for n in sorted(deleted, reverse=True):
                    del mailbox.messages[n - 1]
                    del mailbox.uidls[n - 1]
            send("+OK bye\r\n")
            return
        if not logged_in:
            if cmd == "user" and args:
                given_user = " ".join(args)
                send("+OK\r\n")
            elif cmd == "pass" and given_user is not None:
                if given_user == user and " ".join(args) == password:
                    logged_in = True
                    send("+OK logged in\r\n")
                else:
                    send("-ERR authentication failed\r\n")
            elif cmd == "apop" and len(args) == 2:
                digest = hashlib.md5((stamp + password).encode("latin-1")).hexdigest()
                if args[0] == user and args[1] == digest:
                    logged_in = True
                    send("+OK logged in\r\n")
                else:
                    send("-ERR authentication failed\r\n")
            else:
                send("-ERR not logged in\r\n")
            continue
        live = [i + 1 for i in range(len(mailbox.messages)) if i + 1 not in deleted]
        if cmd == "stat":
            size = sum(len(mailbox.messages[i - 1]) for i in live)
            send("+OK %d %d\r\n" % (len(live), size))
        elif cmd in ("list", "uidl"):
            def value(i):
                return str(len(mailbox.messages[i - 1])) if cmd == "list" else mailbox.uidls[i - 1]
            if args:
                n = number(args[0])
                send("+OK %d %s\r\n" % (n, value(n)) if n else "-ERR no such message\r\n")
            else:
                send("+OK\r\n" + "".join("%d %s\r\n" % (i, value(i)) for i in live) + ".\r\n")
        elif cmd in ("top", "retr"):
            n = number(args[0]) if args else None
            if not n:
                send("-ERR no such message\r\n")
                continue
            text = mailbox.messages[n - 1]
            if cmd == "top":
                try:
                    keep = int(args[1]) if len(args) > 1 else 0
                except ValueError:
                    keep = 0
                head, _, body = text.partition(b"\r\n\r\n")
                lines = body.split(b"\r\n")
                text = head + b"\r\n\r\n" + b"\r\n".join(lines[:keep])
            lines = [b"." + l if l.startswith(b".") else l for l in text.split(b"\r\n")]
            send(b"+OK\r\n" + b"\r\n".join(lines).rstrip(b"\r\n") + b"\r\n.\r\n")
        elif cmd == "dele":
            n = number(args[0]) if args else None
            if n:
                deleted.add(n)
                send("+OK deleted\r\n")
            else:
                send("-ERR no such message\r\n")
        elif cmd == "rset":
            deleted.clear()
            send("+OK\r\n")
        elif cmd == "noop":
            send("+OK\r\n")
        else:
            send("-ERR unknown command\r\n")


# ---------------------------------------------------------------- scripts

def run_script(sock, conn, commands, transcript, mailbox, args):
    pending = b""
    greeted = False
    rng = random.Random(conn)
    for word, arg in commands:
        if word == "send":
            sock.sendall(unescape(arg))
            greeted = True
        elif word == "sendsplit":
            size_text, _, text = arg.partition(" ")
            data = unescape(text)
            size = max(1, int(size_text))
            for i in range(0, len(data), size):
                sock.sendall(data[i:i + size])
                time.sleep(0.02)
            greeted = True
        elif word == "recv":
            line, pending = read_line(sock, pending)
            if line is None:
                transcript.write(conn, b"gone")
                return
            transcript.write(conn, line)
        elif word == "sleep":
            time.sleep(float(arg))
        elif word == "close":
            return
        elif word == "reset":
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        elif word == "junk":
            sock.sendall(bytes(rng.randrange(256) for _ in range(int(arg))).replace(b"\n", b"\0"))
        elif word == "flood":
            chunk = bytes(rng.randrange(32, 127) for _ in range(4096))
            try:
                while True:
                    sock.sendall(chunk)
            except OSError:
                return
        elif word == "hold":
            break
        elif word == "serve":
            serve_pop3(sock, conn, pending, transcript, mailbox, args.user, args.password, greeted)
            return
        else:
            raise ValueError("unknown script command: " + word)
    # Wait for the client to go, so that what it still sends is recorded.
    sock.settimeout(30)
    while True:
        line, pending = read_line(sock, pending)
        if line is None:
            return
        transcript.write(conn, line)


class Server:
    def __init__(self, args):
        self.args = args
        self.blocks = parse_script(args.script) if args.script else None
        self.transcript = Transcript(args.transcript)
        self.mailbox = Mailbox(demo_mailbox())
        self.counter = 0
        self.lock = threading.Lock()

    def next_commands(self):
        with self.lock:
            self.counter += 1
            conn = self.counter
            if self.blocks is None:
                return conn, [("serve", "")]
            while self.blocks:
                count, commands = self.blocks[0]
                if count is None:
                    return conn, commands
                if count > 0:
                    self.blocks[0][0] = count - 1
                    return conn, commands
                self.blocks.pop(0)
            return conn, [("close", "")]

    def handle(self, sock):
        conn, commands = self.next_commands()
        self.transcript.write(conn, b"accepted")
        try:
            run_script(sock, conn, commands, self.transcript, self.mailbox, self.args)
        except OSError:
            pass
        finally:
            try:
                sock.close()
            except OSError:
                pass
            self.transcript.write(conn, b"closed")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script")
    parser.add_argument("--demo", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--transcript")
    parser.add_argument("--user", default="demo")
    parser.add_argument("--password", default="demo")
    args = parser.parse_args()
    if not args.script and not args.demo:
        parser.error("give --script FILE or --demo")

    server = Server(args)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    port = listener.getsockname()[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.rename(tmp, args.port_file)
    print("PORT %d" % port, flush=True)
    while True:
        sock, _ = listener.accept()
        threading.Thread(target=server.handle, args=(sock,), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
