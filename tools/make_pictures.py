#!/usr/bin/python3
"""Draws the program's six pictures into app/Ico/.

Run with Debian's interpreter, python3-pil and python3-qrcode:  /usr/bin/python3 tools/make_pictures.py
Everything is drawn here from scratch; the output is the same on every run.
"""

import math
import random
import sys
from pathlib import Path

import qrcode
import qrcode.util
from PIL import Image, ImageChops, ImageDraw, ImageFilter

OUT_DIR = Path(__file__).resolve().parent.parent / "app" / "Ico"

BACKGROUND = (0, 50, 63)  # the dialogs' and pages' background colour
CYAN = (40, 230, 240)
SS = 3  # supersampling factor for anti-aliased lines


# --------------------------------------------------------------------------- discs


def soft_disc(size, colour, path):
    """A shaded disc whose edge fades out over a few pixels."""
    img = Image.new("RGBA", (size, size))
    px = img.load()
    c = (size - 1) / 2.0
    radius = size * 0.42
    feather = size * 0.05
    r0, g0, b0 = colour
    for y in range(size):
        for x in range(size):
            dx, dy = x - c, y - c
            d = math.hypot(dx, dy)
            alpha = min(1.0, max(0.0, (radius + feather - d) / (2 * feather)))
            if alpha <= 0.0:
                continue
            # A highlight towards the upper left gives the disc some depth.
            hd = math.hypot(dx + radius * 0.35, dy + radius * 0.35) / (radius * 1.6)
            light = 1.25 - 0.55 * min(1.0, hd)
            rgb = tuple(min(255, int(v * light + 0.5)) for v in (r0, g0, b0))
            px[x, y] = rgb + (int(alpha * 255 + 0.5),)
    img.save(path, optimize=True)


# --------------------------------------------------------------------------- GIF helpers


def glow(layer, radius, strength=1.0):
    """The layer plus a blurred copy of itself, for a neon look."""
    blurred = layer.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        blurred = blurred.point(lambda v: min(255, int(v * strength)))
    return ImageChops.add(layer, blurred)


def save_gif(frames, durations, path, colours=64):
    # One palette for all frames, so that colours do not flicker from frame to frame.
    strip = Image.new("RGB", (frames[0].width, frames[0].height * len(frames)))
    for i, f in enumerate(frames):
        strip.paste(f, (0, i * f.height))
    palette = strip.quantize(colours, method=Image.Quantize.MEDIANCUT)
    indexed = [f.quantize(palette=palette, dither=Image.Dither.NONE) for f in frames]
    indexed[0].save(path, save_all=True, append_images=indexed[1:], duration=durations, loop=0,
                    optimize=False, disposal=1)


def scaled(colour, k):
    return tuple(max(0, min(255, int(v * k))) for v in colour)


# --------------------------------------------------------------------------- Ethernet.gif


def wire_globe_frame(w, h, phase):
    """Wire-frame globe turned by phase (0..1 of one meridian step) above a pedestal."""
    W, H = w * SS, h * SS
    lines = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(lines)
    cx, cy, r = W / 2, H * 0.40, W * 0.34
    tilt = math.radians(18)
    meridians = 12
    spin = phase * 2 * math.pi / meridians

    def project(lat, lon):
        x = math.cos(lat) * math.sin(lon)
        y = math.sin(lat)
        z = math.cos(lat) * math.cos(lon)
        # tip the globe towards the viewer so the parallels show as ellipses
        y, z = y * math.cos(tilt) - z * math.sin(tilt), y * math.sin(tilt) + z * math.cos(tilt)
        return cx + r * x, cy - r * y, z

    def polyline(points, width):
        for (x0, y0, z0), (x1, y1, z1) in zip(points, points[1:]):
            k = 0.35 + 0.65 * (0.5 + 0.25 * (z0 + z1))
            d.line([(x0, y0), (x1, y1)], fill=scaled(CYAN, k), width=width)

    steps = 72
    for m in range(meridians):
        lon = m * 2 * math.pi / meridians + spin
        polyline([project(-math.pi / 2 + math.pi * i / steps, lon) for i in range(steps + 1)], SS)
    for lat_deg in (-60, -30, 0, 30, 60):
        lat = math.radians(lat_deg)
        polyline([project(lat, 2 * math.pi * i / steps) for i in range(steps + 1)], SS)
    # outline of the sphere
    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=scaled(CYAN, 0.8), width=SS)

    # pedestal: stacked glowing ellipses below the globe, breathing once per loop
    pulse = 0.85 + 0.15 * math.cos(2 * math.pi * phase)
    base_y = H * 0.86
    for i, (rx, ry, k) in enumerate(((0.40, 0.07, 1.0), (0.30, 0.05, 0.8), (0.20, 0.035, 0.6))):
        y = base_y - i * H * 0.035
        d.ellipse([cx - W * rx, y - H * ry, cx + W * rx, y + H * ry],
                  outline=scaled(CYAN, k * pulse), width=2 * SS)
    # beam from the pedestal up to the globe
    for i in range(12):
        k = (1 - i / 12) * 0.25 * pulse
        d.line([(cx - W * 0.05 + i * SS, base_y - H * 0.09), (cx - W * 0.01 + i * SS * 0.3, cy + r)],
               fill=scaled(CYAN, k), width=SS)

    small = lines.resize((w, h), Image.LANCZOS)
    lit = glow(small, 3, 0.9)
    frame = Image.new("RGB", (w, h), BACKGROUND)
    return ImageChops.add(frame, lit)


def make_ethernet_gif(path, w=150, h=165, count=24):
    frames = [wire_globe_frame(w, h, i / count) for i in range(count)]
    save_gif(frames, [30] * count, path)


# --------------------------------------------------------------------------- Opened.gif


