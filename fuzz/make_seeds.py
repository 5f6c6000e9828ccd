#!/usr/bin/env python3
"""Writes the fuzz harnesses' seed corpora (fuzz/corpus/<inputs>/) and dictionaries
(fuzz/dict/<inputs>.dict) from this repository's own example drive and test fixtures, and
a few hand-made inputs: one of each for every kind of input, named after the harness that
reads it, or after what both read where two harnesses take the same inputs (key_script). Run from anywhere; ortext.bin is taken from the build folder given
(default: build). The seeds are stored in the repository: rerun this only to renew them.

    fuzz/make_seeds.py [BUILD_FOLDER]
"""
import hashlib
import pathlib
import shutil
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FUZZ = ROOT / "fuzz"
BUILD = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build"
EXAMPLES = ROOT / "examples"
SCENARIOS = ROOT / "tests" / "scenarios"
MAX_SEED = 20000  # bytes: larger fixtures are left out


def fixtures(pattern):
    """Scenario drive files whose name matches, smallest first, each content once."""
    seen = set()
    found = []
    for path in sorted(SCENARIOS.glob("*/*/drive*/" + pattern)):
        if not path.is_file():
            continue
        data = path.read_bytes()
        digest = hashlib.sha1(data).digest()
        if digest in seen or len(data) > MAX_SEED:
            continue
        seen.add(digest)
        found.append(data)
    return sorted(found, key=len)


def piece(data):
    return struct.pack("<H", min(len(data), 0xFFFF)) + data


def letter(c):
    """The harnesses' first byte for typing one letter (0: nothing typed)."""
    return bytes([0 if c is None else ord(c) - ord("a") + 1])


class Corpus:
    def __init__(self, harness):
        self.folder = FUZZ / "corpus" / harness
        if self.folder.exists():
            shutil.rmtree(self.folder)
        self.folder.mkdir(parents=True)
        self.count = 0

    def add(self, data):
        name = hashlib.sha1(data).hexdigest()[:16]
        (self.folder / name).write_bytes(data)
        self.count += 1


MARKS = ['"----"', '"TOTAL"', '"..Subtotals"', '"/"', '"\\\\"', '"\\x1a"', '"\\xfd"',
         '"\\x0d\\x0a"', '"\\x0d"', '"\\x0a"', '"\\x00"', '","', '"\\""']


def dictionary(harness, extra):
    folder = FUZZ / "dict"
    folder.mkdir(exist_ok=True)
    lines = ["# Marks of the formats this harness reads."] + MARKS + extra
    (folder / (harness + ".dict")).write_text("\n".join(lines) + "\n")


def report():
    corpus = Corpus("report")
    corpus.add(letter("r") + (EXAMPLES / "WEEKLY.LST").read_bytes())
    corpus.add(letter("a") + (EXAMPLES / "REGIONS.LST").read_bytes())
    corpus.add(letter("u") + (EXAMPLES / "MONTHLY.LST").read_bytes())
    for data in fixtures("*.LST")[:40]:
        corpus.add(letter("a") + data)
    corpus.add(letter("v") + b"TITLE\r\n\r\nNAME  VALUE\r\n----  -----\r\nA     1\r\nB     -2\r\n"
               b"\r\n..Subtotals\r\n      -1\r\n\r\nTOTAL -1\r\n\x1a")
    dictionary("report", ['"..Subtotals\\x0d\\x0a"', '"-----  -----"', '"1E+"', '"-"', '"."',
                          '"$"', '"  "'])
    return corpus.count


