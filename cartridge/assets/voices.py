"""The instruments. A voice gives the record that sound/driver.s reads, and the chip's number for a frequency."""

from collections import namedtuple

import samples

LEFT, RIGHT, BOTH = 0x80, 0x40, 0xC0
CLOCK = 8_000_000

Operator = namedtuple("Operator", "multiple detune attenuation attack decay sustain_level sustain_rate release")


class Fm:
    def __init__(self, algorithm, feedback, pan, *operators):
        first, second, third, fourth = (Operator(*operator) for operator in operators)
        registers = [(op.detune << 4 | op.multiple, op.attenuation, op.attack, op.decay, op.sustain_rate,
                      op.sustain_level << 4 | op.release) for op in (first, third, second, fourth)]  # the chip's order
        self.record = bytes([value for group in zip(*registers) for value in group] + [feedback << 3 | algorithm, pan])

    @staticmethod
    def pitch(frequency):
        """The lowest block in which the frequency number fits its eleven bits."""
        numbers = (round(frequency * 144 * 2**(21 - block) / CLOCK) for block in range(8))
        return next(block << 11 | number for block, number in enumerate(numbers) if number < 2048)


class Ssg:
    def __init__(self, volume, fade):
        """`fade` is in sixteenths of a volume step for each tick."""
        self.record = bytes([volume << 4 | 15, fade])

    @staticmethod
    def pitch(frequency):
        return round(CLOCK / 64 / frequency)


class Sample:
    """Appends its sound to a sample ROM, and notes the first and the last page."""

    def __init__(self, rom, data, *settings):
        first = len(rom) // 256
        rom += data
        self.record = first.to_bytes(2, "little") + (len(rom) // 256 - 1).to_bytes(2, "little") + bytes(settings)


class AdpcmA(Sample):
    rom = bytearray()

    def __init__(self, sound, pan, level):
        super().__init__(self.rom, samples.adpcm_a(sound), pan | level)

    @staticmethod
    def pitch(_):
        return 0


class AdpcmB(Sample):
    rom = bytearray()

    def __init__(self, sound, rate, frequency, pan, level):
        super().__init__(self.rom, samples.adpcm_b(sound), pan, level)
        self.samples_per_cycle = rate / frequency

    def pitch(self, frequency):
        return round(frequency * self.samples_per_cycle * 65536 / (CLOCK / 144))


SILENT = (0, 0, 127, 0, 0, 0, 0, 15)


def flute(pan, softer):
    #          mul dt  att         ar  dr sl sr  rr
    return Fm(4, 4, pan,
              (2, 0, 42,          20,  8, 2, 0,  6),
              (1, 0, 15 + softer, 18,  5, 1, 3,  7),
              (1, 3, 36,          22,  7, 2, 0,  6),
              (1, 3, 21 + softer, 17,  5, 1, 3,  7))


def bell(pan, softer):
    return Fm(4, 0, pan,
              (7, 0, 46,          31, 14, 8, 8,  5),
              (1, 0, 16 + softer, 31,  9, 4, 8,  5),
              (1, 7, 38,          31,  9, 5, 6,  5),
              (1, 3, 20 + softer, 31,  8, 4, 7,  5))


VOICES = {
    "flute": flute(BOTH, 0),
    "flute_echo": flute(RIGHT, 13),
    "bell": bell(BOTH, 0),
    "bell_echo": bell(RIGHT, 13),
    "harp": bell(LEFT, 12),
    "bass": Fm(4, 4, BOTH,
               (1, 0, 27,         31, 12, 3, 4,  8),
               (1, 0, 15,         31,  7, 2, 5,  9),
               (3, 0, 40,         31, 16, 8, 6,  8),
               (1, 0, 24,         31,  9, 3, 6,  9)),
    "sine": Fm(7, 0, BOTH, SILENT, SILENT, SILENT, (1, 0, 8, 31, 0, 0, 0, 15)),
    "pluck": Ssg(volume=6, fade=9),
    "ping": Ssg(volume=10, fade=10),
    "drone": Ssg(volume=3, fade=0),
    "wind": Ssg(volume=8, fade=4),
    "kick": AdpcmA(samples.kick(), BOTH, 26),
    "snare": AdpcmA(samples.snare(), BOTH, 21),
    "shaker": AdpcmA(samples.shaker(), RIGHT, 14),
    "splash": AdpcmA(samples.splash(), BOTH, 31),
    "thunder": AdpcmA(samples.thunder(), BOTH, 31),
    "surf": AdpcmA(samples.splash(), BOTH, 6),
    "strings": AdpcmB(samples.strings(), samples.STRINGS_RATE, samples.STRINGS_PITCH, BOTH, 48),
}