def opened_frame(w, h, phase, streaks):
    W, H = w * SS, h * SS
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    cx = W / 2
    floor_y = H * 0.78

    # concentric rings on the floor, drifting outwards and fading at the rim
    rings = 5
    for i in range(rings):
        t = (i + phase) / rings
        rx, ry = W * (0.08 + 0.40 * t), H * (0.025 + 0.13 * t)
        k = math.sin(math.pi * t) * 0.9
        d.ellipse([cx - rx, floor_y - ry, cx + rx, floor_y + ry], outline=scaled(CYAN, k), width=2 * SS)

    # falling streaks of light; each falls a whole number of screen heights per loop
    for x, offset, length, speed, k in streaks:
        y = ((offset + phase * speed) % 1.0) * H * 1.3 - H * 0.3
        for j in range(8):
            seg = length * H / 8
            d.line([(x * W, y + j * seg), (x * W, y + (j + 1) * seg)],
                   fill=scaled(CYAN, k * (j + 1) / 8), width=SS)

    streak_layer = img.resize((w, h), Image.LANCZOS)

    # the globe: a filled sphere brightest at its upper left, with a halo pulsing once per loop
    sphere = Image.new("RGB", (w, h))
    sp = sphere.load()
    gx, gy, gr = w / 2, h * 0.42, w * 0.22
    for y in range(h):
        for x in range(w):
            dx, dy = (x - gx) / gr, (y - gy) / gr
            dd = dx * dx + dy * dy
            if dd > 1.2:  # a little beyond the rim, for the smooth edge of the mask
                continue
            nz = math.sqrt(max(0.0, 1.0 - dd))
            light = max(0.0, (-0.45 * dx - 0.55 * dy + 0.70 * nz))
            rim = (1.0 - nz) ** 2 * 0.8  # fresnel-like rim glow
            k = 0.18 + 0.72 * light + rim
            sp[x, y] = scaled(CYAN, k)
    pulse = 1.0 + 0.5 * (0.5 + 0.5 * math.cos(2 * math.pi * phase))
    halo = sphere.filter(ImageFilter.GaussianBlur(w * 0.06)).point(lambda v: min(255, int(v * pulse)))

    # the front halves of a few parallels, to show it is a globe
    sphere_lines = Image.new("RGB", (w * SS, h * SS))
    sd = ImageDraw.Draw(sphere_lines)
    for lat in (-0.5, 0.0, 0.5):
        rx = gr * math.sqrt(1 - lat * lat) * SS
        ry = rx * 0.22
        yy = (gy + lat * gr) * SS
        sd.arc([gx * SS - rx, yy - ry, gx * SS + rx, yy + ry], 0, 180, fill=(150, 240, 245), width=SS)
    sphere = ImageChops.add(sphere, sphere_lines.resize((w, h), Image.LANCZOS))

    frame = Image.new("RGB", (w, h), BACKGROUND)
    frame = ImageChops.add(frame, glow(streak_layer, 2, 0.8))
    frame = ImageChops.add(frame, halo)
    # lay the sphere over the halo through a smooth-edged mask
    mask = Image.new("L", (w * SS, h * SS))
    ImageDraw.Draw(mask).ellipse([(gx - gr) * SS, (gy - gr) * SS, (gx + gr) * SS, (gy + gr) * SS], fill=255)
    mask = mask.resize((w, h), Image.LANCZOS)
    frame.paste(ImageChops.add(sphere, Image.new("RGB", (w, h), BACKGROUND)), (0, 0), mask)
    return frame


def make_opened_gif(path, w=182, h=168, count=24):
    rnd = random.Random(7)
    streaks = [(rnd.uniform(0.04, 0.96), rnd.random(), rnd.uniform(0.10, 0.25), rnd.choice((1, 2)),
                rnd.uniform(0.35, 0.9)) for _ in range(14)]
    frames = [opened_frame(w, h, i / count, streaks) for i in range(count)]
    save_gif(frames, [70] + [30] * (count - 1), path)


# --------------------------------------------------------------------------- QR code
# Encoded by python3-qrcode: byte mode, the smallest version that fits, level L, mask 0.


def qr_matrix(text):
    code = qrcode.QRCode(error_correction=qrcode.constants.ERROR_CORRECT_L, border=0, mask_pattern=0)
    code.add_data(qrcode.util.QRData(text.encode("utf-8"), mode=qrcode.util.MODE_8BIT_BYTE))
    code.make(fit=True)
    return code.get_matrix()


def make_qr_png(path, text="Talvimor", module=10, quiet=4):
    mod = qr_matrix(text)
    n = len(mod)
    side = (n + 2 * quiet) * module
    img = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # a white card with rounded corners; the corners stay transparent
    d.rounded_rectangle([0, 0, side - 1, side - 1], radius=module * 2, fill=(255, 255, 255, 255))
    for r in range(n):
        for c in range(n):
            if mod[r][c]:
                x, y = (c + quiet) * module, (r + quiet) * module
                d.rectangle([x, y, x + module - 1, y + module - 1], fill=(0, 40, 50, 255))
    img.save(path, optimize=True)


# --------------------------------------------------------------------------- main


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    soft_disc(161, (70, 74, 78), OUT_DIR / "EDisConnected.png")
    soft_disc(161, (40, 230, 60), OUT_DIR / "EConnectedg.png")
    soft_disc(161, (245, 140, 20), OUT_DIR / "EConnectedy.png")
    make_ethernet_gif(OUT_DIR / "Ethernet.gif")
    make_opened_gif(OUT_DIR / "Opened.gif")
    make_qr_png(OUT_DIR / "PayCode.png")
    for p in sorted(OUT_DIR.iterdir()):
        print(f"{p.name}: {p.stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
