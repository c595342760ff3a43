#!/usr/bin/env python3
"""Writes data/text/engines.txt, the outboard engine reference list.

Each line: make, family, power, model year, gear ratio, separated by one tab.
Ratios carry a decimal comma and no trailing zeros; the text never depends on
the regional settings. Run from anywhere:  tools/make-engine-list.py [output]
"""
import pathlib
import sys


def ratio(value):
    if value is None:
        return ""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return text.replace(".", ",")


lines = []


def group(make, family, year, engines):
    for power, gear in engines:
        lines.append("\t".join([make, family, power, str(year), ratio(gear)]))


def placeholders(make, year, count):
    for _ in range(count):
        lines.append("\t".join([make, "", "", str(year), ""]))


def without(lineup, dropped):
    return [e for e in lineup if e[0] not in dropped]


# --- Mercury and Mariner: the same engines under two names -----------------
MERC_2STROKE = [
    ("20", 2.25), ("25", 2.25), ("30(644cc)", 2.0), ("40(2cyl)", 2.0), ("40", 1.83),
    ("40big foot", 2.33), ("50", 1.83), ("60", 1.64), ("60big foot", 2.33), ("75", 2.3),
    ("90", 2.3), ("115", 2.07), ("125", 2.07), ("135", 2.0), ("150", 2.0),
    ("150 H/O", 1.87), ("175", 1.87), ("200", 1.87), ("225", 1.75), ("250", 1.75),
]
# Models leave the range in this order over the years.
MERC_2STROKE_RETIRED = ["25", "125", "40", "50", "150 H/O", "250", "60big foot"]
OPTIMAX = [("135", 2.0), ("150", 1.87), ("175", 1.87), ("200", 1.87), ("225", 1.75),
           ("115", 2.07), ("90", 2.33)]
OPTIMAX_2005 = OPTIMAX[:6] + [("250XS", 1.62)]
MERC_4STROKE = [
    ("4", 2.15), ("5", 2.15), ("6", 2.15), ("9,9", 2.08), ("15", 2.08), ("25", 1.92),
    ("30(EFI)", 1.83), ("40", 1.83), ("60big foot", 2.42), ("50", 1.83), ("60", 1.83),
    ("75", 2.38), ("90", 2.38),
]
VERADO = [("200", 1.85), ("225", 1.85), ("250", 1.85), ("275", 1.85)]


def mercury_block(make, two_stroke_retired, four_stroke_counts, with_placeholders):
    per_year_placeholders = {2000: (2, 1), 2001: (2, 1), 2002: (2, 1), 2003: (1, 1)}
    optimax_counts = {2000: 5, 2001: 6, 2002: 6, 2003: 6, 2004: 7}
    for year in range(1999, 2006):
        group(make, "2-stroke", year, without(MERC_2STROKE, MERC_2STROKE_RETIRED[:two_stroke_retired[year]]))
        if year == 1999:
            continue
        before, after = per_year_placeholders.get(year, (0, 0)) if with_placeholders else (0, 0)
        placeholders(make, year, before)
        group(make, "Optimax", year, OPTIMAX_2005 if year == 2005 else OPTIMAX[:optimax_counts[year]])
        placeholders(make, year, after)
        group(make, "4-Stroke", year, MERC_4STROKE[:four_stroke_counts[year]])
        if year == 2005:
            group(make, "Verado", year, VERADO)


mercury_block("Mariner", {1999: 0, 2000: 4, 2001: 4, 2002: 4, 2003: 5, 2004: 6, 2005: 7},
              {2000: 7, 2001: 8, 2002: 9, 2003: 9, 2004: 10, 2005: 11}, True)
mercury_block("Mercury", {1999: 0, 2000: 3, 2001: 4, 2002: 4, 2003: 5, 2004: 5, 2005: 7},
              {2000: 7, 2001: 8, 2002: 9, 2003: 9, 2004: 11, 2005: 11}, False)

