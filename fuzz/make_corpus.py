#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/ (the layout that
FuzzInput reads: length-prefixed fields, then the rest)."""
import pathlib

here = pathlib.Path(__file__).parent


def field(data: bytes) -> bytes:
    assert len(data) < 256
    return bytes([len(data)]) + data


def ini(section: str, key: str, value: str, content: bytes, repeat: int = 0) -> bytes:
    return (field(section.encode()) + field(key.encode()) + field(value.encode())
            + bytes([repeat]) + content)


EXAMPLE = (b"[Position]\r\nClipTop=3000\r\nClipLeft=2880\r\nReplTop=4830\r\nReplLeft=4950\r\n"
           b"MainTop=10485\r\nMainLeft=14790\r\n[Options]\r\nClipCheck=1\r\n")

INI = {
    "example_replace": ini("Position", "MainTop", "-600", EXAMPLE),
    "example_new_section": ini("Window", "Top", "1", EXAMPLE),
    "empty_file": ini("Options", "ClipCheck", "0", b""),
    "bom_in_name": ini("P", "\ufeffk", "1", b"[P]\r\n\xef\xbb\xbfk=2\r\nk=3\r\n"),
    "bom_at_file_start": ini("P", "k", "2", b"\xef\xbb\xbf[P]\r\nk=1\r\n"),
    "mixed_line_ends": ini("P", "j", "2", b"[A]\r\r\n[P]\n\rk=1\ra=3"),
    "duplicates": ini("p", "K", "9", b"[P]\r\nk=1\r\nK=2\r\n[p]\r\nk=3"),
    "garbage": ini("P", "k", "v", b"\x00\xff\xfe junk\r\n[P\r\n=\r\n[\xff]\r\n\xff=1\r\n"),
    "long_value": ini("P", "k", "\u3042" * 85, b"[P]\r\nk=1\r\n", 15),
    "wide_blanks": ini("\u3000P", "k\u00a0", " v ", "[\u3000P]\r\nk=1\r\n".encode()),
    "comments": ini("P", "k", "v", b"; head\r\n[P] ; note\r\n;k=1\r\n\r\n a = 1 \r\n[Q]\r\nk=2\r\n"),
    "unwritable": ini("P", ";k", "v", b"[P]\r\nk=1\r\n"),
}

A, B, C, HIGH, LOW, BOM, NUL, FFFF = range(8)


def engine(limit: int, stop: int, search, replacement, text) -> bytes:
    return bytes([limit, stop]) + field(bytes(search)) + field(bytes(replacement)) + bytes(text)


# limit byte: 2 means -1 (none), 3 means 0, 4 means 1, 0xFF the largest.
ENGINE = {
    "overlaps": engine(2, 0, [A, A], [B], [A, A, A, A, A]),
    "growing": engine(2, 0, [A], [A, A], [A, B, A, C, A]),
    "limit_one": engine(4, 0, [B, C], [A], [A, B, C, A, B, C]),
    "limit_zero": engine(3, 0, [A], [B], [A, A]),
    "largest_limit": engine(0xFF, 0, [A], [], [A, B, A]),
    "stop_in_pass_two": engine(2, 2, [A], [C, C], [A, B, A, B, A]),
    "surrogate_half": engine(2, 0, [LOW], [A], [A, HIGH, LOW, LOW]),
    "nul_and_bom": engine(2, 1, [NUL, BOM], [FFFF], [NUL, BOM, NUL, BOM]),
    "empty_search": engine(2, 0, [], [A], [A, B]),
}



def utf8(cut: int, data: bytes) -> bytes:
    return cut.to_bytes(2, "little") + data


MIXED = "abc置換テキスト、ok\n".encode() * 4

UTF8 = {
    "mixed_cut_in_a_sequence": utf8(len(MIXED) // 2 + 1, MIXED + "😀".encode() + MIXED),
    "ascii": utf8(40, b"plain text, long enough for several blocks of it " * 2),
    "overlong_after_blocks": utf8(3, MIXED + b"\xe0\x80\xaf" + MIXED),
    "surrogate_after_blocks": utf8(70, MIXED + b"\xed\xa0\x80" + MIXED),
    "beyond_u10ffff": utf8(0, MIXED + b"\xf4\x90\x80\x80"),
    "lead_without_continuation": utf8(9, MIXED + b"\xe7\xbdz" + MIXED),
    "cut_off_at_the_end": utf8(0, MIXED + b"\xe7\xbd"),
    "byte_order_mark": utf8(1, b"\xef\xbb\xbf" + MIXED),
    # As UTF-16: a lone high and a lone low surrogate amid Japanese.
    "lone_surrogates": utf8(0, "置換".encode("utf-16-le") * 20 + b"\x3d\xd8a\x00\x00\xdc"
                            + "置換".encode("utf-16-le") * 20),
}

for target, seeds in (("ini_file", INI), ("replace_engine", ENGINE), ("utf8", UTF8)):
    folder = here / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)
