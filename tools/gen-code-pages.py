#!/usr/bin/python3
"""Writes the glyph tables of the single-byte code pages dbfpeek can show.

    tools/gen-code-pages.py            rewrites platform/code_page_tables.{h,cpp}
    tools/gen-code-pages.py --check    compares them with what would be written;
                                       exit status 1 and the differing file on a
                                       difference

The characters of the bytes 128 to 255 come from Python's own codecs, never
typed by hand. Bytes 0 to 127 are the same in every page: printable ASCII, and
for 0 to 31 and 127 the symbols of the PC's character set (shown bytes, never
controls), which no codec holds.

For each byte the tables give the character (0 where the page defines none),
what a UTF-8 terminal is sent so that the byte takes exactly one cell, and one
printable ASCII stand-in for terminals that cannot show the character.
"""
import codecs
import os
import sys
import unicodedata

# (identifier, Python codec, the name the documentation uses). The order is
# the order of the CodePage enumeration; code page 437 comes first.
PAGES = [
    ("cp437", "cp437", "437 (US, PC)"),
    ("cp737", "cp737", "737 (Greek DOS)"),
    ("cp850", "cp850", "850 (Western Europe DOS)"),
    ("cp852", "cp852", "852 (Central Europe DOS)"),
    ("cp857", "cp857", "857 (Turkish DOS)"),
    ("cp860", "cp860", "860 (Portuguese DOS)"),
    ("cp861", "cp861", "861 (Icelandic DOS)"),
    ("cp863", "cp863", "863 (French Canada DOS)"),
    ("cp865", "cp865", "865 (Nordic DOS)"),
    ("cp866", "cp866", "866 (Cyrillic DOS)"),
    ("cp874", "cp874", "874 (Thai)"),
    ("cp1250", "cp1250", "Windows-1250 (Central Europe)"),
    ("cp1251", "cp1251", "Windows-1251 (Cyrillic)"),
    ("cp1252", "cp1252", "Windows-1252 (Western Europe)"),
    ("cp1253", "cp1253", "Windows-1253 (Greek)"),
    ("cp1254", "cp1254", "Windows-1254 (Turkish)"),
    ("cp1255", "cp1255", "Windows-1255 (Hebrew)"),
    ("cp1256", "cp1256", "Windows-1256 (Arabic)"),
    ("cp1257", "cp1257", "Windows-1257 (Baltic)"),
    ("cp1258", "cp1258", "Windows-1258 (Vietnamese)"),
    ("mac_roman", "mac_roman", "Mac Roman"),
    ("mac_cyrillic", "mac_cyrillic", "Mac Cyrillic"),
    ("mac_latin2", "mac_latin2", "Mac Central Europe"),
    ("mac_greek", "mac_greek", "Mac Greek"),
]

