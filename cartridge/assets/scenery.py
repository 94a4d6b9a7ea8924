"""The layers of the landscape, from the sky to the reeds. Each is a panorama whose two ends meet.

Three palettes (sky, land and lake) colour them all, so another hour of the day is only 48 other colours.
"""

from math import hypot, pi, sin
from random import Random

from canvas import Canvas, colours, dither, gradient

WIDTH = 320

SKY_BANDS, FIRST_STAR = 12, 13  # each of the three top bands has a pen for its stars, the band's own colour by day
ROCK_SHADE, ROCK, SNOW, HAZE, HILL, HILL_RIM, PINE, PINE_RIM, REED = range(1, 10)
CLOUD_SHADE, CLOUD, CLOUD_RIM, SUN_HALO, SUN_RIM, SUN = range(10, 16)
LAKE_BANDS, REFLECTION, RIPPLE, TROUGH, GLINT = 8, 9, 10, 11, 12


def hour(sky, stars, mountains, shore, clouds, sun, lake, waves):
    bands = gradient(sky, SKY_BANDS)
    land = colours(f"{mountains} {shore} {clouds} {sun}")
    return [bands + (colours(stars) or bands[:3]), land, gradient(lake, LAKE_BANDS) + colours(waves)]


HOURS = {
    "sunset": hour(sky="282060 683888 c05888 f89070 ffd890", stars="8878b8 584090 583080",
                   mountains="684888 9060a0 f8c0b8 b87098", shore="504078 785088 282850 403868 181430",
                   clouds="884890 d87090 ffb898", sun="ffc888 ffe8a8 fffce0",
                   lake="e89080 a05890 504088 282860", waves="403868 d888a0 383070 fff0c0"),
    "night": hour(sky="080820 101840 203068 385890 6088b0", stars="ffffff c8d8ff 90a8e0",
                  mountains="202858 304078 98b0e0 385080", shore="182448 283860 081028 182040 000810",
                  clouds="182450 304070 6880b0", sun="6888b8 c8d8f0 f8f8ff",
                  lake="486898 284078 182858 081030", waves="101838 5878b0 101840 e0f0ff"),
    "morning": hour(sky="2868d0 4898e8 88c8f8 c8e8f8 fff8d8", stars="",
                    mountains="6080c0 88a8d8 ffffff a8c8e8", shore="408880 68b088 185850 307860 103838",
                    clouds="a8c8f0 e0f0ff ffffff", sun="f0f0d8 fff8c0 ffffff",
                    lake="a8d8e8 58a8d8 3078c0 2050a0", waves="307078 b0e0f8 2860b0 ffffff"),
}


def swell(x, *waves):
    """A sum of sines, each (cycles across the panorama, height, phase)."""
    return sum(height * sin(2 * pi * cycles * x / WIDTH + phase) for cycles, height, phase in waves)


def sky():
    canvas = Canvas(WIDTH, 176, lambda x, y: 1 + dither(min(y / 140, 1)**1.45 * (SKY_BANDS - 1), x, y))
    random = Random(1)
    for _ in range(70):
        x, y = random.randrange(WIDTH), random.randrange(52)
        if canvas.get(x, y) <= 3:
            canvas.put(x, y, FIRST_STAR + canvas.get(x, y) - 1)
    return canvas


def sun():
    def shader(x, y):
        radius = hypot(x - 23.5, y - 23.5)
        is_halo = radius < 20 or (radius < 23.5 and (x + y) % 2)
        return SUN if radius < 15 else SUN_RIM if radius < 17.5 else SUN_HALO if is_halo else 0

    return Canvas(48, 48, shader)


