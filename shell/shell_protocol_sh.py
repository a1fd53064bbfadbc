#!/usr/bin/env python3
"""Writes the home screen's protocol (shell_protocol.h) as a shell file for the
host's scripts: each constant kSomeName becomes shell_some_name.

    shell_protocol_sh.py HEADER OUTPUT [RESOURCE-HEADER NAME ...]

The names after the resource header are #defines of it (the menu commands a
script sends the home screen, say); ID_SOME_NAME becomes shell_id_some_name.
A constant the script cannot read stops the build, so that the shell file
never lacks one silently."""
import os
import re
import sys

CONSTANT = re.compile(r'^inline constexpr (?:wchar_t|unsigned) k(\w+)(\[\])? = (.*);(?:\s*//.*)?$')


def fail(message):
    sys.exit('shell_protocol_sh.py: ' + message)


def snake(name):
    return re.sub(r'(?<!^)([A-Z])', r'_\1', name).lower()


def quoted(text):
    return "'" + text.replace("'", "'\\''") + "'"


def value(text, where):
    number = re.fullmatch(r'(0x[0-9A-Fa-f]+|\d+)', text)
    if number:
        return str(int(text, 0))
    string = re.fullmatch(r'L"((?:[^"\\]|\\[\\"])*)"', text)
    if string:
        return quoted(re.sub(r'\\([\\"])', r'\1', string.group(1)))
    fail(f'{where}: not a number or a plain wide string: {text}')


def main(argv):
    if len(argv) < 3 or len(argv) == 4:
        fail('usage: shell_protocol_sh.py HEADER OUTPUT [RESOURCE-HEADER NAME ...]')
    header, output = argv[1], argv[2]
    lines = ["# The home screen's protocol for the host's scripts, written by the build from",
             f'# {os.path.basename(header)}: do not edit.']
    with open(header, encoding='utf-8') as source:
        for number, line in enumerate(source, 1):
            line = line.strip()
            if not line.startswith('inline constexpr'):
                continue
            match = CONSTANT.match(line)
            if not match:
                fail(f'{header}:{number}: a constant not on one line as "inline constexpr TYPE kName = VALUE;"')
            lines.append(f'shell_{snake(match.group(1))}={value(match.group(3), f"{header}:{number}")}')
    if len(argv) > 4:
        defines = {}
        with open(argv[3], encoding='utf-8') as source:
            for line in source:
                found = re.match(r'#define\s+(\w+)\s+(\d+)\s*$', line)
                if found:
                    defines[found.group(1)] = found.group(2)
        for name in argv[4:]:
            if name not in defines:
                fail(f'{argv[3]} has no #define {name}')
            lines.append(f'shell_{name.lower()}={defines[name]}')
    # Written under another name first: a script never reads half of it.
    with open(output + '.part', 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines) + '\n')
    os.replace(output + '.part', output)


if __name__ == '__main__':
    main(sys.argv)
