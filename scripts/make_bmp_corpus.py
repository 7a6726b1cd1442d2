#!/usr/bin/env python3
"""Writes BMP files for the reader's tests into a folder.

   scripts/make_bmp_corpus.py OUT_DIR              the fuzz target's seed corpus
   scripts/make_bmp_corpus.py --fixtures OUT_DIR   the host tests' variant fixtures

The seeds are small files of every layout the reader accepts (1, 4, 8, 16, 24 and 32 bits,
with and without the file header, gaps, given and computed image sizes, short files, and one
file of each variant below) and a few it refuses (bad bit counts, huge sizes, kinds it cannot
show, image sizes far beyond the file), so that fuzzing starts from both sides of each check.

The fixtures are one small asymmetric picture per variant of the format that users' programs
write: V2, V3, V4 and V5 headers, OS/2 1.x and 2.x headers, BI_BITFIELDS and alpha masks,
top-down rows, RLE8 and RLE4, and the kinds the reader refuses. For each NAME:
  NAME.bmp      the file;
  NAME.rgb      the picture as this script means it: width and height (32-bit little-endian),
                then red, green, blue of each pixel, top row first;
  NAME.ref.bmp  the same picture as a 40-byte bottom-up file, whose block the reader's block of
                NAME.bmp must equal byte for byte.
fixtures.txt lists one NAME and its kind a line: "stb" (stb_image reads the file too), "own"
(only NAME.rgb says what it shows) or "refused" (a kind the reader cannot show; no .rgb, no
.ref.bmp)."""
import os
import struct
import sys


def row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


# ---- The seeds of the first fuzz corpus ----