def clouds():
    canvas, random = Canvas(WIDTH, 64), Random(4)
    for left, base, length in ((6, 24, 84), (118, 54, 60), (196, 18, 48), (236, 44, 72)):
        puffs = [(x, 3 + 9 * sin(pi * x / length) * random.uniform(0.55, 1)) for x in range(7, length - 5, 8)]

        def inside(x, y):
            return y < 16 and any(hypot((x - centre) / 1.5, y - 15) < radius for centre, radius in puffs)

        def shader(x, y):
            return inside(x, y) and (CLOUD_RIM if not inside(x + 1, y - 2) else CLOUD if y < 13 else CLOUD_SHADE)

        canvas.stamp(Canvas(length + 8, 16, shader), left, base - 16)
        canvas.line(left + length // 3, base + 1, length * 3 // 4, CLOUD_SHADE)
    return canvas


def mountains():
    canvas = Canvas(WIDTH, 64)
    for summit, top in ((96, 20), (205, 27), (290, 24), (40, 3), (150, 12), (250, 33)):
        for y in range(top, 64):
            depth = y - top
            ridge = depth * 0.3 + 2.5 * sin(depth / 2.7 + summit)
            left, right = (depth * 1.25 + 1.6 * sin(depth / 2.3 + summit * side) for side in (1, 2))
            for offset in range(-round(left), round(right) + 1):
                x, is_lit = summit + offset, offset > ridge
                if y < 22 + 3 * sin(x * 0.7) + 2 * sin(x * 0.23):
                    pen = SNOW if is_lit else HAZE
                else:
                    pen = HAZE if dither(max(y - 38, 0) / 22, x, y) else ROCK if is_lit else ROCK_SHADE
                canvas.put(x, y, pen)
    return canvas


def shore():
    def shader(x, y):
        depth = y - 20 - swell(x, (2, 4, 1), (3, 3, 0), (7, 1, 2))
        return 0 if depth < 0 else HILL_RIM if depth < 1.5 else HILL if y < 30 else PINE

    canvas, random = Canvas(WIDTH, 32, shader), Random(2)
    for x in range(0, WIDTH, 5):
        height = round(9 + swell(x, (2, 8, 4), (5, 5, 1)) + random.uniform(-3, 3))
        for row in range(height if height > 5 else 0):
            half_width = (row + 1) // 3 - (row % 3 == 0 and row > 3)
            canvas.line(x - half_width, 31 - height + row, 2 * half_width + 1, PINE)
            canvas.put(x + half_width, 31 - height + row, PINE_RIM)
    return canvas


def lake():
    canvas, bank, random = Canvas(WIDTH, 64, lambda x, y: 1 + dither(min(y / 56, 1) * 7, x, y)), shore(), Random(3)
    for y in range(15):
        for x in range(WIDTH):
            if y % 4 != 3 and bank.get((x + round(1.5 * sin(y * 2))) % WIDTH, 31 - 2 * y):
                canvas.put(x, y, REFLECTION)
    for _ in range(90):
        y = random.randrange(12, 60)
        canvas.line(random.randrange(WIDTH), y, random.randint(3, 5 + y // 3), random.choice((RIPPLE, TROUGH)))
    return canvas


def glitter(frame):
    """The sun's path on the water."""
    canvas, random = Canvas(48, 48), Random(5)
    for y in range(2, 46, 3):
        phase, spread = random.uniform(0, 2 * pi) + frame * pi / 4, 5 + y // 5
        length = round((11 - y / 6) * (1 + 0.5 * sin(phase)))
        canvas.line(round(24 + random.uniform(-spread, spread) + 2 * sin(phase + 1) - length / 2), y, length, GLINT)
    return canvas


def reeds():
    canvas, random = Canvas(WIDTH, 32, lambda x, y: REED * (y > 29 + swell(x, (3, 2, 0), (8, 1, 1)))), Random(6)
    for clump in (30, 62, 170, 265):
        for _ in range(11):
            root = random.uniform(-13, 13)
            height, lean = random.randint(9, 27 - int(abs(root))), root / 3 + random.uniform(-2, 2)
            has_head = height > 18
            for step in range(height):
                x = round(clump + root + lean * (step / height)**2)
                is_thick = step < height // 3 or (has_head and height - 7 < step < height - 1)
                canvas.line(x, 31 - step, 2 if is_thick else 1, REED)
    return canvas
