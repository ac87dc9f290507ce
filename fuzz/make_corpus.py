#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from tests/data/cases.csv.

numtext/: the typed inputs of the reference cases, also in the full-width forms
of an input method and with a decimal comma; the results as the cases show
them; hand-picked edge texts (digit groupings good and bad among them) and
malformed UTF-8.
calculate/: one input per reference row (a few also with the decimal comma) in
the layout that FuzzCalculate.cpp reads (selector, mode and separator bytes,
then the ten quantities as little-endian floats), with the start-up defaults
for what the row leaves empty, and a few inputs without a result.

Usage: make_corpus.py <folder>; tools/fuzz.sh writes the seeds afresh before each run.
The seed folders <folder>/numtext and <folder>/calculate are replaced. File names are the
SHA-1 of the content, as libFuzzer names what it adds.
"""
import csv
import hashlib
import math
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CASES = ROOT / "tests" / "data" / "cases.csv"

FULL_WIDTH = {c: chr(0xFF10 + int(c)) for c in "0123456789"}
FULL_WIDTH.update({"+": "\uFF0B", "-": "\uFF0D", ".": "\uFF0E", "E": "\uFF25", "e": "\uFF25"})

EDGE_TEXTS = [
    "", " ", "\u3000", "-", "+", ".", "-.", "+.", "e5", ".e5", "1e", "1e+", "1E-", "1.2.3", "--1",
    "+-1", "1-", "1 2", "1,5", "1,000", "-12,345.5", "１，０００", "1,234,567.5", ",100",
    "1,00", "1,0000", "1,000,00", "1.000,5", "1,,000", "0x10", "nan", "NaN", "inf", "-Infinity", "1e5.5", "12abc",
    "abc", "計算", "１２３", "－０．５", "\u3000－１．２５Ｅ＋０３\u3000", "\uFF0B\uFF11", "\u22121",
    " \t1.5\t ", "1\n", "\n1", "5.", ".5", "-0", "+0", "0.0", "000123.4500", "1E+07", "1E-05",
    "1.234568E+07", "12345678", "1234567", "0.0001", "0.00001", "3.402823E+38", "3.402824E+38",
    "-3.4028235E+38", "3.4028236E+38", "340282356779733661637539395458142568448",
    "340282356779733661637539395458142568447", "1.401298E-45", "7.006492E-46", "7.006493E-46",
    "1.175494E-38", "1.000000059604644775390625", "1e99999", "-1e99999", "1e-99999",
    "0e99999999999999999999", "1e-99999999999999999999", "9" * 400, "0." + "0" * 399 + "1",
    "1" + "0" * 38, "1" + "0" * 39, "\xff\xfe", "\u00a0" + "1",
]
# Bytes that are not UTF-8: overlong, surrogate, truncated, beyond U+10FFFF.
EDGE_BYTES = [b"\xc0\xb1", b"\xed\xa0\x80", b"1\xe3\x80", b"\xf4\x90\x80\x80", b"\xef\xbc\x91\x00"]

QUANTITIES = ["P", "S", "M", "U", "A", "i", "h", "n", "C", "R"]
DEFAULTS = dict(P=1.0, S=2.0, M=0.1, U=0.05, A=0.08, i=0.03, h=0.02, n=10.0, C=3.0, R=0.3)
CAT = {"Equ": 0, "Def": 1, "Rat": 2}
PAY = {"End": 0, "Beg": 1}
VAL = {"P": 0, "M": 1, "S": 2}
PERIODIC = {"Equ": "M", "Def": "U", "Rat": "A"}
MODE_VALUE, MODE_PAYBACK, MODE_NONE, MODE_RATE = 0, 1, 2, 3


def write(folder, seeds):
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for seed in seeds:
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    return len(seeds)


def calc_input(cat, pay_v, pay_p, val, mode, separator, values):
    header = bytes([cat, pay_v, pay_p, val, mode, separator])
    return header + struct.pack("<10f", *(values[q] for q in QUANTITIES))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_corpus.py <folder>")
    corpus = pathlib.Path(sys.argv[1])
    with CASES.open(newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))

    # The typed inputs also in full-width and with the comma; the shown results as they are.
    texts = set()
    for row in rows:
        for key, cell in row.items():
            if not cell:
                continue
            if key in QUANTITIES or key == "M_or_U_or_A":
                texts.add(cell)
                texts.add("".join(FULL_WIDTH.get(c, c) for c in cell))
                texts.add(cell.replace(".", ","))
            elif key.startswith("txt_"):
                texts.add(cell)
    numtext = {t.encode("utf-8") for t in texts | set(EDGE_TEXTS)}
    numtext |= set(EDGE_BYTES)

    calculate = set()
    for row in rows:
        values = dict(DEFAULTS)
        if row["Cat"] == "Payback":
            for q in ("i", "C", "R"):
                values[q] = float(row[q])
            header = (0, 0, PAY[row["PayV"]], 0, MODE_PAYBACK)
        else:
            given = {"P": "P", "M": PERIODIC[row["Cat"]], "S": "S"}[row["Val"]]
            values[given] = float(row[{"P": "P", "M": "M_or_U_or_A", "S": "S"}[row["Val"]]])
            for q in ("i", "n", "h"):
                if row[q]:
                    values[q] = float(row[q])
            header = (CAT[row["Cat"]], PAY[row["PayV"]], 0, VAL[row["Val"]], MODE_VALUE)
        calculate.add(calc_input(*header, 0, values))
        if len(calculate) % 8 == 1:  # a few with the decimal comma
            calculate.add(calc_input(*header, 1, values))
    # Edges the reference rows do not reach: no mode, and values without a result.
    edges = [
        (0, 0, 0, 0, MODE_NONE, dict(DEFAULTS)),
        (1, 0, 0, 0, MODE_VALUE, dict(DEFAULTS, n=1.0)),
        (2, 0, 0, 2, MODE_VALUE, dict(DEFAULTS, h=-3.0, n=2.5)),
        (0, 0, 0, 0, MODE_VALUE, dict(DEFAULTS, P=3.0e38, i=1.0e-7, n=1.0e6)),
        (0, 1, 0, 1, MODE_VALUE, dict(DEFAULTS, M=math.nan)),
        (0, 0, 0, 0, MODE_VALUE, dict(DEFAULTS, i=math.inf)),
        (0, 0, 1, 0, MODE_PAYBACK, dict(DEFAULTS, R=0.09)),
        (0, 0, 0, 0, MODE_PAYBACK, dict(DEFAULTS, i=0.0)),
    ]
    for cat, pay_v, pay_p, val, mode, values in edges:
        calculate.add(calc_input(cat, pay_v, pay_p, val, mode, 0, values))
    # The rate: kind, timing and known pair (0 PM, 1 PS, 2 MS) in bytes 0, 1 and 3.
    rates = [
        (0, 0, 0, dict(DEFAULTS, P=200000.0, M=500.0, n=200.0)),
        (0, 0, 0, dict(DEFAULTS, P=93550.0, M=570.3, n=360.0)),
        (0, 0, 0, dict(DEFAULTS, P=1.0, M=0.25000003, n=1.0)),
        (0, 0, 1, dict(DEFAULTS, P=1.0e6, S=2.0e6, n=10.0)),
        (0, 0, 1, dict(DEFAULTS, P=3.0, S=3.0, n=0.0)),
        (1, 1, 2, dict(DEFAULTS, U=5.0, S=2.0, n=1.0)),
        (1, 1, 0, dict(DEFAULTS, P=0.2, U=-5.0, n=0.5)),
        (2, 0, 0, dict(DEFAULTS, P=0.5, A=4.0, n=2.0, h=-2.0)),
        (2, 1, 2, dict(DEFAULTS, A=1.0, S=3.0, n=2.0, h=0.5)),
        (2, 0, 0, dict(DEFAULTS, P=1.0, A=1.0, n=2.5, h=-2.0)),
    ]
    for cat, pay, known, values in rates:
        calculate.add(calc_input(cat, pay, 0, known, MODE_RATE, 0, values))

    n1 = write(corpus / "numtext", sorted(numtext))
    n2 = write(corpus / "calculate", sorted(calculate))
    print(f"numtext: {n1} seeds, calculate: {n2} seeds")


if __name__ == "__main__":
    main()