# --- Yamaha -----------------------------------------------------------------
Y = "Yamaha"
YAMAHA_2STROKE = [
    ("2", 2.08), ("3", 2.08), ("4", 2.08), ("5", 2.08), ("6", 1.92), ("8", 1.92),
    ("9,9", 2.08), ("15", 2.08), ("25", 2.08), ("30", 1.92), ("40C", 1.85), ("50", 1.85),
    ("60", 2.33), ("70", 2.33), ("90", 2.0), ("115", 2.0), ("130", 1.86), ("150TRP", 1.86),
    ("175", 1.86), ("200", 1.86), ("225", 1.81), ("250", 1.71),
]
YAMAHA_4STROKE = [
    ("4", 2.08), ("6", 2.08), ("8", 2.08), ("9,9", 2.08), ("15", 2.08), ("25", 2.08),
    ("40", 1.85), ("50", 1.85), ("60", 1.85), ("75", 2.3), ("90", 2.3), ("115", 2.15),
    ("150", 2.0), ("225", 1.86),
]
HPDI = [("150", 1.86), ("200", 1.86), ("225", 1.86), ("250", 1.75)]
group(Y, "2-Stroke", 1989, YAMAHA_2STROKE[8:20])
group(Y, "2-Stroke", 1998, YAMAHA_2STROKE[4:20])
group(Y, "4-Stroke", 1998, YAMAHA_4STROKE[2:8])
group(Y, "2-Stroke", 1999, YAMAHA_2STROKE[6:22])
group(Y, "HPDI", 2000, HPDI[:2])
group(Y, "EFI", 2000, [("200", 2.0)])
group(Y, "HPDI", 2000, HPDI[3:])
VMAX = {
    2003: [("90", 2.0), ("115", 1.86), ("150", 1.86), ("225", None), ("250HPDI", None)],
    2004: [("90", 2.0), ("115", 1.86), ("150", 1.86), ("200", 1.86), ("225", None)],
    2005: [("90", 2.0), ("115", 1.86), ("150", 1.86), ("225", 1.75), ("250HPDI", 1.75)],
}
for year, two, four in ((2003, 15, 10), (2004, 14, 11), (2005, 12, 12)):
    group(Y, "2-Stroke", year, YAMAHA_2STROKE[:two])
    group(Y, "4-Stroke", year, YAMAHA_4STROKE[:four])
    group(Y, "HPDI", year, HPDI)
    group(Y, "V-Max", year, VMAX[year])

# --- Suzuki: the 2003 range first ------------------------------------------
S = "Suzuki"
SUZUKI_4STROKE = [
    ("2,5", 2.15), ("4", 2.15), ("6", 2.15), ("9,9", 2.15), ("15", 2.09), ("25", 2.09),
    ("40", 2.27), ("50", 2.27), ("60", 2.27), ("70", 2.42), ("90", 2.59), ("115", 2.59),
    ("140", 2.59), ("175", 2.5), ("200", 2.5), ("225", 2.5),
]
SUZUKI_2STROKE = [("25", 2.09), ("40", 2.09), ("55", 2.0), ("65", 2.0), ("140", 1.86),
                  ("200", 1.86), ("225", 1.86)]
for year, four, two in ((2003, SUZUKI_4STROKE[:10], SUZUKI_2STROKE[:3]),
                        (1999, SUZUKI_4STROKE[5:10], SUZUKI_2STROKE[:4]),
                        (2002, SUZUKI_4STROKE[:7], SUZUKI_2STROKE[4:7]),
                        (2005, SUZUKI_4STROKE[7:16], SUZUKI_2STROKE[4:7])):
    group(S, "4-Stroke", year, four)
    group(S, "2-stroke", year, two)

# --- Tohatsu, Nissan, Evinrude Ficht, Johnson, Honda ------------------------
T = "Tohatsu"
TOHATSU_2STROKE = [
    ("2,5", 2.15), ("3,5", 2.15), ("5", 2.15), ("6", 2.08), ("8", 2.08), ("9,9", 2.08),
    ("15", 2.08), ("18", 2.08), ("25", 2.3), ("30", 2.3), ("40", 2.15), ("50", 2.15),
    ("70", 1.76), ("90", 1.76), ("115", 1.86), ("140", 1.86),
]
TLDI = [("50", 2.3), ("70", 2.15), ("90", 2.15), ("115", 1.85), ("120", 1.85)]
group(T, "2-Stroke", 2001, TOHATSU_2STROKE[:9])
group(T, "2-Stroke", 2002, TOHATSU_2STROKE[2:10])
group(T, "4-Stroke", 2002, [("4", 1.92), ("5", 1.92)])
group(T, "2-Stroke", 2003, TOHATSU_2STROKE[5:14])
group(T, "4-Stroke", 2003, [("8", 1.92), ("9,9", 1.92)])
group(T, "TLDI", 2003, TLDI[:3])
group(T, "2-Stroke", 2004, TOHATSU_2STROKE[8:16])
group(T, "2-Stroke", 2005, TOHATSU_2STROKE[6:14])
tohatsu_second_block = [
    ("TLDI", 2003, TLDI[3:]),
    ("4-Stroke", 2005, [("15", 1.92), ("20", 1.92)]),
    ("TLDI", 2005, TLDI),
    ("2-Stroke", 2005, [("140", 1.86)]),
]

