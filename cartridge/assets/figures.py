"""What moves in front of the scenery. Each function draws one frame of an animation."""

from math import asin, atan2, cos, hypot, pi, sin, sqrt

from canvas import Canvas, colours

PLANE_LEGEND = ".kRrdcCsbgym"
PLANE_COLOURS = colours("281830 ff8870 e83840 a02048 fff8e0 d8b8a0 ffc8a0 885030 90e8ff ffd840 b0b0c8")
PLANE = """
    ...............kkkk.............
    ..............kbbbbk............
    ..kkk........kbbbggk............
    .kRRRk.......kbbsssk.k..........
    .kRrrRk......kbssssk.gk.........
    .kRccrRk......kyyyk..ggk........
    .kRccrrk...kkkkkkkkkkkkkkkkk....
    .kRrrrrRkkkRRRRRRRRRRRRRRRcck...
    ..krrrrrRRRrrrrrrrrrrrrrrrcckk..
    kkkkkkkkrrrrrrrrrrrrrrrrrrcckmk.
    kccccccCkrrrkkkkkkkkkkkrrrcckmk.
    .kkkkkkkdrrkccccccccccckrrCCkk..
    .....kkddddkCCCCCCCCCCkdddCCk...
    .......kkkddkkkkkkkkkkddkkkk....
    ..........kkkkkkkkkkkkkk........
    ....................kmk.........
    ...................kkkkk........
    ...................kkmkk........
    ....................kkk.........
"""

STAR_COLOURS = colours("783020 f89828 ffd840 fff8b0 ffffff")

STORM_LEGEND = ".k123wy"
STORM_COLOURS = colours("181428 484068 686090 9890b8 ffffff ffe860")
STORM_FACE = """
    kk........kk
    .kkk....kkk.
    .wkkk..kkww.
    .wkw....kww.
    ..ww....ww..
    ............
    ....kkkk....
    ...k....k...
"""
LIGHTNING = """
    ...kwyyk
    ..kwyyk.
    .kwyyk..
    kwyyyyyk
    .kkkyyk.
    ..kyyk..
    ..kyk...
    .kyk....
    .kk.....
"""

SPRAY_COLOURS = colours("ffffff c8e8ff 88b0e8")

BALLOON_LEGEND = ".k123456bBfF"  # 1-3 and 4-6 are the shades of the two kinds of stripe
BALLOON_COLOURS = [
    colours(f"281830 {stripes} c0a0a0 f0dcc8 fffcf0 885030 c08850 ff8830 fff0a0")
    for stripes in ("186878 28a8a8 70e0d0", "583898 8860d8 c0a0ff", "b05020 f09030 ffc868")
]
BASKET = """
    k........k
    .k......k.
    .k......k.
    ..k....k..
    ..k....k..
    .kkkkkkkk.
    .kBBBBBBk.
    .kbBbBbbk.
    .kBbBbBbk.
    ..kkkkkk..
"""


def plane(frame):
    canvas = Canvas(32, 32).stamp(Canvas.from_text(PLANE, PLANE_LEGEND), 0, 6)
    for step in range(7):  # the scarf
        flutter = (sin(step * 1.1 - frame * pi / 2) - 1) * step / 5
        canvas.put(13 - step, 10 + round(flutter), PLANE_LEGEND.index("y"))
    blade = (7, 4, 1, 4)[frame]
    for y in range(15 - blade, 17 + blade):
        canvas.put(31, y, PLANE_LEGEND.index("cm"[frame % 2]))
    return canvas


def star(frame):
    """Eight frames make half a turn about the upright axis."""
    width = max(abs(cos(frame * pi / 8)), 0.22)

    def shader(x, y):
        across, down = (x - 7.5) / width, y - 8.2
        from_point = abs((atan2(across, -down) + pi / 5) % (2 * pi / 5) - pi / 5)
        radius = hypot(across, down)
        if radius * (cos(from_point) + 1.9 * sin(from_point)) > 7.9:
            return 0
        return 4 if hypot(across + 1, down + 1) < 2.4 else 3 if across + down < 2.5 else 2

    return Canvas(16, 16, shader).outlined(1)


def sparkle(frame):
    canvas = Canvas(32, 32)
    for ray in range(8):
        reach = (4 + 1.5 * frame) * (1 if ray % 2 else 0.7)
        for step in range(max(1, 4 - frame // 2)):
            x, y = (round(15.5 + (reach - step) * turn(ray * pi / 4 + pi / 4)) for turn in (cos, sin))
            canvas.put(x, y, 5 - frame // 3)
    return canvas


def storm(frame):
    puffs = ((8, 15, 6.6), (15, 10, 8.2), (23, 14, 7.2), (13, 17, 6), (20, 17, 6))

    def inside(x, y):
        return any(hypot(x - left, y - top) < radius for left, top, radius in puffs)

    def shader(x, y):
        return inside(x, y) and (4 if not inside(x - 1, y - 2) else 3 if inside(x + 1, y + 4) else 2)

    canvas = Canvas(32, 32)
    if frame % 2:
        canvas.stamp(Canvas.from_text(LIGHTNING, STORM_LEGEND), 5 + 4 * frame, 23)
    canvas.stamp(Canvas(32, 32, shader).outlined(1), 0, 0)
    return canvas.stamp(Canvas.from_text(STORM_FACE, STORM_LEGEND), 9, 10)


def spray(frame):
    """Drops thrown up from the middle of the bottom edge."""
    canvas, time = Canvas(32, 32), (frame + 1) / 8.5
    for drop in range(23):
        x = 15 + (drop - 11) * 1.3 * (0.25 + 0.75 * time)
        y = 30 - (28 - abs(drop - 11) * 1.2 - drop * 7 % 11) * 4 * time * (1 - time)
        for row in range(3 if frame < 5 else 2):
            canvas.line(round(x), round(y) + row, 2, 1 + (drop + row) % 3)
    return canvas


def balloon(frame):
    def shader(x, y):
        half_width = sqrt(max(14.6**2 - (y - 15.5)**2, 0)) if y < 23 else 12.9 - (y - 22) * 0.72
        if y > 34 or abs(x - 15.5) >= half_width:
            return 0
        stripe = int((asin((x - 15.5) / half_width) / pi + 0.5) * 7) % 2
        from_light = hypot(x - 11, y - 10)
        return 2 + 3 * stripe + (2 if from_light < 7 else 1 if from_light < 16 else 0)

    canvas = Canvas(32, 48, shader).outlined(1).stamp(Canvas.from_text(BASKET, BALLOON_LEGEND), 11, 36)
    for height in range((2, 4, 3, 5)[frame]):
        canvas.line(15, 40 - height, 2, BALLOON_LEGEND.index("F" if height < 2 else "f"))
    return canvas
