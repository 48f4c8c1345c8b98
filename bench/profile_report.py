#!/usr/bin/env python3
"""Reads the samples a benchmark run wrote with TAV_BENCH_PROFILE set (bench/support/
SamplingProfiler) and prints where the time went: self time by module and, inside the program,
by function; and inclusive time by the program's functions (a function counts once in every
sample whose instruction or stack holds one of its addresses).

  profile_report.py SAMPLES PROGRAM.exe [TOP]
"""
import bisect
import collections
import subprocess
import sys


def symbols(program):
    out = subprocess.run(["i686-w64-mingw32-nm", "-C", "-n", "--defined-only", program],
                         check=True, capture_output=True, text=True).stdout
    addresses, names = [], []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "Tt":
            addresses.append(int(parts[0], 16))
            names.append(parts[2])
    return addresses, names


def main(args):
    if len(args) not in (2, 3):
        sys.exit(__doc__)
    samples_file, program = args[0], args[1]
    top = int(args[2]) if len(args) == 3 else 30
    addresses, names = symbols(program)

    def name_of(address):
        at = bisect.bisect_right(addresses, address) - 1
        return names[at] if at >= 0 else "?"

    modules = collections.Counter()
    self_time = collections.Counter()
    inclusive = collections.Counter()
    total = 0
    with open(samples_file) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2:
                continue
            total += 1
            module, instruction = parts[0], int(parts[1], 16)
            modules[module] += 1
            seen = set()
            if module.lower().endswith(program.rsplit("/", 1)[-1].lower()):
                name = name_of(instruction)
                self_time[name] += 1
                seen.add(name)
            for word in parts[2:]:
                seen.add(name_of(int(word, 16)))
            for name in seen:
                inclusive[name] += 1
    if not total:
        sys.exit("no samples")

    def show(title, counter):
        print(f"\n{title} ({total} samples)")
        for name, count in counter.most_common(top):
            print(f"{100.0 * count / total:6.1f}%  {name}")

    show("self time by module", modules)
    show("self time in the program by function", self_time)
    show("inclusive time by the program's functions", inclusive)


if __name__ == "__main__":
    main(sys.argv[1:])
