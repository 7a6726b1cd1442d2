#!/usr/bin/python3
"""Draws Tessary's pictures into app/res/: the splash (splash.bmp), the faces of the eight
command buttons in their normal and pressed states plus a blank face (btn_*.bmp) and the
program icon (Tessary.ico). The splash shows the version of the project (CMakeLists.txt, the one
place it is written); the version drawn is noted in splash.version beside it, which the test
command compares with the project's.

Run it only to regenerate the pictures; the build uses the committed files. It needs Pillow
and the DejaVu fonts (Debian: python3-pil, fonts-dejavu-core), hence /usr/bin/python3.

    /usr/bin/python3 scripts/make_resources.py [--preview out.png]

The bitmaps are written by hand as BI_RGB 8-bit BMPs (40-byte header, bottom-up rows, colour
table with biClrUsed set), the form the program's resource loader and 8-bit displays expect;
the icon holds 32x32 and 16x16 images, each in 8 bits with a mask and in 32 bits with alpha.
"""

import math
import os
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "app", "res")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_BOOK = os.path.join(FONT_DIR, "DejaVuSans.ttf")


def project_version():
    """The VERSION of the CMake project, e.g. "4.6"."""
    import re
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"^project\(Tessary\s+VERSION\s+([0-9.]+)", f.read(), re.M)
    if not found:
        raise SystemExit("CMakeLists.txt: no project(Tessary VERSION ...)")
    return found.group(1)

# Supersampling factor of the glyphs: axis-aligned edges on whole pixels stay sharp after the
# box filter, slanted and round ones come out antialiased.
SS = 4

NAVY = (18, 34, 78)
AMBER = (242, 164, 48)


# --------------------------------------------------------------------------------------------
# File writers

def write_bmp8(path, img):
    """Writes a 'P' image as an uncompressed 8-bit bottom-up BMP with a colour table."""
    assert img.mode == "P"
    w, h = img.size
    pixels = img.tobytes()
    used = max(pixels) + 1
    pal = img.getpalette()[: used * 3]
    table = b"".join(struct.pack("<BBBB", pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3], 0)
                     for i in range(used))
    stride = (w + 3) & ~3
    pad = b"\0" * (stride - w)
    bits = b"".join(pixels[y * w:(y + 1) * w] + pad for y in range(h - 1, -1, -1))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(bits), 3780, 3780, used, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + bits)