def database():
    corpus = Corpus("database")
    for base, field in (("ORDERS", "u"), ("BUDGET", "a")):
        parts = [(EXAMPLES / (base + ext)).read_bytes() for ext in (".HDR", ".INX", ".DTA")]
        corpus.add(letter(field) + piece(parts[0]) + piece(parts[1]) + parts[2])
    headers = {p.parent / p.stem: p for p in sorted(SCENARIOS.glob("*/*/drive*/*.HDR"))}
    for stem, header in headers.items():
        index = stem.with_suffix(".INX")
        data = stem.with_suffix(".DTA")
        if not (index.exists() and data.exists()):
            continue
        blob = piece(header.read_bytes()) + piece(index.read_bytes()) + data.read_bytes()
        if len(blob) <= MAX_SEED:
            corpus.add(letter("s") + blob)
    dictionary("database", ['"\\"CUSTOMER\\",14"', '"\\x00\\x00"', '"\\xff\\xff"', '"0001"',
                            '"9999"', '" "'])
    return corpus.count


def settings():
    corpus = Corpus("settings")
    own = fixtures("*.ORB")[:12]
    default = fixtures("pmconfig.orb")[:12]
    views = fixtures("*.vue") + fixtures("*.VUE")
    corpus.add(b"\x00" + piece(b"") + piece(b"") + b"")
    corpus.add(b"\x00" + piece(b"3,22,10,75,N,Y,Y\r\n\x1a") + piece(b"") + b"")
    corpus.add(b"\x01" + piece(b"") + piece(b"5,20,5,70,Y,N,N\r\n\x1a") +
               b"1,26,5,-1000,4000,1000\r\n\x1a")
    for i, data in enumerate(own):
        corpus.add(bytes([i % 3]) + piece(data) + piece(b"") + (views[i % len(views)] if views else b""))
    for i, data in enumerate(default):
        corpus.add(bytes([(i + 1) % 3]) + piece(b"") + piece(data) + b"")
    for i, data in enumerate(views):
        corpus.add(bytes([2]) + piece(b"") + piece(b"") + data)
    dictionary("settings", ['"Y"', '"N"', '"y"', '"-"', '"+"', '"1E38"', '"32767"', '"-32768"',
                            '"999999"', '"0.5"'])
    return corpus.count


def image():
    corpus = Corpus("image")
    table = BUILD / "ortext.bin"
    if table.exists():
        corpus.add(b"\x00" + table.read_bytes())
    plots = fixtures("*.PLT")[:4]
    for data in plots:
        corpus.add(b"\x01" + data)
    if plots:
        corpus.add(b"\x02" + plots[-1])
        corpus.add(b"\x03" + plots[-1])
    corpus.add(b"\x01\xfd\x00\xb8\x00\x00\x10\x00" + bytes(range(16)) + b"\x1a")
    corpus.add(b"\x00\xfd\x00\x00\x00\x00\x80\x07" + bytes(64))
    dictionary("image", ['"\\xfd\\x00\\xb8\\x00\\x00\\x00\\x40"', '"\\x00\\x40"', '"\\x80\\x07"',
                         '"\\xff\\xff"', '"\\xb8"'])
    return corpus.count


def key_script():
    """The key scripts of the scenarios and one of every directive, for the parser's harness
    and the whole program's alike."""
    corpus = Corpus("key_script")
    seen = set()
    for path in sorted(SCENARIOS.glob("*/*/keys")):
        data = path.read_bytes()
        if data not in seen and len(data) <= MAX_SEED:
            seen.add(data)
            corpus.add(data)
    corpus.add(b"a<Enter>n<Enter><F1>w<Enter>r<Enter>{drive a notready}<F10>x{drive a ready}"
               b"{printer paperout}<F4>{printer ready}{scrolllock on}<F6>AB<BS>{ahead <F9>}")
    names = ["Enter", "Esc", "Tab", "S-Tab", "BS", "Del", "Ins", "Home", "End", "PgUp", "PgDn",
             "Up", "Down", "Left", "Right", "Space", "lt", "lb", "C-a", "C-z", "#0,59", "#255"]
    names += ["F%d" % n for n in range(1, 11)]
    extra = ['"<%s>"' % n for n in names]
    extra += ['"{dump x}"', '"{scrolllock on}"', '"{scrolllock off}"', '"{drive a notready}"',
              '"{drive a ready}"', '"{drive a protect}"', '"{drive a unprotect}"',
              '"{printer paperout}"', '"{printer fault}"', '"{printer timeout}"',
              '"{printer ready}"', '"{ahead "', '"{busy 3 "', '"{copy a b}"', '"}"', '"<"', '"{"']
    dictionary("key_script", extra)
    return corpus.count


