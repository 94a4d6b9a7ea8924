"""The font of font.txt, and the logos that are made by enlarging it."""

from pathlib import Path

from canvas import Canvas, colours, gradient

# Text is drawn in three pens: the upper half of a glyph, its lower half and its shadow.
INKS = {
    "white": colours("ffffff e0e0f8 201838"),
    "gold": colours("fff0a0 ffc050 301830"),
    "rose": colours("ff98a0 f05070 301028"),
    "mist": colours("a8b0d8 8890c0 101020"),
}

LOGO_SHINE, LOGO_OUTLINE, LOGO_SHADOW = 8, 9, 10  # pens 1 to 7 shade the letters from top to bottom
TITLE_COLOURS = gradient("fff8d0 ffd060 ff8850", 7) + colours("ffffff 481848 281038")
SYSTEM_LOGO_COLOURS = gradient("c0f8ff 58b8f8 6068e0", 7) + colours("ffffff 182058 101438")


def read_glyphs():
    glyphs = {}
    for block in Path(__file__).with_name("font.txt").read_text().split("\n\n"):
        names, *rows = (line.split() for line in block.splitlines())
        for name, lines in zip(names, zip(*rows)):
            glyphs[name] = Canvas.from_text(" ".join(lines), ".#")
    return glyphs


GLYPHS = read_glyphs()


def character(code):
    glyph = GLYPHS.get(chr(code), Canvas(0, 0))
    return Canvas(8, 8, lambda x, y: glyph.get(x, y) and (1 if y < 4 else 2)).shadowed(3, 1, 1)


def logo(word, width, height):
    """`word` at four times the font's size, leaning forward, in the middle of a canvas."""
    small = Canvas(8 * len(word), 7)
    for index, letter in enumerate(word):
        small.stamp(GLYPHS[letter], 8 * index, 0)
    large = small.doubled().doubled()
    left, top = (width - large.width) // 2 + 4, (height - large.height) // 2 - 1

    def shader(x, y):
        row = y - top
        column = x - left + row // 5
        if not large.get(column, row):
            return 0
        return 1 + row // 4 if large.get(column, row - 1) else LOGO_SHINE

    return Canvas(width, height, shader).outlined(LOGO_OUTLINE).shadowed(LOGO_SHADOW, 1, 2)