def _icon_image_8(img):
    """One 8-bit icon image (header, colour table, XOR bits, AND mask) from an RGBA image."""
    w, h = img.size
    opaque = img.split()[3].point(lambda a: 255 if a >= 128 else 0)
    flat = Image.new("RGB", img.size, (0, 0, 0))
    flat.paste(img.convert("RGB"), mask=opaque)
    pimg = flat.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    # Transparent pixels must be black in the XOR image so that the mask leaves the screen be.
    pal = pimg.getpalette()[: 256 * 3]
    pal += [0] * (768 - len(pal))
    px = pimg.load()
    op = opaque.load()
    black = 255
    pal[black * 3: black * 3 + 3] = [0, 0, 0]
    xor = bytearray()
    mask = bytearray()
    mstride = ((w + 31) // 32) * 4
    for y in range(h - 1, -1, -1):
        row = bytearray()
        mrow = bytearray(mstride)
        for x in range(w):
            if op[x, y]:
                row.append(px[x, y])
            else:
                row.append(black)
                mrow[x // 8] |= 0x80 >> (x % 8)
        row += b"\0" * (((w + 3) & ~3) - w)
        xor += row
        mask += mrow
    table = b"".join(struct.pack("<BBBB", pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3], 0)
                     for i in range(256))
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    return info + table + bytes(xor) + bytes(mask)


def _icon_image_32(img):
    """One 32-bit icon image with alpha, plus the AND mask that older systems read."""
    w, h = img.size
    px = img.load()
    xor = bytearray()
    mask = bytearray()
    mstride = ((w + 31) // 32) * 4
    for y in range(h - 1, -1, -1):
        mrow = bytearray(mstride)
        for x in range(w):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
            if a < 128:
                mrow[x // 8] |= 0x80 >> (x % 8)
        mask += mrow
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + bytes(mask)


def write_ico(path, images):
    """images: RGBA images; each is stored in 8 bits and in 32 bits."""
    entries = []
    for img in images:
        entries.append((img.size, 8, _icon_image_8(img)))
        entries.append((img.size, 32, _icon_image_32(img)))
    offset = 6 + 16 * len(entries)
    head = struct.pack("<HHH", 0, 1, len(entries))
    dirs = b""
    blobs = b""
    for (w, h), bpp, blob in entries:
        dirs += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bpp, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(path, "wb") as f:
        f.write(head + dirs + blobs)


# --------------------------------------------------------------------------------------------
# Drawing helpers

def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def vgradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=lerp(top, bottom, y / max(1, h - 1)))
    return img


class Glyph:
    """A small RGBA picture drawn at SS times its size in pixel units, then box-filtered."""

    def __init__(self, w, h):
        self.size = (w, h)
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def rect(self, x0, y0, x1, y1, fill):
        """Fills the pixels x0 <= x < x1, y0 <= y < y1."""
        self.d.rectangle([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], fill=fill)

    def frame(self, x0, y0, x1, y1, color, t=1):
        self.rect(x0, y0, x1, y0 + t, color)
        self.rect(x0, y1 - t, x1, y1, color)
        self.rect(x0, y0, x0 + t, y1, color)
        self.rect(x1 - t, y0, x1, y1, color)

    def vgrad(self, x0, y0, x1, y1, top, bottom):
        for yy in range(int(y0 * SS), int(y1 * SS)):
            t = (yy - y0 * SS) / max(1, (y1 - y0) * SS - 1)
            self.d.line([(x0 * SS, yy), (x1 * SS - 1, yy)], fill=lerp(top, bottom, t))

    def poly(self, pts, fill, outline=None, width=1):
        p = [(x * SS, y * SS) for x, y in pts]
        self.d.polygon(p, fill=fill)
        if outline:
            self.d.line(p + [p[0]], fill=outline, width=int(width * SS), joint="curve")

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse([x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1], fill=fill, outline=outline,
                       width=int(width * SS))

    def line(self, pts, fill, width=1):
        self.d.line([(x * SS, y * SS) for x, y in pts], fill=fill, width=int(width * SS))

    def done(self):
        return self.img.resize(self.size, Image.BOX)


def crop_marks(g, x0, y0, x1, y1, arm, color, t=2):
    """Four L-shaped corner brackets on the rectangle's outside corners."""
    for (cx, cy, sx, sy) in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x0, y1, 1, -1), (x1, y1, -1, -1)):
        xa, xb = sorted((cx, cx + sx * arm))
        ya, yb = sorted((cy, cy + sy * t))
        g.rect(xa, ya, xb, yb, color)
        xa, xb = sorted((cx, cx + sx * t))
        ya, yb = sorted((cy, cy + sy * arm))
        g.rect(xa, ya, xb, yb, color)


# --------------------------------------------------------------------------------------------
# Button glyphs, 24 x 24

def glyph_capture_window():
    g = Glyph(24, 24)
    crop_marks(g, 1, 2, 23, 22, 6, AMBER)
    g.rect(4, 6, 20, 19, (24, 44, 104))                       # outline
    g.vgrad(5, 7, 19, 10, (52, 104, 214), (28, 70, 170))      # title bar
    g.rect(16, 8, 18, 9, (235, 240, 255))                     # close box
    g.rect(5, 10, 19, 18, (255, 255, 255))                    # client area
    g.rect(7, 12, 15, 13, (150, 170, 205))
    g.rect(7, 14, 17, 15, (150, 170, 205))
    g.rect(7, 16, 12, 17, (150, 170, 205))
    return g.done()


def glyph_capture_screen():
    g = Glyph(24, 24)
    g.rect(1, 2, 23, 18, (44, 48, 60))                        # bezel outline
    g.vgrad(2, 3, 22, 17, (190, 196, 210), (140, 146, 162))   # bezel
    g.rect(4, 5, 20, 15, (20, 30, 60))
    g.vgrad(4, 5, 20, 15, (70, 140, 230), (24, 76, 170))      # desktop
    g.poly([(4, 15), (9, 10.5), (13, 13), (16, 11), (20, 14), (20, 15)], (46, 150, 96))
    g.rect(15, 6, 17, 8, (255, 236, 140))                     # sun
    g.rect(10, 18, 14, 20, (110, 116, 130))                   # neck
    g.rect(6, 20, 18, 22, (44, 48, 60))                       # foot
    g.rect(7, 20, 17, 21, (160, 166, 180))
    return g.done()


