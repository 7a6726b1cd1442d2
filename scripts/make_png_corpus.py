#!/usr/bin/env python3
"""Writes the seed corpus of the PNG reader's fuzz target into a folder.

   scripts/make_png_corpus.py OUT_DIR

The seeds are small PNGs of every colour type and bit depth the format has (gray 1 to 16
bits, palette 1 to 8, RGB and RGBA 8 and 16, gray with alpha), plain and interlaced, with and
without transparency chunks, and a few damaged ones (cut short, bad checksum, no image data),
so that fuzzing starts from both sides of each check. The hostile ones cost, read as their
headers say, far more than their size: text chunks that inflate to megabytes, a chunk that
claims a gigabyte the file does not hold, a stream that runs on after the last row."""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def sample(x, y, c, depth):
    return (x * 7 + y * 3 + c * 5) % (1 << depth)


def pack_row(values, depth):
    if depth == 16:
        return b''.join(struct.pack('>H', v * 4099 & 0xFFFF) for v in values)
    if depth == 8:
        return bytes(v * 37 & 0xFF for v in values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def raw_image(width, height, depth, ctype, interlace):
    ch = CHANNELS[ctype]
    limit = 4 if ctype == 3 else 1 << depth

    def row(y, xs):
        vals = []
        for x in xs:
            vals += [sample(x, y, c, depth) % limit for c in range(ch)]
        return b'\x00' + pack_row(vals, depth)

    if not interlace:
        return b''.join(row(y, range(width)) for y in range(height))
    out = b''
    for x0, y0, dx, dy in ADAM7:
        xs = range(x0, width, dx)
        if not len(xs):
            continue
        for y in range(y0, height, dy):
            out += row(y, xs)
    return out


def png(width=5, height=4, depth=8, ctype=2, interlace=0, plte=None, trns=None, cut=None,
        bad_crc=False, no_idat=False):
    ihdr = struct.pack('>IIBBBBB', width, height, depth, ctype, 0, 0, interlace)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr)
    if bad_crc:
        data = data[:-1] + bytes([data[-1] ^ 1])
    if ctype == 3:
        n = plte if plte is not None else 4
        data += chunk(b'PLTE', bytes((i * 40 + c * 90) & 0xFF for i in range(n) for c in range(3)))
    if trns is not None:
        data += chunk(b'tRNS', trns)
    if not no_idat:
        data += chunk(b'IDAT', zlib.compress(raw_image(width, height, depth, ctype, interlace)))
    data += chunk(b'IEND', b'')
    return data[:cut] if cut else data


def text_chunks(count=4, size=8 * 1024 * 1024 - 4096):
    """A 1 x 1 picture with count zTXt chunks of size bytes of text each."""
    text = chunk(b'zTXt', b'Comment\x00\x00' + zlib.compress(b'a' * size, 9))
    data = png(width=1, height=1, ctype=0)
    ihdr_end = 8 + 25
    return data[:ihdr_end] + text * count + data[ihdr_end:]


def claiming_chunk(kind, length=1 << 30):
    """Signature, a 1 x 1 header and the header of a chunk claiming length bytes: 41 bytes."""
    return png(width=1, height=1, ctype=0)[:8 + 25] + struct.pack('>I', length) + kind


def stream_running_on(width=200, height=200, trailing=64 * 1024 * 1024):
    """A gray picture whose compressed stream goes on to trailing zeros after its rows."""
    z = zlib.compressobj(6)
    rows = z.compress(raw_image(width, height, 8, 0, 0)) + z.flush(zlib.Z_SYNC_FLUSH)
    rest = z.compress(bytes(trailing)) + z.flush()
    ihdr = struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', rows)
    for at in range(0, len(rest), 8192):
        data += chunk(b'IDAT', rest[at:at + 8192])
    return data + chunk(b'IEND', b'')


def seeds():
    for interlace in (0, 1):
        tag = 'i' if interlace else 'p'
        for depth in (1, 2, 4, 8, 16):
            yield f'gray{depth}{tag}', png(depth=depth, ctype=0, interlace=interlace)
        for depth in (1, 2, 4, 8):
            yield f'palette{depth}{tag}', png(depth=depth, ctype=3, interlace=interlace)
        for depth in (8, 16):
            yield f'rgb{depth}{tag}', png(depth=depth, ctype=2, interlace=interlace)
            yield f'rgba{depth}{tag}', png(depth=depth, ctype=6, interlace=interlace)
            yield f'grayalpha{depth}{tag}', png(depth=depth, ctype=4, interlace=interlace)
    yield 'palette_trns', png(depth=8, ctype=3, trns=b'\x00\x80')
    yield 'gray_trns', png(depth=8, ctype=0, trns=b'\x00\x25')
    yield 'gray16_trns', png(depth=16, ctype=0, trns=b'\x10\x03')
    yield 'rgb_trns', png(depth=8, ctype=2, trns=b'\x00\x00\x00\xb9\x01\x72')
    yield 'wide', png(width=300, height=2, depth=8, ctype=2)
    yield 'cut_in_idat', png(width=40, height=30, cut=80)
    yield 'bad_crc', png(bad_crc=True)
    yield 'no_idat', png(no_idat=True)
    yield 'no_palette', png(ctype=3, plte=0)
    yield 'hostile_text_chunks', text_chunks()
    for kind in (b'tEXt', b'zTXt', b'iTXt', b'sPLT', b'pCAL', b'sCAL'):
        yield 'hostile_claims_' + kind.decode(), claiming_chunk(kind)
    yield 'hostile_stream_runs_on', stream_running_on()
    # Found by the fuzzer: an sPLT chunk that claims 218 MB in a file of a few bytes; the reader
    # must not ask for them (the replay runs under a 64 MiB malloc limit).
    head = png(depth=2, ctype=3)[:33]
    yield 'huge_splt', head + struct.pack('>I', 0x0D0A0000) + b'sPLT' + b'E\x00Z\xb4(\x82\xdcP\x03'
    # Found by fuzzing: an sPLT chunk whose length asks for 1.9 GB, which a libpng that reads
    # sPLT allocated before anything else; the reader skips the chunk unread.
    yield 'huge_splt_1g9', (b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x05\x04\x00\xcb\x04'
                        b'\x08\x03\x00\x00\x00\xf1\xed\x00\x00q\xed\x05\x01sPLTEU')


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name + '.png'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