def bmp(width=3, height=2, bits=24, header_size=40, compression=0, clr_used=0, size_image=0,
        table=None, file_header=True, gap=0, pixels=None, truncate=None, off_bits=None):
    colours = clr_used & 0xFFFF or {1: 2, 4: 16, 8: 256}.get(bits, 0)
    entries = colours if table is None else table
    if pixels is None:
        count = row_bytes(max(width, 0), bits) * max(height, 0)
        pixels = bytes((i * 37 + (i // 7) * 11 + 5) & 0xFF for i in range(count))
    info = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, bits, compression,
                       size_image, 0, 0, clr_used, 0)
    palette = b''.join(struct.pack('<BBBB', (i * 3 + 1) & 0xFF, (i * 5 + 2) & 0xFF,
                                   (255 - i) & 0xFF, 0) for i in range(entries))
    body = info + palette + b'\xee' * gap + pixels
    if file_header:
        offset = 14 + 40 + len(palette) + gap if off_bits is None else off_bits
        body = struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, offset) + body
    return body[:truncate] if truncate is not None else body


SEEDS = {
    'bits1': bmp(9, 3, 1),
    'bits4': bmp(5, 3, 4),
    'bits8': bmp(5, 3, 8),
    'bits16': bmp(3, 2, 16),
    'bits24': bmp(6, 5, 24),
    'bits32': bmp(2, 3, 32),
    'no_file_header': bmp(3, 2, 24, file_header=False),
    'no_file_header8': bmp(2, 2, 8, file_header=False),
    'gap8': bmp(3, 2, 8, gap=20),
    'gap24': bmp(3, 2, 24, gap=8),
    'size_image': bmp(3, 2, 24, size_image=24),
    'size_image_small': bmp(3, 2, 24, size_image=10),
    'clr_used24': bmp(3, 2, 24, clr_used=3),
    'clr_used8': bmp(3, 2, 8, clr_used=5),
    'short': bmp(4, 4, 24, truncate=54 + 20),
    'short8': bmp(4, 4, 8, truncate=54 + 1024 + 5),
    'short_table': bmp(4, 4, 8, truncate=54 + 100),
    'rle8': bmp(4, 4, 8, compression=1, size_image=6, pixels=b'\x02\x01\x00\x00\x00\x01'),
    'v4_header': bmp(2, 2, 24, header_size=108),
    'off_bits_past_end': bmp(2, 2, 8, off_bits=100000),
    'core_header': bmp(3, 2, 8, header_size=12),
    'negative_height': bmp(3, -2, 24, pixels=b'\x00' * 24),
    'bit_count7': bmp(3, 2, 7, pixels=b'\x00' * 8),
    'huge_width': bmp(0x7FFFFFFF, 2, 24, pixels=b'\x00' * 24),
    'huge_size_image': bmp(3, 2, 24, size_image=0xFFFFFFF0),
    'colours_past_end': bmp(3, 2, 8, clr_used=0xFFFF, table=4),
    # A table of 16384 entries or more: its 16-bit size would wrap.
    'table_size_wraps': bmp(3, 2, 8, clr_used=0x4000, table=4),
    # biClrUsed whose low 16 bits are 0: the reader and the size rules would count differently.
    'clr_used_above_16_bits': bmp(3, 2, 8, clr_used=0x01000000, table=16),
    'tiny': b'BM\x00',
    # Image sizes far beyond what the file holds: the block is sized by the rows and the file.
    'hostile_size_image': bmp(4, 2, 24, size_image=250 << 20),
    'hostile_size_image_rle8': bmp(4, 4, 8, compression=1, size_image=250 << 20,
                                   pixels=b'\x02\x01\x00\x01'),
}


# ---- The variant fixtures ----

W, H = 5, 3  # an odd width: rows at 1, 4, 8, 16 and 24 bits are padded


def lcg(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state >> 8


def asymmetric(rows):
    """No two rows alike and no row its own mirror: a flip either way shows."""
    assert len(set(map(tuple, rows))) == len(rows), rows
    assert all(list(r) != list(reversed(r)) for r in rows), rows
    return rows


def index_picture(width, height, colours, seed):
    """Indices, top row first."""
    rnd = lcg(seed)
    for _ in range(100):
        rows = [[next(rnd) % colours for _ in range(width)] for _ in range(height)]
        try:
            return asymmetric(rows)
        except AssertionError:
            continue
    raise RuntimeError('no asymmetric picture')


def word_picture(width, height, seed, bits):
    rnd = lcg(seed)
    return asymmetric([[next(rnd) & ((1 << bits) - 1) if bits < 32 else
                        (next(rnd) << 16 ^ next(rnd)) & 0xFFFFFFFF for _ in range(width)]
                       for _ in range(height)])


def palette(count):
    """Distinct entries (blue, green, red, 0); entry 0 is black, which is also what a pixel that
    an RLE delta skips shows."""
    table = [(0, 0, 0, 0)]
    for i in range(1, count):
        table.append(((i * 53 + 17) & 0xFF, (i * 101 + 59) & 0xFF, (i * 29 + 200) & 0xFF, 0))
    return table


def pad_byte(y):
    return (0x5A ^ (y * 17)) & 0xFF  # row padding that differs from row to row


def pack_indices(indices, bits, y):
    out = bytearray(row_bytes(len(indices), bits))
    for x, v in enumerate(indices):
        bit = x * bits
        out[bit // 8] |= v << (8 - bits - bit % 8)
    used = (len(indices) * bits + 7) // 8
    for i in range(used, len(out)):
        out[i] = pad_byte(y)
    return bytes(out)


def pack_words(words, bits, y):
    data = b''.join(struct.pack('<H' if bits == 16 else '<I', w) for w in words)
    return data + bytes([pad_byte(y)] * (row_bytes(len(words), bits) - len(data)))


def pack_bgr(pixels, y, pad=None):
    data = b''.join(bytes((b, g, r)) for r, g, b in pixels)
    fill = pad_byte(y) if pad is None else pad
    return data + bytes([fill] * (row_bytes(len(pixels), 24) - len(data)))


def scale(value, bits):
    """An n-bit field to 8 bits: narrower fields repeat their bits, wider ones keep the top 8."""
    if bits == 0:
        return 0
    if bits >= 8:
        return value >> (bits - 8)
    out, filled = 0, 0
    while filled < 8:
        out = (out << bits) | value
        filled += bits
    return out >> (filled - 8)


def field(word, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    bits = mask.bit_length() - shift
    return scale((word & mask) >> shift, bits)


def info_header(size, width, height, bits, compression=0, size_image=0, ppm=(2835, 2835),
                clr_used=0, clr_important=0, masks=(0, 0, 0, 0), profile=(0, 0)):
    """A Windows header of 40, 52, 56, 108 or 124 bytes, or an OS/2 2.x header of 16 to 64
    (the same first fields, cut short or padded with zeros)."""
    head = struct.pack('<IiiHHIIiiII', size, width, height, 1, bits, compression, size_image,
                       ppm[0], ppm[1], clr_used, clr_important)
    head += struct.pack('<IIII', *masks)
    if size >= 108:
        head += struct.pack('<I', 0x73524742)  # 'sRGB'
        head += bytes(36) + bytes(12)          # end points, gammas
    if size == 124:
        head += struct.pack('<IIII', 4, profile[0], profile[1], 0)  # intent, profile, reserved
    if 16 <= size <= 64 and size not in (40, 52, 56):
        head = head[:40]  # OS/2 2.x: what follows the first 40 bytes is zero here
    head = head[:size] + bytes(max(0, size - len(head)))
    return head


def core_header(width, height, bits):
    return struct.pack('<IHHHH', 12, width, height, 1, bits)


def file_of(header, after_header=b'', table=b'', gap=b'', pixels=b'', trailer=b'',
            file_header=True):
    off = 14 + len(header) + len(after_header) + len(table) + len(gap)
    body = header + after_header + table + gap + pixels + trailer
    if not file_header:
        return body
    return struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, off) + body


def table_bytes(entries, size=4):
    return b''.join(bytes(e[:size]) for e in entries)


class Fixture:
    def __init__(self, kind, data, picture=None, ref=None):
        self.kind, self.data, self.picture, self.ref = kind, data, picture, ref


def ref_file(width, height, bits, rows_top_first, table=(), compression=0, size_image=None,
             ppm=(2835, 2835), clr_used=0, clr_important=0, pixels=None):
    """The picture as a 40-byte bottom-up file: rows given top first, stored bottom first."""
    if pixels is None:
        pixels = b''.join(reversed(rows_top_first))
    if size_image is None:
        size_image = row_bytes(width, bits) * height
    header = info_header(40, width, height, bits, compression, size_image, ppm, clr_used,
                         clr_important)
    return file_of(header, table=table_bytes(table), pixels=pixels)


def rgb_file(picture):
    height, width = len(picture), len(picture[0])
    return struct.pack('<II', width, height) + b''.join(bytes(p) for row in picture for p in row)


def indexed(name_seed, header_size, bits, *, clr_used=0, top_down=False, core=False,
            file_header=True):
    colours = clr_used or (1 << bits)
    table = palette(colours)
    indices = index_picture(W, H, colours, name_seed)
    rows = [pack_indices(r, bits, y) for y, r in enumerate(indices)]
    picture = [[table[i][2::-1] for i in r] for r in indices]  # (r, g, b)
    stored = b''.join(rows if top_down else reversed(rows))
    height = -H if top_down else H
    if core:
        header = core_header(W, H, bits)
        data = file_of(header, table=table_bytes(table, 3), pixels=stored, file_header=file_header)
        ref = ref_file(W, H, bits, rows, table, ppm=(0, 0))
    else:
        header = info_header(header_size, W, height, bits, size_image=len(stored),
                             clr_used=clr_used, clr_important=min(colours, 3))
        data = file_of(header, table=table_bytes(table), pixels=stored, file_header=file_header)
        ref = ref_file(W, H, bits, rows, table, clr_used=clr_used, clr_important=min(colours, 3))
    return data, picture, ref


def direct24(seed, header_size, *, top_down=False, core=False, gap=b'', profile=False):
    rnd = lcg(seed)
    picture = asymmetric([[(next(rnd) & 0xFF, next(rnd) & 0xFF, next(rnd) & 0xFF)
                           for _ in range(W)] for _ in range(H)])
    rows = [pack_bgr(r, y) for y, r in enumerate(picture)]
    stored = b''.join(rows if top_down else reversed(rows))
    if core:
        return (file_of(core_header(W, H, 24), pixels=stored), picture,
                ref_file(W, H, 24, rows, ppm=(0, 0)))
    prof = (0, 0)
    if profile:
        # An embedded profile between the header and the pixels; its offset counts from the
        # start of the info header.
        prof = (header_size, len(gap))
    header = info_header(header_size, W, -H if top_down else H, 24, size_image=len(stored),
                         profile=prof)
    # An OS/2 2.x header shorter than 32 bytes has no resolution fields: the block gets zeros.
    ppm = (2835, 2835) if header_size >= 32 else (0, 0)
    return file_of(header, gap=gap, pixels=stored), picture, ref_file(W, H, 24, rows, ppm=ppm)


def direct_words(seed, header_size, bits, compression, masks, *, top_down=False,
                 masks_after=False):
    """16- or 32-bit pixels: BI_RGB (masks the defaults, rows kept as they are) or bitfields
    (masks given; the block gets 24- or 32-bit BI_RGB pixels)."""
    words = word_picture(W, H, seed, bits)
    rows = [pack_words(r, bits, y) for y, r in enumerate(words)]
    stored = b''.join(rows if top_down else reversed(rows))
    after = b''
    if masks_after:
        after = struct.pack('<III', *masks[:3])
        if compression == 6:
            after += struct.pack('<I', masks[3])
    header = info_header(header_size, W, -H if top_down else H, bits, compression,
                         len(stored), masks=masks if header_size > 40 else (0, 0, 0, 0))
    data = file_of(header, after_header=after, pixels=stored)
    if compression == 0:
        defaults = (0x7C00, 0x03E0, 0x001F) if bits == 16 else (0xFF0000, 0xFF00, 0xFF)
        picture = [[tuple(field(w, m) for m in defaults) for w in r] for r in words]
        return data, picture, ref_file(W, H, bits, rows)
    picture = [[tuple(field(w, m) for m in masks[:3]) for w in r] for r in words]
    out_bits = 24 if bits == 16 else 32
    if out_bits == 24:
        out_rows = [pack_bgr(r, y, pad=0) for y, r in enumerate(picture)]
    else:
        out_rows = [b''.join(bytes((b, g, r, 0)) for r, g, b in row) for row in picture]
    return data, picture, ref_file(W, H, out_bits, out_rows)


# RLE streams for a 6 x 4 picture, bottom row first: runs, absolute runs (padded to a 16-bit
# boundary), end of line, a delta over pixels that stay index 0, and end of bitmap.
RLE_W, RLE_H = 6, 4
RLE8 = bytes([
    3, 5, 0, 3, 7, 8, 9, 0, 0, 0,        # row 0: 5 5 5 7 8 9
    2, 1, 0, 2, 2, 1, 2, 4, 0, 0,        # row 1: 1 1, delta (2, 1) to row 2 at x 4: 4 4
    1, 6, 0, 4, 10, 11, 12, 13, 1, 2,    # row 3: 6 10 11 12 13 2
    0, 1])
# Ends early: the rows above the end stay index 0.
RLE8_EARLY = bytes([0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 2, 9, 0, 1])
# A code that runs off the data (an absolute run of 5 with 2 bytes left) ends the picture.
RLE8_CUT = bytes([4, 7, 0, 0, 0, 5, 1, 2])
RLE4 = bytes([
    5, 0x12, 0, 0,                       # row 0: 1 2 1 2 1, x 5 left 0
    0, 3, 0x34, 0x50,                    # row 1: 3 4 5
    0, 2, 1, 1,                          # delta (1, 1): row 2 at x 4
    2, 0x67, 0, 0,                       # row 2: x 4 and 5: 6 7
    6, 0xAB,                             # row 3: A B A B A B
    0, 1])


def rle_decode(stream, width, height, nibbles):
    """The picture (indices, top row first) that an RLE stream draws, by the format's rules:
    pixels past the end of a row are dropped; a code that runs off the data ends the picture."""
    rows = [[0] * width for _ in range(height)]
    x = y = i = 0

    def put(v):
        nonlocal x
        if 0 <= y < height and x < width:
            rows[y][x] = v
        x += 1
    while i + 1 < len(stream) and y < height:
        count, value = stream[i], stream[i + 1]
        i += 2
        if count:
            for k in range(count):
                put((value >> 4 if k % 2 == 0 else value & 15) if nibbles else value)
        elif value == 0:
            x, y = 0, y + 1
        elif value == 1:
            break
        elif value == 2:
            if i + 1 >= len(stream):
                break
            x, y = x + stream[i], y + stream[i + 1]
            i += 2
        else:
            size = (value + 1) // 2 if nibbles else value
            data = stream[i:i + size]
            if len(data) < size:
                break
            for k in range(value):
                put((data[k // 2] >> 4 if k % 2 == 0 else data[k // 2] & 15) if nibbles else data[k])
            i += size + (size & 1)
    return list(reversed(rows))


def rle(header_size, stream, bits, width=RLE_W, height=RLE_H):
    compression = 1 if bits == 8 else 2
    colours = 1 << bits if bits == 4 else 16
    table = palette(colours)
    indices = rle_decode(stream, width, height, bits == 4)
    picture = [[table[i][2::-1] for i in r] for r in indices]
    header = info_header(header_size, width, height, bits, compression, len(stream),
                         clr_used=colours if bits == 8 else 0)
    data = file_of(header, table=table_bytes(table), pixels=stream)
    ref = ref_file(width, height, bits, None, table, compression, len(stream),
                   clr_used=colours if bits == 8 else 0, pixels=stream)
    return data, picture, ref


def refused(header_size, bits, compression, pixels=bytes(16)):
    header = info_header(header_size, W, H, bits, compression, len(pixels))
    return file_of(header, pixels=pixels)


RGB565 = (0xF800, 0x07E0, 0x001F, 0)


def fixtures():
    f = {}

    def add(name, kind, made):
        data, picture, ref = made
        f[name] = Fixture(kind, data, picture, ref)

    # Windows headers beyond 40 bytes.
    add('v2_8bit', 'own', indexed(21, 52, 8, clr_used=20))
    add('v2_565', 'own', direct_words(22, 52, 16, 3, RGB565))
    add('v3_8bit', 'stb', indexed(23, 56, 8, clr_used=20))
    add('v3_argb32', 'own', direct_words(24, 56, 32, 3, (0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    add('v4_8bit', 'stb', indexed(25, 108, 8))
    add('v4_4bit_clrused', 'stb', indexed(26, 108, 4, clr_used=6))
    add('v4_argb1555', 'stb', direct_words(27, 108, 16, 3, (0x7C00, 0x03E0, 0x001F, 0x8000)))
    add('v5_8bit', 'stb', indexed(28, 124, 8))
    add('v5_1bit', 'stb', indexed(29, 124, 1))
    add('v5_24bit', 'stb', direct24(30, 124))
    add('v5_24bit_profile', 'own', direct24(31, 124, gap=bytes(range(48)), profile=True))
    add('v5_565', 'stb', direct_words(32, 124, 16, 3, RGB565))
    add('v5_rgba32', 'stb', direct_words(33, 124, 32, 3, (0xFF, 0xFF00, 0xFF0000, 0xFF000000)))
    add('v5_16bit_rgb', 'stb', direct_words(34, 124, 16, 0, (0, 0, 0, 0)))
    add('v5_32bit_rgb', 'stb', direct_words(35, 124, 32, 0, (0, 0, 0, 0)))
    add('v5_topdown_8bit', 'stb', indexed(36, 124, 8, top_down=True))
    add('v5_topdown_565', 'stb', direct_words(37, 124, 16, 3, RGB565, top_down=True))
    # Masks after a 40-byte header.
    add('info_565', 'stb', direct_words(38, 40, 16, 3, RGB565, masks_after=True))
    add('info_xrgb32', 'stb', direct_words(39, 40, 32, 3, (0xFF0000, 0xFF00, 0xFF, 0),
                                           masks_after=True))
    add('info_10bit32', 'own', direct_words(40, 40, 32, 3, (0x3FF00000, 0x000FFC00, 0x3FF, 0),
                                            masks_after=True))
    add('info_alpha_argb32', 'own', direct_words(41, 40, 32, 6,
                                                 (0xFF0000, 0xFF00, 0xFF, 0xFF000000),
                                                 masks_after=True))
    add('info_alpha_argb4444', 'own', direct_words(42, 40, 16, 6, (0x0F00, 0x00F0, 0x000F, 0xF000),
                                                   masks_after=True))
    # Top-down rows.
    add('topdown_1bit', 'stb', indexed(43, 40, 1, top_down=True))
    add('topdown_4bit', 'stb', indexed(44, 40, 4, top_down=True))
    add('topdown_8bit', 'stb', indexed(45, 40, 8, top_down=True))
    add('topdown_16bit', 'stb', direct_words(46, 40, 16, 0, (0, 0, 0, 0), top_down=True))
    add('topdown_24bit', 'stb', direct24(47, 40, top_down=True))
    add('topdown_32bit', 'stb', direct_words(48, 40, 32, 0, (0, 0, 0, 0), top_down=True))
    add('topdown_565', 'stb', direct_words(49, 40, 16, 3, RGB565, top_down=True, masks_after=True))
    # OS/2 1.x (3-byte colour entries) and 2.x headers.
    add('core_1bit', 'own', indexed(50, 12, 1, core=True))
    add('core_4bit', 'own', indexed(51, 12, 4, core=True))
    add('core_8bit', 'own', indexed(52, 12, 8, core=True))
    add('core_24bit', 'stb', direct24(53, 12, core=True))
    add('os2_64_8bit', 'own', indexed(54, 64, 8))
    add('os2_64_1bit', 'own', indexed(55, 64, 1))
    add('os2_16_24bit', 'own', direct24(56, 16))
    add('os2_64_rle4', 'own', rle(64, RLE4, 4))
    add('no_file_header_v5_8bit', 'own', indexed(57, 124, 8, file_header=False))
    add('no_file_header_core_4bit', 'own', indexed(58, 12, 4, core=True, file_header=False))
    # RLE, kept compressed in the block.
    add('info_rle8', 'own', rle(40, RLE8, 8))
    add('info_rle8_early_end', 'own', rle(40, RLE8_EARLY, 8))
    add('info_rle8_cut', 'own', rle(40, RLE8_CUT, 8))
    add('info_rle4', 'own', rle(40, RLE4, 4))
    add('v4_rle4', 'own', rle(108, RLE4, 4))
    add('v5_rle8', 'own', rle(124, RLE8, 8))
    # Kinds the reader cannot show.
    for name, made in {
        'huffman': refused(40, 1, 3),
        'os2_huffman': refused(64, 1, 3),
        'os2_rle24': refused(64, 24, 4),
        'jpeg': refused(40, 0, 4, b'\xff\xd8\xff\xe0' + bytes(12)),
        'png': refused(40, 0, 5, b'\x89PNG\r\n\x1a\n' + bytes(8)),
        'v5_png': refused(124, 0, 5, b'\x89PNG\r\n\x1a\n' + bytes(8)),
        'bits2': refused(40, 2, 0),
        'bits64': refused(40, 64, 0, bytes(W * 8 * H)),
        'cmyk': refused(40, 32, 11, bytes(W * 4 * H)),
    }.items():
        f[name] = Fixture('refused', made)
    return f


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)


def main():
    args = sys.argv[1:]
    if args[:1] == ['--fixtures'] and len(args) == 2:
        out = args[1]
        os.makedirs(out, exist_ok=True)
        made = fixtures()
        lines = []
        for name, fixture in made.items():
            write(os.path.join(out, name + '.bmp'), fixture.data)
            if fixture.picture is not None:
                write(os.path.join(out, name + '.rgb'), rgb_file(fixture.picture))
                write(os.path.join(out, name + '.ref.bmp'), fixture.ref)
            lines.append(f'{name} {fixture.kind}\n')
        write(os.path.join(out, 'fixtures.txt'), ''.join(lines).encode())
        print(f'{len(made)} fixtures in {out}')
        return
    if len(args) != 1:
        sys.exit(__doc__)
    out = args[0]
    os.makedirs(out, exist_ok=True)
    seeds = dict(SEEDS)
    for name, fixture in fixtures().items():
        seeds['variant_' + name] = fixture.data
    for name, data in seeds.items():
        write(os.path.join(out, name + '.bmp'), data)
    print(f'{len(seeds)} seeds in {out}')


if __name__ == '__main__':
    main()