def glyph_select_area():
    g = Glyph(24, 24)
    x0, y0, x1, y1 = 2, 3, 18, 17
    g.rect(x0, y0, x1, y1, (120, 170, 240, 140))               # selected area
    # Marching ants: two-pixel dashes alternating dark and white around the edge.
    path = ([(x, y0) for x in range(x0, x1)] + [(x1 - 1, y) for y in range(y0 + 1, y1)] +
            [(x, y1 - 1) for x in range(x1 - 2, x0 - 1, -1)] +
            [(x0, y) for y in range(y1 - 2, y0, -1)])
    for i, (x, y) in enumerate(path):
        g.rect(x, y, x + 1, y + 1, NAVY if (i // 2) % 2 == 0 else (255, 255, 255))
    # Crosshair cursor at the far corner, black with a white halo.
    cx, cy = 18, 17
    g.rect(cx - 6, cy - 1, cx + 7, cy + 2, (255, 255, 255))
    g.rect(cx - 1, cy - 6, cx + 2, cy + 7, (255, 255, 255))
    g.rect(cx - 5, cy, cx + 6, cy + 1, (0, 0, 0))
    g.rect(cx, cy - 5, cx + 1, cy + 6, (0, 0, 0))
    return g.done()


def glyph_edit():
    g = Glyph(24, 24)
    # A small picture with a pencil across its corner.
    g.rect(1, 5, 17, 21, (60, 70, 96))
    g.vgrad(2, 6, 16, 20, (150, 200, 250), (90, 150, 225))
    g.poly([(2, 20), (6, 14), (9, 17), (12, 13), (16, 18), (16, 20)], (52, 150, 90))
    g.ellipse(11, 8, 14, 11, fill=(255, 230, 120))
    # Pencil from lower left (point) to upper right (eraser), drawn as rotated bands.
    ax, ay = 8.0, 19.5       # tip
    bx, by = 22.0, 5.5       # end of eraser
    dx, dy = bx - ax, by - ay
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    nx, ny = -uy, ux
    hw = 2.3

    def band(t0, t1, color, w0=hw, w1=hw):
        p0 = (ax + ux * t0 * ln, ay + uy * t0 * ln)
        p1 = (ax + ux * t1 * ln, ay + uy * t1 * ln)
        g.poly([(p0[0] + nx * w0, p0[1] + ny * w0), (p1[0] + nx * w1, p1[1] + ny * w1),
                (p1[0] - nx * w1, p1[1] - ny * w1), (p0[0] - nx * w0, p0[1] - ny * w0)], color)

    band(-0.04, 1.04, (40, 36, 30), 0.0, hw + 0.9)            # dark outline underlay
    band(1.0, 1.04, (40, 36, 30), hw + 0.9, hw + 0.9)
    band(0.0, 0.08, (60, 60, 60), 0.0, 0.8)                   # graphite
    band(0.08, 0.24, (238, 204, 160), 0.8, hw)                # wood
    band(0.24, 0.78, (250, 196, 40))                          # body
    band(0.24, 0.78, (255, 226, 120), hw, hw * 0.35)          # lit side
    band(0.78, 0.86, (196, 200, 212))                         # ferrule
    band(0.86, 1.0, (238, 120, 140))                          # eraser
    return g.done()


def glyph_open():
    g = Glyph(24, 24)
    dark = (120, 80, 10)
    g.poly([(2, 5), (8, 5), (10, 7), (19, 7), (19, 20), (2, 20)], (222, 168, 50), dark)
    g.rect(4, 9, 17, 12, (255, 255, 255))                     # a sheet peeking out
    g.poly([(5.5, 11), (23, 11), (19, 20), (2, 20)], (255, 212, 92), dark)
    g.poly([(6.5, 12.3), (21, 12.3), (20.4, 13.6), (6, 13.6)], (255, 236, 160))
    return g.done()


def glyph_print():
    g = Glyph(24, 24)
    g.rect(6, 2, 18, 10, (90, 96, 110))                       # paper in
    g.rect(7, 3, 17, 10, (255, 255, 255))
    g.rect(8, 5, 15, 6, (170, 180, 200))
    g.rect(8, 7, 13, 8, (170, 180, 200))
    g.rect(1, 9, 23, 19, (44, 48, 60))                        # body
    g.vgrad(2, 10, 22, 18, (214, 218, 228), (150, 156, 172))
    g.rect(2, 10, 22, 11, (240, 242, 248))
    g.rect(18, 12, 20, 14, (40, 200, 80))                     # lamp
    g.rect(4, 15, 20, 16, (60, 64, 76))                       # slot
    g.rect(5, 16, 19, 22, (90, 96, 110))                      # paper out
    g.rect(6, 16, 18, 21, (255, 255, 255))
    g.rect(7, 18, 16, 19, (170, 180, 200))
    return g.done()


def glyph_save_file():
    g = Glyph(24, 24)
    g.poly([(2, 2), (20, 2), (22, 4), (22, 22), (2, 22)], (26, 42, 92))
    g.poly([(3, 3), (19.6, 3), (21, 4.4), (21, 21), (3, 21)], (60, 92, 170))
    g.vgrad(6, 3, 18, 10, (236, 238, 244), (176, 182, 196))   # shutter
    g.rect(14, 4, 16, 9, (60, 92, 170))
    g.rect(5, 13, 19, 21, (255, 255, 255))                    # label
    g.rect(5, 13, 19, 14, (220, 70, 60))
    g.rect(7, 16, 17, 17, (170, 180, 200))
    g.rect(7, 18, 15, 19, (170, 180, 200))
    return g.done()


def glyph_quit():
    g = Glyph(24, 24)
    g.ellipse(2, 2, 22, 22, fill=(120, 14, 14))
    g.ellipse(3, 3, 21, 21, fill=(214, 52, 40))
    g.ellipse(5, 3.6, 19, 12, fill=(236, 110, 96))
    g.ellipse(3.8, 7, 20.2, 20.5, fill=(214, 52, 40))
    w = 2.6
    g.line([(8, 8), (16, 16)], (255, 255, 255), w)
    g.line([(16, 8), (8, 16)], (255, 255, 255), w)
    return g.done()


# --------------------------------------------------------------------------------------------
# Button faces, 100 x 35

BW, BH = 100, 35
# The dialog stretches each face into its button, 63 x 20 dialog units: 33 pixels high with
# 8-point MS Sans Serif on Windows and under Wine, and StretchBlt then drops two of the 35
# rows (Wine drops rows 9 and 26, a centre-sampling blit rows 8 and 26). So the face is
# designed 33 rows high and rows 8 and 25 of the design are doubled: whichever row of each
# pair goes, the button shows exactly the design, and at full size the doubling is invisible.
DH = 33


def to_file_rows(img):
    rows = list(range(0, 9)) + [8] + list(range(9, 25)) + [25] + list(range(25, DH))
    assert len(rows) == BH
    out = Image.new(img.mode, (BW, BH))
    for y, src in enumerate(rows):
        out.paste(img.crop((0, src, BW, src + 1)), (0, y))
    return out

FACE_TOP, FACE_BOTTOM = (250, 251, 253), (204, 211, 225)
FACE_DOWN_TOP, FACE_DOWN_BOTTOM = (170, 188, 220), (214, 224, 242)
HILITE, LIGHT = (255, 255, 255), (232, 236, 244)
SHADOW, DKSHADOW = (128, 136, 156), (40, 46, 64)


def button_face(pressed):
    top, bottom = (FACE_DOWN_TOP, FACE_DOWN_BOTTOM) if pressed else (FACE_TOP, FACE_BOTTOM)
    img = vgradient((BW, DH), top, bottom)
    d = ImageDraw.Draw(img)
    r, b = BW - 1, DH - 1
    if pressed:
        outer_tl, inner_tl, outer_br, inner_br = DKSHADOW, SHADOW, HILITE, LIGHT
    else:
        outer_tl, inner_tl, outer_br, inner_br = HILITE, LIGHT, DKSHADOW, SHADOW
    d.line([(0, b - 1), (0, 0), (r - 1, 0)], fill=outer_tl)
    d.line([(1, b - 2), (1, 1), (r - 2, 1)], fill=inner_tl)
    d.line([(0, b), (r, b), (r, 0)], fill=outer_br)
    d.line([(1, b - 1), (r - 1, b - 1), (r - 1, 1)], fill=inner_br)
    return img


def draw_caption(img, lines, x0, x1, dx, dy):
    """Centres the caption lines between x0 and x1, engraved: dark type, light line beneath."""
    font = ImageFont.truetype(FONT_BOLD, 11)
    cap_top = 3           # first ink row of a capital below the drawing origin at this size
    cap_h = 8
    pitch = 12
    span = cap_h + pitch * (len(lines) - 1)
    y = (DH - span) // 2 - cap_top + dy
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    shade = Image.new("RGBA", img.size, (0, 0, 0, 0))
    dl, ds = ImageDraw.Draw(layer), ImageDraw.Draw(shade)
    for text in lines:
        w = font.getlength(text)
        x = int(round(x0 + (x1 - x0 - w) / 2)) + dx
        ds.text((x, y + 1), text, font=font, fill=(255, 255, 255, 200))
        dl.text((x, y), text, font=font, fill=NAVY + (255,))
        y += pitch
    img.paste(shade, (0, 0), shade)
    img.paste(layer, (0, 0), layer)


BUTTONS = [
    # file stem, caption lines, glyph
    ("capture_window", ["Capture", "Window"], glyph_capture_window),
    ("select_area", ["Select", "Area"], glyph_select_area),
    ("edit", ["Edit"], glyph_edit),
    ("open", ["Open"], glyph_open),
    ("capture_screen", ["Capture", "Screen"], glyph_capture_screen),
    ("print", ["Print"], glyph_print),
    ("save_file", ["Save", "File"], glyph_save_file),
    ("quit", ["Quit"], glyph_quit),
]


def make_button(lines, glyph, pressed):
    img = button_face(pressed)
    s = 1 if pressed else 0
    if glyph is not None:
        gl = glyph()
        img.paste(gl, (7 + s, (DH - 24) // 2 + s), gl)
        draw_caption(img, lines, 34, BW - 6, s, s)
    return to_file_rows(img)


# --------------------------------------------------------------------------------------------
# Splash, 387 x 326

SW, SH = 387, 326


def splash_background():
    top, bottom = (8, 18, 44), (18, 62, 104)
    base = vgradient((SW, SH), top, bottom)
    # A soft glow behind the emblem and the name.
    glow = Image.radial_gradient("L").resize((SW * 2, SH * 2))
    glow = glow.crop((SW - 193, SH - 140, SW - 193 + SW, SH - 140 + SH))
    glow = glow.point(lambda v: int(max(0, 255 - v * 1.6)))
    light = Image.new("RGB", (SW, SH), (58, 126, 176))
    base = Image.composite(light, base, glow.point(lambda v: v * 150 // 255))
    # A faint pixel grid, the screen the tool looks at, fading out towards the bottom.
    grid = Image.new("L", (SW, SH), 0)
    gd = ImageDraw.Draw(grid)
    for x in range(1, SW, 16):
        gd.line([(x, 0), (x, SH)], fill=22)
    for y in range(6, SH, 16):
        gd.line([(0, y), (SW, y)], fill=22)
    fade = Image.linear_gradient("L").resize((SW, SH)).point(lambda v: 255 - v)
    grid = ImageChops.multiply(grid, fade)
    base = Image.composite(Image.new("RGB", (SW, SH), (150, 200, 240)), base, grid)
    return base


def lens_emblem(r):
    """A camera lens seen from the front, with a six-blade iris; RGBA, side 2r+8."""
    S = 4
    n = (2 * r + 8) * S
    c = n / 2

    def disc(rad):
        m = Image.new("L", (n, n), 0)
        ImageDraw.Draw(m).ellipse([c - rad * S, c - rad * S, c + rad * S, c + rad * S], fill=255)
        return m

    def ramp(top, bottom):
        g = Image.new("RGBA", (n, n))
        gd = ImageDraw.Draw(g)
        for i in range(n):
            gd.line([(0, i), (n, i)], fill=lerp(top, bottom, i / (n - 1)) + (255,))
        return g

    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    # Metal barrel lit from above, a dark seat, and the inner bevel lit from below.
    img.paste(ramp((240, 245, 252), (84, 96, 122)), (0, 0), disc(r))
    img.paste((20, 26, 40, 255), (0, 0), disc(r * 0.87))
    img.paste(ramp((70, 80, 104), (214, 222, 236)), (0, 0), disc(r * 0.83))
    glass_r = r * 0.74
    img.paste((6, 12, 30, 255), (0, 0), disc(glass_r))

    # Deep glass seen through the opening: blue with a violet cast, lighter at the middle.
    glass = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glass)
    steps = int(glass_r * S)
    for i in range(steps, 0, -1):
        t = i / steps
        gd.ellipse([c - i, c - i, c + i, c + i], fill=lerp((60, 110, 200), (10, 16, 44), t) + (255,))
    img.paste(glass, (0, 0), disc(glass_r))

    # Iris: the visible part of each blade lies between the extensions of two adjacent
    # edges of the hexagonal opening.
    ri = r * 0.27 * S
    far = r * 3.0 * S
    verts = [(c + ri * math.cos(math.radians(k * 60 + 20)),
              c + ri * math.sin(math.radians(k * 60 + 20))) for k in range(6)]

    def unit(p, q):
        dx, dy = q[0] - p[0], q[1] - p[1]
        ln = math.hypot(dx, dy)
        return dx / ln, dy / ln

    blades = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    bd = ImageDraw.Draw(blades)
    for k in range(6):
        v0, v1, vp = verts[k], verts[(k + 1) % 6], verts[k - 1]
        ek = unit(v0, v1)
        ep = unit(vp, v0)
        a = (v1[0] + ek[0] * far, v1[1] + ek[1] * far)
        b = (v0[0] + ep[0] * far, v0[1] + ep[1] * far)
        mx, my = (v0[0] + v1[0]) / 2 - c, (v0[1] + v1[1]) / 2 - c
        ml = math.hypot(mx, my)
        mid = (c + mx / ml * far * 2, c + my / ml * far * 2)
        shade = (64, 74, 100) if k % 2 else (50, 58, 82)
        bd.polygon([v0, v1, a, mid, b], fill=shade + (255,))
    for k in range(6):
        v0, v1 = verts[k], verts[(k + 1) % 6]
        ek = unit(v0, v1)
        bd.line([v1, (v1[0] + ek[0] * far, v1[1] + ek[1] * far)], fill=(120, 136, 168, 255),
                width=S)
        bd.line([v0, v1], fill=(150, 170, 210, 255), width=S)
    # Blades darken towards the rim, where the barrel shades them.
    rim = Image.radial_gradient("L").resize((n, n)).point(lambda v: max(0, 255 - v * 3 // 4))
    rim = Image.merge("RGBA", (rim, rim, rim, Image.new("L", (n, n), 255)))
    blades = ImageChops.multiply(blades, rim)
    blades.putalpha(ImageChops.multiply(blades.split()[3], disc(glass_r)))
    img = Image.alpha_composite(img, blades)

    # Coating reflections and highlights, soft, on top of everything inside the glass.
    hl = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    hd = ImageDraw.Draw(hl)
    rr = glass_r * S
    hd.arc([c - rr * 0.9, c - rr * 0.9, c + rr * 0.9, c + rr * 0.9], 20, 110,
           fill=(170, 120, 255, 90), width=2 * S)
    hd.arc([c - rr * 0.78, c - rr * 0.78, c + rr * 0.78, c + rr * 0.78], 200, 260,
           fill=(120, 230, 255, 80), width=2 * S)
    # A crescent of window light along the upper left of the glass.
    cres = Image.new("L", (n, n), 0)
    cd = ImageDraw.Draw(cres)
    cd.ellipse([c - rr * 0.86, c - rr * 0.86, c + rr * 0.86, c + rr * 0.86], fill=110)
    cd.ellipse([c - rr * 0.74, c - rr * 0.66, c + rr * 0.98, c + rr * 1.06], fill=0)
    hl.paste((255, 255, 255, 255), (0, 0), cres)
    hl = hl.filter(ImageFilter.GaussianBlur(S * 1.0))
    hd = ImageDraw.Draw(hl)
    hd.ellipse([c - rr * 0.60, c - rr * 0.44, c - rr * 0.47, c - rr * 0.31],
               fill=(255, 255, 255, 220))
    hl.putalpha(ImageChops.multiply(hl.split()[3], disc(glass_r)))
    img = Image.alpha_composite(img, hl)
    # Warm glint deep inside.
    d = ImageDraw.Draw(img)
    d.ellipse([c - r * 0.07 * S, c - r * 0.07 * S, c + r * 0.07 * S, c + r * 0.07 * S],
              fill=(250, 186, 84, 230))
    return img.resize((2 * r + 8, 2 * r + 8), Image.LANCZOS)


def text_spaced(draw, xy, text, font, fill, spacing):
    x, y = xy
    for ch in text:
        draw.text((x, y), ch, font=font, fill=fill)
        x += font.getlength(ch) + spacing


def spaced_width(text, font, spacing):
    return sum(font.getlength(ch) for ch in text) + spacing * (len(text) - 1)


def make_splash(version):
    img = splash_background().convert("RGBA")

    # Crop marks at the corners and registration ticks at the middle of each edge.
    m, arm, t = 16, 24, 2
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ld = ImageDraw.Draw(layer)
    for (cx, cy, sx, sy) in ((m, m, 1, 1), (SW - 1 - m, m, -1, 1), (m, SH - 1 - m, 1, -1),
                             (SW - 1 - m, SH - 1 - m, -1, -1)):
        ld.rectangle(sorted_box(cx, cy, cx + sx * arm, cy + sy * (t - 1)), fill=AMBER + (255,))
        ld.rectangle(sorted_box(cx, cy, cx + sx * (t - 1), cy + sy * arm), fill=AMBER + (255,))
    img = Image.alpha_composite(img, layer)

    # The lens, centred above the name, with a soft shadow.
    r = 50
    lens = lens_emblem(r)
    lx, ly = SW // 2 - lens.width // 2, 52
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sh.paste((0, 0, 0, 150), (lx + 3, ly + 5), lens.split()[3])
    sh = sh.filter(ImageFilter.GaussianBlur(5))
    img = Image.alpha_composite(img, sh)
    img.alpha_composite(lens, (lx, ly))

    # The name: white with a cool sheen towards the foot of the letters, and a drop shadow.
    font = ImageFont.truetype(FONT_BOLD, 58)
    name = "Tessary"
    w = font.getlength(name)
    x, y = int(round((SW - w) / 2)), 172
    shadow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).text((x + 2, y + 3), name, font=font, fill=(0, 6, 20, 170))
    shadow = shadow.filter(ImageFilter.GaussianBlur(2.5))
    img = Image.alpha_composite(img, shadow)
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).text((x, y), name, font=font, fill=255)
    bbox = mask.getbbox()
    sheen = Image.new("RGBA", img.size, (255, 255, 255, 255))
    sd = ImageDraw.Draw(sheen)
    for yy in range(bbox[1], bbox[3] + 1):
        tt = (yy - bbox[1]) / max(1, bbox[3] - bbox[1])
        col = lerp((255, 255, 255), (176, 212, 240), max(0.0, tt - 0.45) / 0.55) \
            if tt > 0.45 else (255, 255, 255)
        sd.line([(0, yy), (SW, yy)], fill=col + (255,))
    img.paste(sheen, (0, 0), mask)

    # Subtitle between two hairlines.
    d = ImageDraw.Draw(img)
    sub_font = ImageFont.truetype(FONT_BOLD, 11)
    sub = "SCREEN CAPTURE"
    sw = spaced_width(sub, sub_font, 3.2)
    sx, sy = (SW - sw) / 2, bbox[3] + 14
    text_spaced(d, (sx, sy), sub, sub_font, (160, 200, 232), 3.2)
    ly2 = int(sy + 6)
    d.line([(sx - 44, ly2), (sx - 12, ly2)], fill=(242, 164, 48))
    d.line([(sx + sw + 12, ly2), (sx + sw + 44, ly2)], fill=(242, 164, 48))

    # Version, quietly at the foot.
    vfont = ImageFont.truetype(FONT_BOOK, 10)
    ver = "Version " + version
    vw = vfont.getlength(ver)
    d.text(((SW - vw) / 2, SH - 40), ver, font=vfont, fill=(120, 160, 200))
    return img.convert("RGB")


def sorted_box(x0, y0, x1, y1):
    return [min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)]


# --------------------------------------------------------------------------------------------
# Program icon

def icon_32():
    g = Glyph(32, 32)
    # A photo (sky, hills, sun) framed by amber crop marks, with a lens at the lower right.
    g.rect(3, 5, 27, 25, (28, 40, 80))
    g.vgrad(4, 6, 26, 24, (120, 186, 250), (52, 116, 210))
    g.poly([(4, 24), (10, 15), (15, 20), (19, 14.5), (26, 22), (26, 24)], (40, 140, 84))
    g.poly([(4, 24), (10, 18), (15, 22.5), (19, 19), (26, 24)], (30, 110, 66))
    g.ellipse(8, 8, 13, 13, fill=(255, 230, 120))
    crop_marks(g, 0, 2, 30, 28, 8, AMBER, 2)
    g.ellipse(18, 17, 32, 31, fill=(20, 24, 36))
    g.ellipse(19, 18, 31, 30, fill=(170, 180, 200))
    g.ellipse(20.5, 19.5, 29.5, 28.5, fill=(22, 30, 50))
    g.ellipse(21.5, 20.5, 28.5, 27.5, fill=(30, 80, 160))
    g.ellipse(23.5, 22.5, 26.5, 25.5, fill=(12, 20, 44))
    g.ellipse(22.5, 21.5, 24.5, 23.5, fill=(255, 255, 255, 200))
    return g.done()


def icon_16():
    g = Glyph(16, 16)
    g.rect(1, 3, 15, 13, (28, 40, 80))
    g.vgrad(2, 4, 14, 12, (120, 186, 250), (52, 116, 210))
    g.rect(2, 10, 14, 12, (40, 140, 84))
    g.rect(5, 8, 8, 10, (40, 140, 84))
    g.rect(9, 9, 12, 10, (40, 140, 84))
    g.rect(4, 5, 6, 7, (255, 230, 120))
    crop_marks(g, 0, 1, 16, 15, 4, AMBER, 1)
    g.ellipse(8.5, 7.5, 16, 15, fill=(20, 24, 36))
    g.ellipse(9.5, 8.5, 15, 14, fill=(176, 186, 206))
    g.ellipse(10.5, 9.5, 14, 13, fill=(30, 80, 160))
    g.rect(11, 10, 12, 11, (255, 255, 255))
    return g.done()


# --------------------------------------------------------------------------------------------

def to_palette(images):
    """One shared colour table for a set of pictures, so that they look alike on 8-bit screens."""
    w = max(i.width for i in images)
    sheet = Image.new("RGB", (w, sum(i.height for i in images)))
    y = 0
    for i in images:
        sheet.paste(i, (0, y))
        y += i.height
    pal = sheet.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return [i.quantize(palette=pal, dither=Image.Dither.NONE) for i in images]


def main(argv):
    preview = None
    if len(argv) > 2 and argv[1] == "--preview":
        preview = argv[2]

    faces = []
    names = []
    for stem, lines, glyph in BUTTONS:
        for pressed in (False, True):
            faces.append(make_button(lines, glyph, pressed))
            names.append("btn_%s%s.bmp" % (stem, "_down" if pressed else ""))
    faces.append(make_button([], None, False))
    names.append("btn_blank.bmp")
    for name, img in zip(names, to_palette(faces)):
        write_bmp8(os.path.join(RES, name), img)

    version = project_version()
    splash = make_splash(version)
    sp = splash.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    write_bmp8(os.path.join(RES, "splash.bmp"), sp)
    with open(os.path.join(RES, "splash.version"), "w") as f:
        f.write(version + "\n")

    write_ico(os.path.join(RES, "Tessary.ico"), [icon_32(), icon_16()])

    if preview:
        make_preview(preview, names)


def make_preview(path, names):
    """Everything read back from the written files, at twice the size."""
    z = 2
    buttons = [Image.open(os.path.join(RES, n)).convert("RGB") for n in names]
    splash = Image.open(os.path.join(RES, "splash.bmp")).convert("RGB")
    ico = Image.open(os.path.join(RES, "Tessary.ico"))
    icons = []
    for size in ((32, 32), (16, 16)):
        ico.size = size
        icons.append(ico.copy().convert("RGBA"))
    bg = (212, 208, 200)
    cols = 4
    pad = 8
    bw, bh = BW * z, BH * z
    grid_w = cols * (bw + pad) + pad
    width = max(grid_w, SW * z + 2 * pad)
    height = pad + 4 * (bh + pad) + 128 + pad + SH * z + pad
    out = Image.new("RGB", (width, height), bg)
    y = pad
    for i in range(0, 16, 2):
        c = (i // 2) % cols
        r = (i // 2) // cols
        x = pad + c * (bw + pad)
        yy = y + r * 2 * (bh + pad)
        out.paste(buttons[i].resize((bw, bh), Image.NEAREST), (x, yy))
        out.paste(buttons[i + 1].resize((bw, bh), Image.NEAREST), (x, yy + bh + pad))
    y += 4 * (bh + pad)
    out.paste(buttons[16].resize((bw, bh), Image.NEAREST), (pad, y))
    x = pad + bw + pad
    for ic in icons:
        big = ic.resize((ic.width * 4, ic.height * 4), Image.NEAREST)
        out.paste(big, (x, y), big)
        x += big.width + pad
        out.paste(ic, (x, y), ic)
        x += ic.width + pad * 2
    y += max(bh, 128) + pad
    out.paste(splash.resize((SW * z, SH * z), Image.NEAREST), (pad, y))
    out.save(path)


if __name__ == "__main__":
    main(sys.argv)
