#!/usr/bin/python3
"""Draws the door's display files: a colour (.ans, CP437 with SGR colour sequences) and a
plain (.asc, ASCII) version of every screen, and help.asc.

Each screen is drawn once on a canvas of 80-column cells; the two versions are written
from it. The positions where the door writes its own texts over a screen are declared
with the screen and kept blank, so that nothing the door writes is overdrawn or mixed
with the art. Every file is at most 20 lines of at most 79 visible columns (21 lines
would make the door pause for a page), uses no cursor movement, and ends every line
with CR LF.

Run it from anywhere: it rewrites the files beside itself.
    /usr/bin/python3 doorfiles/make_art.py
"""

import os
import sys

ESC = "\x1b"
MAX_LINES = 20
MAX_COLS = 79

# Colour numbers of the PC text screen.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, WHITE = range(8)
GREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, BWHITE = range(8, 16)

# Plain stand-ins for the drawing characters in the .asc files.
PLAIN = {
    "═": "=", "─": "-", "║": "|", "│": "|",
    "╔": "+", "╗": "+", "╚": "+", "╝": "+", "┌": "+", "┐": "+", "└": "+", "┘": "+",
    "╠": "+", "╣": "+", "╟": "+", "╢": "+", "╤": "+", "╧": "+",
    "█": "#", "▓": "#", "▒": " ", "░": ".", "▀": "\"", "▄": "_", "■": "*",
    "·": ".", "»": ">",
}