def terminal():
    corpus = Corpus("terminal")
    fkeys = [b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS", b"\x1b[15~", b"\x1b[17~", b"\x1b[18~",
             b"\x1b[19~", b"\x1b[20~", b"\x1b[21~"]
    corpus.add(fkeys[0] + b"w\rr\r" + fkeys[9] + fkeys[5] + b"AB\x7f\x13AB" + fkeys[8] + b"\x1b")
    corpus.add(fkeys[0] + b"\r\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF\x1b[2~\x1b[3~\x1b[5~\x1b[6~"
               b"\x1b[Z\t" + fkeys[9])
    corpus.add(fkeys[2] + b"\r" + fkeys[3] + fkeys[6] + fkeys[6] + b"\xc3\xa9\xe2\x94\x80" +
               b"\x1b[24~\x1b[1;2P\x1b[15;5~\x03")
    corpus.add(b"\x1b")
    # Alt with a digit and the Ctrl-F prefix for F1-F10.
    corpus.add(b"\x1b1w\rr\r\x060\x066AB\x06\x06\x06x\x1b" + fkeys[0] + b"\x1b9\x1b")
    extra = ['"%s"' % "".join("\\x%02x" % b for b in k) for k in fkeys]
    extra += ['"\\x1b["', '"\\x1bO"', '"~"', '"\\x1b[24~"', '"\\x1b[1;2P"', '"\\x7f"', '"\\x13"', '"\\x1bOA"', '"\\x1bOH"',
              '"\\x03"', '"\\xc3\\xa9"', '"\\xe2\\x94\\x80"', '"\\x1b[Z"', '"\\x1b1"', '"\\x1b0"',
              '"\\x06"', '"\\x061"']
    dictionary("terminal", extra)
    return corpus.count


def data_readers():
    """The readers' harness: its first byte picks listing (even) or database (odd) and the
    letter typed, (letter << 3) | (1 << 1) | kind."""
    corpus = Corpus("data_readers")

    def choice(c, kind):
        return bytes([((ord(c) - ord("a")) << 3) | 2 | kind])

    corpus.add(choice("r", 0) + (EXAMPLES / "WEEKLY.LST").read_bytes())
    corpus.add(choice("a", 0) + (EXAMPLES / "REGIONS.LST").read_bytes())
    for data in fixtures("*.LST")[:12]:
        corpus.add(choice("a", 0) + data)
    for base, field in (("ORDERS", "u"), ("BUDGET", "a")):
        parts = [(EXAMPLES / (base + ext)).read_bytes() for ext in (".HDR", ".INX", ".DTA")]
        corpus.add(choice(field, 1) + piece(parts[0]) + piece(parts[1]) + parts[2])
    dictionary("data_readers", ['"..Subtotals\\x0d\\x0a"', '"-----  -----"', '"\\x00\\x00"',
                                '"\\xff\\xff"', '"0001"'])
    return corpus.count


def host_folder():
    """Plants, a change at a check point and the field typed, then the listing."""
    corpus = Corpus("host_folder")
    weekly = (EXAMPLES / "WEEKLY.LST").read_bytes()
    regions = (EXAMPLES / "REGIONS.LST").read_bytes()
    monthly = (EXAMPLES / "MONTHLY.LST").read_bytes()
    long_listing = b"A LONG LISTING\r\n\r\nNAME       AMOUNT\r\n---------- ------\r\n" + b"".join(
        b"REC%06d   %6d\r\n" % (i, (i * 37) % 1000) for i in range(4000)) + b"TOTAL\r\n\x1a"
    for plants, change, at, field, listing in (
            (0x00, 0, 0, "r", weekly),      # nothing planted, nothing changed
            (0x0D, 1, 40, "r", weekly),     # links out; a new listing renamed over it
            (0x22, 2, 30, "a", regions),    # sub-folders; the listing removed
            (0x50, 3, 50, "u", monthly),    # the default configuration linked in, a dangling plot
            (0x80, 4, 60, "r", weekly),     # a read-only drive; the copy file turned into a folder
            (0x00, 5, 45, "r", weekly),     # the folder taken away while it is read
            (0x01, 1, 20, "a", long_listing)):
        corpus.add(bytes([plants, change, at & 0xFF, at >> 8]) + letter(field) + listing)
    dictionary("host_folder", ['"..Subtotals\\x0d\\x0a"', '"-----  -----"', '"  "'])
    return corpus.count


def web():
    """The web host's harness: an even first byte and key messages, one a line, as the page
    sends them; an odd one and one HTTP request."""
    corpus = Corpus("web")
    token = "0123456789abcdef0123456789abcdef"

    def keys(*messages):
        corpus.add(b"\x00" + "\n".join(messages).encode())

    def key(k, code="", modifiers=""):
        return f"{modifiers}\t{code or k}\t{k}"

    keys(key("F1"), key("w", "KeyW"), key("Enter"), key("c", "KeyC"), key("Enter"),
         key("ArrowUp"), key("n", "KeyN"), key("0", "Digit0", "a"), key("6", "Digit6", "a"),
         key("F12"), key("ArrowDown"), key("H", "KeyH", "s"), key("\u00e9", "Quote"),
         key("Escape"))
    keys(key("f", "KeyF", "c"), key("1", "Digit1"), key("Enter"), key("f", "KeyF", "c"),
         key("F12"), key("Tab", "Tab", "s"), key("s", "KeyS", "c"), key("Backspace"),
         key("Dead", "Quote"), key("@", "KeyQ", "ca"), key("c", "KeyC", "c"))
    host = "Host: 127.0.0.1:8080\r\n"
    cookie = f"Cookie: orbiplot-8080={token}\r\n"
    for request in (f"GET /?token={token} HTTP/1.1\r\n{host}\r\n",
                    f"GET / HTTP/1.1\r\n{host}{cookie}\r\n",
                    f"GET /screen.png HTTP/1.1\r\nHost: localhost:8080\r\n{cookie}\r\n",
                    f"GET /socket HTTP/1.1\r\n{host}{cookie}Upgrade: websocket\r\n"
                    "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                    "Origin: http://127.0.0.1:8080\r\n\r\n",
                    f"POST /printout.pdf HTTP/1.1\r\n{host}Content-Length: 4\r\n\r\nbody",
                    "GET / HTTP/1.1\r\nHost: attacker.example\r\n\r\n"):
        corpus.add(b"\x01" + request.encode())
    dictionary("web", [f'"{token}"', '"orbiplot-8080="', '"token="', '"GET "', '" HTTP/1.1"',
                       '"\\x0d\\x0a"', '"Host: "', '"127.0.0.1:8080"', '"localhost"',
                       '"Cookie: "', '"Origin: http://"', '"Upgrade: websocket"',
                       '"Connection: Upgrade"', '"Sec-WebSocket-Version: 13"',
                       '"Content-Length: "', '"Transfer-Encoding: chunked"', '"/socket"',
                       '"/page.js"', '"/screen.png"', '"/printout.pdf"', '"\\x09"',
                       '"ArrowUp"', '"Enter"', '"Escape"', '"ScrollLock"', '"F12"', '"KeyF"',
                       '"Digit1"', '"Backspace"', '"Tab"'])
    return corpus.count


if __name__ == "__main__":
    for make in (report, database, settings, image, key_script, terminal, data_readers,
                 host_folder, web):
        print("%-10s %d seeds" % (make.__name__, make()))
