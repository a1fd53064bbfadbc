#!/usr/bin/env python3
"""Checks that the device's programs call only what the device offers.

For each program, the linker's map names every object file and every member of
the project's own static libraries that went into the .exe. The functions they
leave undefined (`nm -u`: the __imp_ symbols, and the plain names of functions
declared without dllimport) are looked up in the .exe's import table, which says from which library each one comes, and compared with
device_api.txt: its [device] list for every object, and its [platform] list
too for the objects of the device layer (libplatform.a, libhost_path.a).

Not checked: the objects of the toolchain's own libraries (the C runtime's
start-up code, libstdc++, libgcc, winpthread), which the map names by their
absolute paths outside the build; calls into the C library (msvcrt.dll),
which the device's C library offers in its own form; and the device maker's
libraries (COShellApi, GetDisk, pimdb), which stand in for the device's
system and are built as libraries of their own.

usage: check_device_api.py --nm NM --objdump OBJDUMP --api device_api.txt
                           NAME=PROGRAM.exe=PROGRAM.map=LINK_FOLDER ...
Prints what each program imports from where; exits 1 when a program's own
object imports a function the device does not offer, naming the function,
the object and the library, and 2 when its files cannot be read.
"""
import argparse
import os
import re
import subprocess
import sys

# The device layer: the one place where desktop calls stand in for the
# device's own.
PLATFORM_ARCHIVES = {"libplatform.a", "libhost_path.a"}
# The C library: not the system's interface.
C_LIBRARY_DLLS = {"msvcrt.dll"}


def fail(message):
    print("check_device_api: " + message, file=sys.stderr)
    sys.exit(2)


def read_api(path):
    """The [device] and [platform] lists of device_api.txt."""
    lists = {"device": set(), "platform": set()}
    section = None
    try:
        with open(path, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                heading = re.fullmatch(r"\[(\w+)\]", line)
                if heading:
                    section = heading.group(1)
                    if section not in lists:
                        fail(f"{path}:{number}: unknown section [{section}]")
                    continue
                if section is None or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", line):
                    fail(f"{path}:{number}: expected a function name in a section, found {line!r}")
                lists[section].add(line)
    except OSError as error:
        fail(f"cannot read {path}: {error}")
    if not lists["device"]:
        fail(f"{path} lists no function of the device")
    return lists


def linked_inputs(map_path):
    """The project's own inputs that the linker took, as (file, member) pairs
    (member None for a plain object file), from its map."""
    try:
        with open(map_path, encoding="utf-8", errors="replace") as text:
            lines = text.read().splitlines()
    except OSError as error:
        fail(f"cannot read the link map {map_path}: {error} (build the program first)")
    inputs = []
    in_members = False
    for line in lines:
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and line and not line[0].isspace():
            # "archive(member)", alone on its line or followed by the reason
            # when the name is short.
            member = re.match(r"([^\s(]+)\(([^\s()]+)\)(?:\s|$)", line)
            if member:
                inputs.append((member.group(1), member.group(2)))
                continue
            if line.startswith(("Discarded input sections", "Memory Configuration", "Allocating common")):
                in_members = False
        loaded = re.fullmatch(r"LOAD (.+\.(?:obj|o))", line)
        if loaded:
            inputs.append((loaded.group(1), None))
    if not inputs:
        fail(f"the link map {map_path} names no input")
    # The toolchain's files are named by absolute paths outside the build;
    # import libraries hold only the stubs of another library's functions.
    own = [(f, m) for f, m in inputs if not os.path.isabs(f) and not f.endswith(".dll.a")]
    return own


def undefined_imports(nm, build_dir, inputs):
    """{(file, member): {function: declared as imported}} of the functions
    each input leaves for others to give."""
    needed = {}
    for path in sorted({f for f, _ in inputs}):
        full = os.path.join(build_dir, path)
        result = subprocess.run([nm, "-u", "-A", full], capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"{nm} failed on {full}: {result.stderr.strip()}")
        for line in result.stdout.splitlines():
            # "archive:member:   U symbol" or "object:   U symbol"
            match = re.match(r"(.*?):\s+U\s+(\S+)$", line)
            if not match:
                continue
            where, symbol = match.groups()
            member = None
            if where.startswith(full + ":"):
                member = where[len(full) + 1:]
            # i686: __imp__Name@bytes for a function declared as imported,
            # _Name@bytes for one declared without (toolhelp's), both reached
            # through the import table; C++ names start with __Z.
            imported = symbol.startswith("__imp_")
            match = re.fullmatch(r"(?:__imp_)?_([A-Za-z][A-Za-z0-9_]*)(?:@\d+)?", symbol)
            if not match:
                continue
            needed.setdefault((path, member), {})[match.group(1)] = imported
    taken = set(inputs)
    return {key: names for key, names in needed.items() if key in taken}


def import_table(objdump, exe):
    """{function: library} from the program's import table."""
    result = subprocess.run([objdump, "-p", exe], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{objdump} failed on {exe}: {result.stderr.strip()}")
    table = {}
    library = None
    for line in result.stdout.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            library = named.group(1).lower()
            continue
        entry = re.fullmatch(r"\s*[0-9a-f]+\s+\d+\s+(\S+)", line)
        if library and entry:
            table.setdefault(entry.group(1), library)
    if not table:
        fail(f"{exe} has no import table")
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--api", required=True)
    parser.add_argument("programs", nargs="+", metavar="NAME=EXE=MAP=LINK_FOLDER")
    args = parser.parse_args()

    api = read_api(args.api)
    offered_everywhere = api["device"]
    offered_in_platform = api["device"] | api["platform"]
    findings = []
    for program in args.programs:
        fields = program.split("=")
        if len(fields) != 4:
            fail(f"expected NAME=EXE=MAP=LINK_FOLDER, found {program!r}")
        name, exe, map_path, link_dir = fields
        # The map names the inputs relative to the folder the linker ran in.
        needed = undefined_imports(args.nm, link_dir, linked_inputs(map_path))
        table = import_table(args.objdump, exe)
        by_library = {}
        for (path, member), names in sorted(needed.items(), key=lambda item: (item[0][0], item[0][1] or "")):
            offered = offered_in_platform if os.path.basename(path) in PLATFORM_ARCHIVES else offered_everywhere
            where = f"{path}({member})" if member else path
            for function, imported in sorted(names.items()):
                library = table.get(function)
                if library is None:
                    if imported:
                        fail(f"{name}: {where} imports {function}, which {os.path.basename(exe)} does not import")
                    continue  # given by another object of the program or of the runtime
                if library in C_LIBRARY_DLLS:
                    continue
                by_library.setdefault(library, set()).add(function)
                if function not in offered:
                    findings.append(f"{name}: {where} calls {function} ({library}), which the device does not offer")
        summary = "; ".join(f"{library} {len(functions)}" for library, functions in sorted(by_library.items()))
        print(f"{name}: {sum(len(f) for f in by_library.values())} system functions ({summary})")
    for finding in findings:
        print(finding)
    if findings:
        print(f"check_device_api: {len(findings)} call(s) outside the device's set ({args.api}): "
              "move them behind the device layer (platform/) or, when the device offers them, list them there")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