class Canvas:
    def __init__(self, name):
        self.name = name
        self.rows = {}      # row -> {col: (char, fg, bg)}
        self.reserved = []  # (row, first col, last col)

    def put(self, row, col, text, fg=WHITE, bg=BLACK):
        for i, ch in enumerate(text):
            c = col + i
            if not 1 <= row <= MAX_LINES or not 1 <= c <= MAX_COLS:
                raise ValueError(f"{self.name}: {text!r} leaves the screen at row {row}, column {c}")
            self.rows.setdefault(row, {})[c] = (ch, fg, bg)

    def centre(self, row, text, fg=WHITE, bg=BLACK):
        self.put(row, (80 - len(text)) // 2 + 1, text, fg, bg)

    def fill(self, row, first, last, ch, fg=WHITE, bg=BLACK):
        self.put(row, first, ch * (last - first + 1), fg, bg)

    def box(self, top, left, bottom, right, fg, bg=BLACK, double=True, inside_bg=None):
        h, v, corners = ("═", "║", "╔╗╚╝") if double else ("─", "│", "┌┐└┘")
        self.put(top, left, corners[0] + h * (right - left - 1) + corners[1], fg, bg)
        for r in range(top + 1, bottom):
            self.put(r, left, v, fg, bg)
            if inside_bg is not None:
                self.fill(r, left + 1, right - 1, " ", fg, inside_bg)
            self.put(r, right, v, fg, bg)
        self.put(bottom, left, corners[2] + h * (right - left - 1) + corners[3], fg, bg)

    def reserve(self, row, first=1, last=80):
        """The door writes here: the cells must stay blank on black."""
        self.reserved.append((row, first, last))

    def is_reserved(self, row, col):
        return any(r == row and first <= col <= last for r, first, last in self.reserved)

    def check(self):
        for row, first, last in self.reserved:
            for c, (ch, fg, bg) in self.rows.get(row, {}).items():
                if first <= c <= last and (ch != " " or bg != BLACK):
                    raise ValueError(f"{self.name}: row {row}, column {c} is drawn but the door writes there")
        if self.rows and max(self.rows) > MAX_LINES:
            raise ValueError(f"{self.name}: more than {MAX_LINES} lines")

    def line_cells(self, row):
        cells = self.rows.get(row, {})
        last = max((c for c, (ch, fg, bg) in cells.items() if ch != " " or bg != BLACK), default=0)
        return [cells.get(c, (" ", WHITE, BLACK)) for c in range(1, last + 1)]

    def line_count(self):
        return max(self.rows) if self.rows else 0


# ANSI numbers its colours red first, the PC blue first.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr(fg, bg):
    bright = "1;" if fg > 7 else ""
    return f"{ESC}[0;{bright}3{ANSI_OF_PC[fg & 7]};4{ANSI_OF_PC[bg]}m"


def ans_bytes(canvas):
    out = []
    for row in range(1, canvas.line_count() + 1):
        line = ""
        current = None  # (fg, bg) in force; None: the terminal's default
        for col, (ch, fg, bg) in enumerate(canvas.line_cells(row), 1):
            if ch == " " and bg == BLACK and current is None:
                line += " "
                continue
            # The door writes over reserved cells: they are left in the terminal's own colours.
            if ch == " " and bg == BLACK and canvas.is_reserved(row, col):
                line += f"{ESC}[0m "
                current = None
                continue
            # A blank needs only its background; keep the foreground that is in force.
            if ch == " " and current is not None and current[1] == bg:
                line += " "
                continue
            if current != (fg, bg):
                line += sgr(fg, bg)
                current = (fg, bg)
            line += ch
        if current is not None:
            line += f"{ESC}[0m"
        out.append(line.encode("cp437") + b"\r\n")
    return b"".join(out)


def asc_bytes(canvas):
    out = []
    for row in range(1, canvas.line_count() + 1):
        text = "".join(PLAIN.get(ch, ch) for ch, fg, bg in canvas.line_cells(row)).rstrip(" ")
        if any(ord(ch) > 126 for ch in text):
            raise ValueError(f"{canvas.name}: row {row} has no plain form: {text!r}")
        out.append(text.encode("ascii") + b"\r\n")
    return b"".join(out)


# A block font of five rows for the title; "#" is a lit cell.
FONT = {
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#### ", "#   #", "#### "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "F": ["#####", "#    ", "#### ", "#    ", "#    "],
    "I": ["###", " # ", " # ", " # ", "###"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
}


def big_word(word):
    rows = [""] * 5
    for i, letter in enumerate(word):
        for r in range(5):
            rows[r] += ("  " if i else "") + FONT[letter][r]
    return rows


def put_big(canvas, top, word, fg, shadow=None):
    rows = big_word(word)
    left = (80 - len(rows[0])) // 2 + 1
    if shadow is not None:
        for r, text in enumerate(rows):
            for i, ch in enumerate(text):
                if ch == "#":
                    canvas.put(top + r + 1, left + i + 1, "▒", shadow)
    for r, text in enumerate(rows):
        for i, ch in enumerate(text):
            if ch == "#":
                canvas.put(top + r, left + i, "█", fg)


def title():
    c = Canvas("main")
    put_big(c, 1, "BRINDLE", YELLOW)
    c.put(6, 28, "release", GREY)
    c.reserve(6, 37)  # the version, in white on brown
    put_big(c, 8, "RAFFLE", LRED, shadow=RED)
    c.fill(15, 9, 71, "═", CYAN)
    c.centre(16, "Take a ticket, see the prizes, and win at the sysop's draw!", LCYAN)
    c.centre(17, "Every ticket gets a code of its own.  Leave with Q to keep them.", WHITE)
    c.fill(18, 9, 71, "═", CYAN)
    c.centre(20, "·  ·  ·   Good luck!   ·  ·  ·", LGREEN)
    return c


def menu():
    c = Canvas("main1")
    c.put(1, 2, "╔" + "═" * 76 + "╗", LBLUE)
    c.put(1, 6, " Brindle Raffle ", YELLOW, BLUE)
    c.put(1, 58, " Main Menu ", BWHITE, BLUE)
    labels = [
        "Tickets left in this round",
        "Tickets in the whole round",
        "Tickets each caller may hold",
        "The door locks on",
        "Tickets you may still take",
    ]
    for i, label in enumerate(labels):
        row = 2 + i
        c.put(row, 2, "║", LBLUE)
        c.put(row, 5, label, LCYAN)
        c.put(row, 5 + len(label) + 1, "." * (54 - (5 + len(label) + 1)), BLUE)
        c.put(row, 55, ":", LCYAN)
        c.reserve(row, 57, 78)  # the round's values, each padded to the width of its field
        c.put(row, 79, "║", LBLUE)
    c.put(7, 2, "╚" + "═" * 76 + "╝", LBLUE)

    keys = [
        (9, 6, "G", "Get a raffle ticket"),
        (11, 6, "L", "Last round's winners"),
        (13, 6, "V", "View this round's prizes"),
        (9, 43, "H", "Help and the rules"),
        (11, 43, "T", "Toggle colour / plain"),
        (13, 43, "Q", "Quit and keep your tickets"),
    ]
    for row, col, key, text in keys:
        c.put(row, col, "[", GREY)
        c.put(row, col + 1, key, YELLOW)
        c.put(row, col + 2, "]", GREY)
        c.put(row, col + 4, text, WHITE)
    c.fill(15, 6, 74, "─", BLUE)
    c.centre(16, "Tickets are yours once you leave with Q.", BROWN)
    c.centre(17, "Hang up before that, and this visit's tickets are void.", BROWN)
    c.fill(18, 6, 74, "─", BLUE)
    c.put(20, 4, "Your choice", LGREEN)
    c.put(20, 16, "(G L V H T Q)", GREY)
    c.put(20, 31, "───────»»", GREEN)
    c.reserve(20, 46)  # the ticket messages
    c.reserve(22)      # the key reading
    return c


PLACES = ["First", "Second", "Third"]


def header(c, text, fg, bg):
    c.box(1, 2, 3, 78, fg, BLACK, double=True)
    c.centre(2, text, BWHITE)
    c.put(2, 4, "■", bg)
    c.put(2, 76, "■", bg)


def places(name, n, title, colours, label, rule, first_row, lines):
    """A screen of n places under a header: each place's label and rule, then `lines`
    rows from first_row (+6 per place) where the door writes centred lines."""
    fg, bg, rule_fg = colours
    c = Canvas(name)
    header(c, title, fg, bg)
    for k in range(n):
        top = first_row + 6 * k
        c.centre(top - 2, label % PLACES[k], YELLOW)
        c.centre(top - 1, rule, rule_fg)
        for row in range(top, top + lines):
            c.reserve(row)
    return c


def winners(n):
    # "Winner was: ..." on rows 8, 14, 20.
    return places(f"prize{n}", n, "Winners of the Last Round", (LMAGENTA, MAGENTA, MAGENTA), "─── %s Prize ───",
                  "·" * 21, 8, 1)


def prizes(n):
    # Each prize's three lines on rows 7-9, 13-15, 19-21.
    return places(f"prize-{n}", n, "Prizes of This Round", (LCYAN, CYAN, CYAN), "■ %s Prize ■", "─" * 31, 7, 3)


def goodbye():
    c = Canvas("goodbye")
    c.box(4, 12, 14, 68, LBLUE, double=True)
    c.centre(6, "Thanks for playing Brindle Raffle!", YELLOW)
    c.centre(8, "The tickets you took are in the drum.", WHITE)
    c.centre(9, "The sysop draws three winners when the round", WHITE)
    c.centre(10, "closes; look for them in the bulletins, or with", WHITE)
    c.centre(11, "L on the menu of your next visit.", WHITE)
    c.centre(13, "·  Good luck!  ·", LGREEN)
    return c


HELP = """\
                        BRINDLE RAFFLE - HELP AND RULES
  ----------------------------------------------------------------------------
  G  Get a ticket. Each ticket gets its own code, four letters and a number.
  L  The winners of the last round, with their winning ticket codes.
  V  The prizes of this round.
  H  This help.
  T  Switch between colour and plain screens.
  Q  Quit. Your tickets, and this visit, are saved only when you leave with Q:
     if the line drops or your time runs out first, those tickets are void.
  ----------------------------------------------------------------------------
  Tickets per caller: you may hold up to the number on the menu over the round
    (the sysop may set your own); the menu shows how many you may still take.
  Entries per day: you may play the sysop's number of entries a day plus one
    (one with 0). Only visits that end with Q are counted; when they are used
    up, the door turns you away until tomorrow.
  Lock date: on the date shown on the menu the door locks and the sysop draws
    the winners; no tickets are sold from that day until the next round.
  Tickets left: when the round's tickets are gone the door stays closed until
    the sysop starts the next round."""


def help_bytes():
    lines = HELP.split("\n")
    if len(lines) > MAX_LINES or any(len(line) > MAX_COLS for line in lines):
        raise ValueError("help.asc does not fit one page")
    return b"".join(line.rstrip(" ").encode("ascii") + b"\r\n" for line in lines)


def screens():
    return [title(), menu(), winners(1), winners(2), winners(3), prizes(1), prizes(2), prizes(3), goodbye()]


def all_files():
    files = {}
    for canvas in screens():
        canvas.check()
        files[canvas.name + ".ans"] = ans_bytes(canvas)
        files[canvas.name + ".asc"] = asc_bytes(canvas)
    files["help.asc"] = help_bytes()
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    check_only = "--check" in sys.argv[1:]
    stale = []
    for name, data in sorted(all_files().items()):
        path = os.path.join(here, name)
        if check_only:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date: " + " ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
