"""A picture of 4-bit pens, and the few ways of painting that the art needs. Pen 0 is transparent."""

DITHER = ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))


class Canvas:
    def __init__(self, width, height, shader=None):
        """`shader(x, y)` gives the pen of each pixel."""
        self.width, self.height = width, height
        self.rows = [[shader(x, y) if shader else 0 for x in range(width)] for y in range(height)]

    @classmethod
    def from_text(cls, text, legend):
        """The n-th character of `legend` stands for pen n."""
        lines = text.split()
        return cls(len(lines[0]), len(lines), lambda x, y: legend.index(lines[y][x]))

    def get(self, x, y):
        return self.rows[y][x] if 0 <= x < self.width and 0 <= y < self.height else 0

    def put(self, x, y, pen):
        """Columns wrap around, so that what is painted across a panorama's edge joins up."""
        if 0 <= y < self.height:
            self.rows[y][x % self.width] = pen

    def line(self, x, y, length, pen):
        for step in range(length):
            self.put(x + step, y, pen)

    def stamp(self, other, left, top):
        for y, row in enumerate(other.rows):
            for x, pen in enumerate(row):
                if pen:
                    self.put(left + x, top + y, pen)
        return self

    def outlined(self, pen):
        def shader(x, y):
            touches = self.get(x - 1, y) or self.get(x + 1, y) or self.get(x, y - 1) or self.get(x, y + 1)
            return self.get(x, y) or (pen if touches else 0)

        return Canvas(self.width, self.height, shader)

    def shadowed(self, pen, right, down):
        return Canvas(self.width, self.height, lambda x, y: self.get(x, y) or (self.get(x - right, y - down) and pen))

    def doubled(self):
        """Twice the size, with the staircases of diagonals smoothed."""

        def shader(x, y):
            column, row, across, down = x // 2, y // 2, x % 2 * 2 - 1, y % 2 * 2 - 1
            beside, above = self.get(column + across, row), self.get(column, row + down)
            is_corner = beside == above and beside not in (self.get(column - across, row), self.get(column, row - down))
            return beside if is_corner else self.get(column, row)

        return Canvas(self.width * 2, self.height * 2, shader)

    def tile(self, column, row, size):
        return tuple(tuple(line[column * size:][:size]) for line in self.rows[row * size:][:size])


def dither(level, x, y):
    """Rounds `level` down or up in a pattern that blends neighbouring pens where their bands meet."""
    whole, fraction = divmod(level, 1)
    return int(whole) + ((fraction - 0.5) * 1.6 + 0.5 > (DITHER[y % 4][x % 4] + 0.5) / 16)


def colours(text):
    """"ff8000 102030" as a list of (red, green, blue)."""
    return [tuple(bytes.fromhex(word)) for word in text.split()]


def gradient(text, count):
    """`count` colours spread evenly through those of `text`."""
    stops = colours(text)

    def at(position):
        index = min(int(position), len(stops) - 2)
        return tuple(round(a + (b - a) * (position - index)) for a, b in zip(stops[index], stops[index + 1]))

    return [at(step * (len(stops) - 1) / (count - 1)) for step in range(count)]
