#!/usr/bin/env python3
"""Prints, one per line, the arguments a launcher starts from a desktop entry's Exec key when it
is given no files, read by the Desktop Entry rules: the string escapes first (\\s \\n \\t \\r \\\\),
then the quoting (inside double quotes a backslash keeps the next one of " ` $ \\), then the
field codes (%% is a percent sign; a field code standing for files or URLs is dropped, and any
other is an error, as is a reserved character outside quotes).
    exec_argv.py ENTRY"""
import sys

RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")
FILE_CODES = {"%f", "%F", "%u", "%U"}


def string_value(raw):
    out, i = [], 0
    while i < len(raw):
        c = raw[i]
        if c == "\\":
            i += 1
            if i == len(raw):
                raise ValueError("a backslash ends the value")
            esc = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(raw[i])
            if esc is None:
                raise ValueError("unknown string escape \\" + raw[i])
            out.append(esc)
        else:
            out.append(c)
        i += 1
    return "".join(out)


def split_exec(value):
    args, i = [], 0
    while i < len(value):
        if value[i] == " ":
            i += 1
            continue
        word, quoted = [], False
        if value[i] == '"':
            quoted, i = True, i + 1
            while True:
                if i == len(value):
                    raise ValueError("an unclosed quote")
                c = value[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if i + 1 == len(value) or value[i + 1] not in '"`$\\':
                        raise ValueError("a backslash before %r inside quotes" % value[i + 1:i + 2])
                    c, i = value[i + 1], i + 1
                word.append(c)
                i += 1
            if i < len(value) and value[i] != " ":
                raise ValueError("a quoted argument runs on into the next")
        else:
            while i < len(value) and value[i] != " ":
                if value[i] in RESERVED:
                    raise ValueError("reserved character %r outside quotes" % value[i])
                word.append(value[i])
                i += 1
        args.append(("".join(word), quoted))
    return args


def expand_field_codes(word):
    if word in FILE_CODES:
        return None
    out, i = [], 0
    while i < len(word):
        if word[i] == "%":
            if word[i + 1:i + 2] != "%":
                raise ValueError("field code %r inside an argument" % word[i:i + 2])
            i += 1
        out.append(word[i])
        i += 1
    return "".join(out)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    execs = [l[len("Exec="):] for l in lines if l.startswith("Exec=")]
    if len(execs) != 1:
        raise SystemExit("%d Exec lines" % len(execs))
    argv = []
    for word, _ in split_exec(string_value(execs[0])):
        expanded = expand_field_codes(word)
        if expanded is not None:
            argv.append(expanded)
    for arg in argv:
        print(arg)


if __name__ == "__main__":
    try:
        main()
    except ValueError as e:
        raise SystemExit("exec_argv.py: " + str(e))