# The PC's symbols for the bytes 0 to 31 and 127; byte 0 shows as a blank.
PC_SYMBOLS = [
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
PC_DEL_SYMBOL = 0x2302

# Glyphs shown in place of Python's character. Byte 255 of code page 437 (a
# no-break space) has always been shown as a plain blank.
SHOWN_INSTEAD = {("cp437", 0xFF): 0x0020}

# What a byte shows when its page defines no character there, or defines one
# that takes no cell of its own (the zero-width format characters).
REPLACEMENT = 0xFFFD

# The ASCII stand-ins of code page 437's glyphs, bytes 0 to 255: letters lose
# their accents, lines become - | +, shades and blocks #. They are what a
# terminal outside UTF-8 has always shown, and the stand-ins of the same
# characters in every other page.
PC_STAND_INS = (
    " oo****oooooodd*><|!PS_|^v><L-^v !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEeEooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++"
    "+--+--++++--+--++++++++++++#####aBGpSsutFOOd8fen=+><||/~o..vn2# "
)

# Stand-ins of characters of the other pages that neither decompose to ASCII
# nor follow from their Unicode names.
MORE_STAND_INS = {
    "€": "E", "‚": ",", "„": '"', "“": '"', "”": '"', "‘": "'", "’": "'",
    "†": "+", "‡": "+", "‰": "%", "‹": "<", "›": ">", "•": "*", "–": "-",
    "—": "-", "˜": "~", "ˆ": "^", "¦": "|", "©": "c", "®": "r", "¯": "-",
    "´": "'", "¸": ",", "¨": '"', "×": "x", "¤": "*", "¹": "1", "³": "3",
    "¾": "%", "\u00ad": "-", "…": ".", "™": "T", "˘": "^", "˙": ".",
    "˛": ",", "˝": '"', "ˇ": "^", "\u0300": "`", "\u0301": "'", "\u0303": "~",
    "\u0309": "?", "\u0323": ".", "ı": "i", "ł": "l", "Ł": "L", "đ": "d",
    "Đ": "D", "ø": "o", "Ø": "O", "æ": "e", "Æ": "E", "œ": "o", "Œ": "O",
    "ß": "B", "þ": "p", "Þ": "P", "ð": "d", "ħ": "h", "Ħ": "H", "ŧ": "t",
    "Ŧ": "T", "ŋ": "n", "Ŋ": "N", "ĸ": "k", "ŀ": "l", "Ŀ": "L", "√": "v",
    "∆": "^", "∂": "d", "∏": "P", "∑": "S", "∫": "|", "≠": "#", "◊": "o",
    "\uf8ff": "@", "º": "o", "ª": "a", "ƒ": "f", "№": "N", "∞": "8", "π": "p",
    "Ω": "O", "µ": "u", "≈": "~", "≤": "<", "≥": ">", "÷": "/", "¬": "-",
    "°": "o", "·": ".", "\u00a0": " ", "\u200c": "?", "\u200d": "?",
    "\u200e": "?", "\u200f": "?",
}

# Letter names whose first letter would mislead (Cyrillic IE is E, EL is L,
# SHORT I is J).
LETTER_NAMES = {"IE": "E", "SHORT": "J", "HARD": '"', "SOFT": "'", "TSE": "C",
                "EL": "L", "EM": "M", "EN": "N", "ER": "R", "ES": "S", "EF": "F"}


def pc_code_point(byte):
    if byte < 32:
        return PC_SYMBOLS[byte]
    if byte == 127:
        return PC_DEL_SYMBOL
    if byte < 128:
        return byte
    return SHOWN_INSTEAD.get(("cp437", byte), ord(bytes([byte]).decode("cp437")))


def pc_stand_ins():
    table = {}
    for byte in range(256):
        table.setdefault(pc_code_point(byte), PC_STAND_INS[byte])
    table[0xA0] = " "
    return table


def stand_in_of(code_point, known):
    if code_point == 0:
        return "?"
    if code_point in known:
        return known[code_point]
    c = chr(code_point)
    if c in MORE_STAND_INS:
        return MORE_STAND_INS[c]
    for d in unicodedata.normalize("NFKD", c):
        if " " < d <= "~":
            return d
    name = unicodedata.name(c, "")
    if name.startswith("BOX DRAWINGS"):
        across = "HORIZONTAL" in name or "LEFT" in name or "RIGHT" in name
        down = "VERTICAL" in name or "UP" in name or "DOWN" in name
        return "+" if across and down else "-" if across else "|"
    if "BLOCK" in name or "SHADE" in name:
        return "#"
    if " LETTER " in name:
        # The first letter of the letter's name: Cyrillic ZHE gives Z, Greek
        # PHI gives P, Hebrew ALEF gives A; small letters stay small.
        word = name.split(" LETTER ", 1)[1].split()
        letter = next((w for w in word if w not in ("SMALL", "CAPITAL", "FINAL")), "")
        letter = LETTER_NAMES.get(letter, letter)
        if letter and " " < letter[0] <= "~":
            return letter[0].lower() if " SMALL " in name else letter[0]
    return "?"


def takes_no_cell(c):
    return unicodedata.category(c) == "Cf" and c != "\u00ad"


def is_mark(c):
    return unicodedata.combining(c) != 0 or unicodedata.category(c) in ("Mn", "Me")


def page_rows(ident, codec):
    """(character, glyph, stand-in) for the bytes 128 to 255."""
    known = pc_stand_ins()
    rows = []
    for byte in range(128, 256):
        try:
            c = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            rows.append((0, chr(REPLACEMENT), "?"))
            continue
        shown = SHOWN_INSTEAD.get((ident, byte))
        if shown is not None:
            glyph = chr(shown)
        elif takes_no_cell(c):
            glyph = chr(REPLACEMENT)
        elif is_mark(c):
            # A mark alone would join the cell before it: it is drawn on a
            # blank of its own.
            glyph = " " + c
        else:
            glyph = c
        rows.append((ord(c), glyph, stand_in_of(ord(c), known)))
    return rows


def c_bytes(text):
    return '"' + "".join("\\x%02x" % b if b >= 0x80 else "\\" + chr(b) if chr(b) in '"\\?' else chr(b)
                         for b in text.encode("utf-8")) + '"'


def c_chars(chars):
    # '?' is escaped so that no two of them read as a trigraph.
    return '"' + "".join("\\" + ch if ch in '"\\?' else ch for ch in chars) + '"'


HEADER_NOTE = "// Generated by tools/gen-code-pages.py from Python's codecs; do not edit.\n"


def header_text():
    out = [HEADER_NOTE,
           "// The single-byte code pages whose glyphs the terminal can show: their\n",
           "// identifiers and, for the bytes 128 to 255, each page's characters.\n",
           "#pragma once\n\n#include <cstdint>\n\n",
           "namespace dbfpeek::platform {\n\n",
           "enum class CodePage : uint8_t {\n"]
    for ident, _, _ in PAGES:
        out.append("  %s,\n" % ident)
    out.append("};\n\n")
    out.append("constexpr int code_page_count = %d;\n\n" % len(PAGES))
    out.append("struct CodePageTable {\n"
               "  const char* name;\n"
               "  // The Python codec the characters come from.\n"
               "  const char* codec;\n"
               "  // Bytes 128 to 255 (index byte - 128): the character, 0 where the page\n"
               "  // defines none.\n"
               "  char32_t characters[128];\n"
               "  // What a UTF-8 terminal is sent for the byte: one cell, always visible.\n"
               "  const char* glyphs[128];\n"
               "  // One printable ASCII character standing in for the glyph.\n"
               "  char stand_ins[129];\n"
               "};\n\n")
    out.append("// Bytes 0 to 127, the same in every page: the PC's symbols for 0 to 31 and\n"
               "// 127 (byte 0 a blank), printable ASCII between.\n"
               "extern const char32_t low_code_points[128];\n"
               "extern const char low_stand_ins[129];\n\n"
               "extern const CodePageTable code_page_tables[code_page_count];\n\n")
    out.append("}  // namespace dbfpeek::platform\n")
    return "".join(out)


def source_text():
    out = [HEADER_NOTE, '#include "platform/code_page_tables.h"\n\n',
           "// clang-format off\n",
           "namespace dbfpeek::platform {\n\n",
           "const char32_t low_code_points[128] = {\n"]
    low = [pc_code_point(b) for b in range(128)]
    for i in range(0, 128, 8):
        out.append("    " + ", ".join("0x%04X" % cp for cp in low[i:i + 8]) + ",\n")
    out.append("};\n\n")
    out.append("const char low_stand_ins[129] =\n    %s;\n\n" % c_chars(PC_STAND_INS[:128]))
    out.append("const CodePageTable code_page_tables[code_page_count] = {\n")
    for ident, codec, name in PAGES:
        codecs.lookup(codec)
        rows = page_rows(ident, codec)
        out.append("    {\n        %s,\n        %s,\n        {\n" % (c_chars(name), c_chars(codec)))
        for i in range(0, 128, 8):
            out.append("            " + ", ".join("0x%04X" % r[0] for r in rows[i:i + 8]) + ",\n")
        out.append("        },\n        {\n")
        for i in range(0, 128, 4):
            out.append("            " + ", ".join(c_bytes(r[1]) for r in rows[i:i + 4]) + ",\n")
        out.append("        },\n")
        stand = "".join(r[2] for r in rows)
        if ident == "cp437":
            stand = PC_STAND_INS[128:]
        out.append("        %s,\n    },\n" % c_chars(stand))
    out.append("};\n\n}  // namespace dbfpeek::platform\n// clang-format on\n")
    return "".join(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = {
        os.path.join(root, "platform", "code_page_tables.h"): header_text(),
        os.path.join(root, "platform", "code_page_tables.cpp"): source_text(),
    }
    check = "--check" in sys.argv[1:]
    status = 0
    for path, text in files.items():
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print("%s differs from what tools/gen-code-pages.py writes" % path)
                status = 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())
