#!/usr/bin/env python3
"""Writes the seed corpus of the BMP reader's fuzz target into a folder.

   scripts/make_bmp_corpus.py OUT_DIR

The seeds are small files of every layout the reader accepts (1, 4, 8, 16, 24 and 32 bits,
with and without the file header, gaps, given and computed image sizes, short files) and a
few it refuses (core header, bad bit counts, huge sizes), so that fuzzing starts from both
sides of each check."""
import os
import struct
import sys


def row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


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
    'rle8': bmp(4, 4, 8, compression=1, size_image=6, pixels=b'\x02\x01\x00\x00\x00\x01'),
    'v4_header': bmp(2, 2, 24, header_size=108),
    'off_bits_past_end': bmp(2, 2, 8, off_bits=100000),
    'core_header': bmp(3, 2, 8, header_size=12),
    'bit_count7': bmp(3, 2, 7, pixels=b'\x00' * 8),
    'negative_height': bmp(3, -2, 24, pixels=b'\x00' * 24),
    'huge_width': bmp(0x7FFFFFFF, 2, 24, pixels=b'\x00' * 24),
    'huge_size_image': bmp(3, 2, 24, size_image=0xFFFFFFF0),
    'colours_past_end': bmp(3, 2, 8, clr_used=0xFFFF, table=4),
    # biClrUsed whose low 16 bits are 0: the reader and the size rules would count differently.
    'clr_used_above_16_bits': bmp(3, 2, 8, clr_used=0x01000000, table=16),
    'tiny': b'BM\x00',
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name + '.bmp'), 'wb') as f:
            f.write(data)
    print(f'{len(SEEDS)} seeds in {out}')


if __name__ == '__main__':
    main()
