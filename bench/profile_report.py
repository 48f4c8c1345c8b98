#!/usr/bin/env python3
"""Reads the samples a benchmark run wrote with TAV_BENCH_PROFILE set (bench/support/
SamplingProfiler) and prints where the time went, phase by phase (a phase is a part of a
benchmark that it labels, such as the timed build of a dialog): the share of the samples spent
in system calls (Wine's Unix side and its server), self time by module and by function, the
calls the program makes out of its own code by the function that makes them, and inclusive
time by function (a function counts once in every sample whose chain holds it).

Function names come from the symbol tables of the program and of Wine's DLLs (read with nm
from the files the modules were loaded from; C: is the Wine prefix's drive_c, Z: is /).

  profile_report.py SAMPLES PROGRAM.exe [TOP]
"""
import bisect
import collections
import os
import struct
import subprocess
import sys

NAME_WIDTH = 150


def image_base(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 24 + 28)[0]


def unix_path(windows_path, prefix):
    """The file a module was loaded from, as this machine sees it; None when not found."""
    if len(windows_path) < 3 or windows_path[1] != ":":
        return windows_path if os.path.exists(windows_path) else None
    drive, rest = windows_path[0].lower(), windows_path[3:].replace("\\", "/")
    root = "/" if drive == "z" else (os.path.join(prefix, "drive_c") if drive == "c" and prefix
                                     else None)
    if root is None:
        return None
    path = root
    for part in rest.split("/"):
        exact = os.path.join(path, part)
        if os.path.exists(exact):
            path = exact
            continue
        try:
            match = [n for n in os.listdir(path) if n.lower() == part.lower()]
        except OSError:
            return None
        if not match:
            return None
        path = os.path.join(path, match[0])
    return path


class Module:
    def __init__(self, base, size, path, prefix):
        self.base, self.size, self.path = base, size, path
        self.name = path.replace("\\", "/").rsplit("/", 1)[-1]
        self.addresses, self.names = [], []
        file = unix_path(path, prefix)
        if not file:
            return
        try:
            shift = base - image_base(file)
            out = subprocess.run(["i686-w64-mingw32-nm", "-C", "-n", "--defined-only", file],
                                 check=True, capture_output=True, text=True).stdout
        except (OSError, subprocess.CalledProcessError, struct.error):
            return
        for line in out.splitlines():
            parts = line.split(" ", 2)
            # Section symbols (".text") would stand for every function they hold.
            if len(parts) == 3 and parts[1] in ("T", "t") and not parts[2].startswith("."):
                self.addresses.append(int(parts[0], 16) + shift)
                self.names.append(parts[2])

    def function(self, address):
        at = bisect.bisect_right(self.addresses, address) - 1
        if at < 0:
            return f"{self.name}+{address - self.base:#x}"
        name = self.names[at]
        return name if len(name) <= NAME_WIDTH else name[:NAME_WIDTH] + "..."


class Profile:
    def __init__(self, samples_file, program, prefix):
        self.modules, self.bases, self.phases, self.samples = [], [], {}, []
        self.program = os.path.basename(program).lower()
        with open(samples_file) as f:
            for line in f:
                kind, _, rest = line.rstrip("\n").partition(" ")
                if kind == "module":
                    base, size, path = rest.split(" ", 2)
                    self.modules.append(Module(int(base, 16), int(size, 16), path, prefix))
                elif kind == "phase":
                    index, name = rest.split(" ", 1)
                    self.phases[int(index)] = name
                elif kind == "sample":
                    parts = rest.split()
                    self.samples.append((int(parts[0]), [int(a, 16) for a in parts[1:]]))
        self.modules.sort(key=lambda m: m.base)
        self.bases = [m.base for m in self.modules]
        self.cache = {}

    def module_of(self, address):
        at = bisect.bisect_right(self.bases, address) - 1
        if at >= 0 and address < self.modules[at].base + self.modules[at].size:
            return self.modules[at]
        return None

    def frame(self, address, innermost):
        """(module name, function name) of a frame; return addresses are named by their call."""
        key = (address, innermost)
        if key not in self.cache:
            looked_up = address if innermost else address - 1
            module = self.module_of(looked_up)
            if module is None:
                self.cache[key] = ("(Unix side)", "(Unix side)")
            else:
                self.cache[key] = (module.name, f"{module.name}!{module.function(looked_up)}")
        return self.cache[key]

    def is_program(self, module_name):
        return module_name.lower() == self.program


def is_system_call(module_name, function_name):
    """Time in Wine's Unix side: a system call stub of ntdll or win32u, or no module at all."""
    if module_name == "(Unix side)":
        return True
    if module_name.lower() not in ("ntdll.dll", "win32u.dll"):
        return False
    bare = function_name.split("!", 1)[1].lstrip("_")
    return bare.startswith(("Nt", "Zw"))


def report(profile, phase, samples, top):
    total = len(samples)
    title = profile.phases.get(phase, "(outside the phases)")
    print(f"\n=== {title}: {total} samples")
    modules, functions, calls_out, inclusive = (collections.Counter() for _ in range(4))
    system = 0
    for frames in samples:
        named = [profile.frame(a, i == 0) for i, a in enumerate(frames)]
        module, function = named[0]
        modules[module] += 1
        functions[function] += 1
        if is_system_call(module, function):
            system += 1
        for index, (module_name, _) in enumerate(named):
            if profile.is_program(module_name):
                callee = "(its own code)" if index == 0 else named[index - 1][1]
                calls_out[f"{named[index][1]}  ->  {callee}"] += 1
                break
        for name in {f for _, f in named}:
            inclusive[name] += 1
    print(f"{100.0 * system / total:6.1f}%  in system calls (Wine's Unix side and its server)")

    def show(heading, counter):
        print(f"\n{heading}")
        for name, count in counter.most_common(top):
            print(f"{100.0 * count / total:6.1f}%  {name}")

    show("self time by module", modules)
    show("self time by function", functions)
    show("the program's innermost function, and what it called out of the program",
         calls_out)
    show("inclusive time by function", inclusive)


def main(args):
    if len(args) not in (2, 3):
        sys.exit(__doc__)
    samples_file, program = args[0], args[1]
    top = int(args[2]) if len(args) == 3 else 30
    profile = Profile(samples_file, program, os.environ.get("WINEPREFIX", ""))
    if not profile.samples:
        sys.exit("no samples")
    by_phase = collections.defaultdict(list)
    for phase, frames in profile.samples:
        if frames:
            by_phase[phase].append(frames)
    # The labelled phases first, the rest of the run last.
    for phase in sorted(by_phase, key=lambda p: (p < 0, -len(by_phase[p]))):
        report(profile, phase, by_phase[phase], top)


if __name__ == "__main__":
    main(sys.argv[1:])
