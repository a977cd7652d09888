#!/usr/bin/python3
"""Checks a headless capture of fontpick's file dialog previewing a 512 x 9 font image.

    preview_check.py SHOT.png FONT_IMAGE

FONT_IMAGE is a block file (0xFE or 0xFD, 5-byte header, 16 palette colours, 512 x 9 bytes).
The screen around the dialog and the preview pane (440, 90), 170 x 300, are compared pixel for
pixel: the image's glyph rows 1-8, columns 0-383, as three strips of 128 from (442, 92), in the
first sixteen palette colours; black elsewhere in the pane.
"""
import struct
import sys
import zlib

VGA = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
       "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA, non-interlaced PNG as rows of RGB bytes."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, "PNG format %s" % (header,)
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 3 else
                    b"".join(bytes(line[x * 4:x * 4 + 3]) for x in range(width)))
        previous = line
    return width, height, rows


def main():
    width, height, rows = read_png(sys.argv[1])
    assert (width, height) == (640, 480), "the capture is %d x %d, not 640 x 480" % (width, height)

    def at(x, y):
        return rows[y][x * 3:x * 3 + 3].hex()

    black, cyan, grey, light_red = "000000", "00aaaa", "aaaaaa", "ff5555"
    known = [((1, 1), cyan), ((70, 18), cyan),  # "Открыть", lit when it was clicked
             ((75, 1), black), ((300, 5), black),  # "Сохранить" and the rest of the toolbar
             ((19, 59), grey), ((620, 59), grey), ((19, 460), grey), ((620, 460), grey),  # frame
             ((615, 62), light_red), ((560, 80), light_red), ((540, 62), black)]  # the disc
    bad = ["%d,%d is %s, not %s" % (x, y, at(x, y), want)
           for (x, y), want in known if at(x, y) != want]
    sample = open(sys.argv[2], "rb").read()
    assert sample[0] in (0xFD, 0xFE) and len(sample) == 5 + 32 + 512 * 9, "not a 512 x 9 block file"
    pixels = sample[37:]
    ink = 0
    for y in range(90, 390):
        for x in range(440, 610):
            u, v = x - 442, y - 92
            inside = 0 <= u < 128 and 0 <= v < 24
            index = pixels[(1 + v % 8) * 512 + u + 128 * (v // 8)] if inside else 0
            assert index < 16, "the font image uses colour %d" % index
            ink += index != 0
            if at(x, y) != VGA[index]:
                bad.append("preview %d,%d is %s, not %s" % (x, y, at(x, y), VGA[index]))
    assert ink > 100, "the font image shows almost nothing"
    if bad:
        sys.exit("differing pixels (%d): %s" % (len(bad), "; ".join(bad[:10])))


if __name__ == "__main__":
    main()