group("Nissan", "2-Stroke", 2003, [("50", 2.3), ("70", 2.15), ("90", 2.15), ("115", 1.86)])

group("Evinrude", "Ficht", 2003, [
    ("90", 2.25), ("115", 2.0), ("115FPX", 2.0), ("150", 1.85), ("175", 1.85),
    ("175Spitfire", 1.85), ("200", 1.85), ("225", 1.85), ("250", 1.85), ("300GT", 1.85),
])

J = "Johnson"
JOHNSON_2STROKE = [
    ("6", 2.42), ("8", 2.42), ("9,9", 2.42), ("15", 2.42), ("25", 1.85), ("30", 1.85),
    ("35(3cyk)", 1.85), ("40", 2.42), ("48", 1.85), ("60", 2.42), ("70", 2.42), ("90", 2.25),
    ("100XP", 2.25), ("115", 2.0), ("140", 1.86), ("150", 1.86), ("175", 1.86), ("200", 1.76),
]
JOHNSON_4STROKE = [("9,9", 2.27), ("15", 2.27), ("40", 2.27), ("50", 2.27), ("70", 2.42),
                   ("90", 2.59), ("115", 2.59), ("140L", 2.59), ("200", 2.5)]
group(J, "2-Stroke", 1989, JOHNSON_2STROKE[:14])
group(J, "2-Stroke", 1993, JOHNSON_2STROKE[2:16])
group(J, "2-Stroke", 1999, JOHNSON_2STROKE[4:18])
group(J, "2-Stroke", 2003, JOHNSON_2STROKE[:12])
group(J, "2-Stroke", 2004, JOHNSON_2STROKE[:12])
group(J, "4-Stroke", 2004, JOHNSON_4STROKE)
group(J, "2-Stroke", 2005, JOHNSON_2STROKE[:11])
group(J, "4-Stroke", 2005, JOHNSON_4STROKE)

H = "Honda "
HONDA = [("2", 2.08), ("5", 2.08), ("8", 2.08), ("15", 2.08), ("30", 2.08), ("50", 2.07),
         ("90", 2.33), ("115", 2.0), ("130", 2.14), ("225", 1.87)]
group(H, "4-Stroke", 1998, [e for e in HONDA if e[0] not in ("30", "130", "225")])
group(H, "4-Stroke", 2001, [e for e in HONDA if e[0] != "115"])
group(H, "4-Stroke", 2003, list(reversed([e for e in HONDA if e[0] != "2"])))
group(H, "4-Stroke", 2004, list(reversed(HONDA)))
group(H, "4-Stroke", 2005, list(reversed(HONDA)))

for family, year, engines in tohatsu_second_block:
    group(T, family, year, engines)

E = "Evinrude"
ETEC = [("40", 2.67), ("50", 2.67), ("90", 2.25), ("115", 2.0), ("150", 1.85), ("200", 1.85),
        ("225", 1.85), ("250", 1.85)]
group(E, "E-TEC", 2004, ETEC[2:])
group(E, "EFI", 2004, [("90", 2.1), ("115", 2.0), ("130", 2.0), ("150", 1.85), ("175", 1.86),
                       ("200", 1.85), ("225", 1.85)])
group(E, "E-TEC", 2005, ETEC)
group(E, "EFI", 2005, [("90", 2.1), ("115", 2.0), ("130", 2.0), ("150", 1.85), ("200", 1.85),
                       ("225", 1.85), ("250", 1.85), ("175", 1.86)])

out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
    pathlib.Path(__file__).resolve().parent.parent / "data" / "text" / "engines.txt"
out.write_text("\n".join(lines) + "\n", encoding="utf-8")
print(f"{len(lines)} lines written to {out}")
