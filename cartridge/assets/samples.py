"""The sampled sounds, synthesised here, and the YM2610's two ADPCM codes. A sound is a list of values from -1 to 1."""

from math import exp, pi, sin
from random import Random

ADPCM_A_RATE = 8_000_000 / 432  # fixed by the chip
STRINGS_RATE, STRINGS_PITCH = 11025, 220


def times(seconds, rate=ADPCM_A_RATE):
    return [index / rate for index in range(int(seconds * rate))]


def noise(seconds, brightness):
    """(time, value) of white noise through a low-pass filter, which `brightness(time)` opens from 0 to 1."""
    random, value = Random(7), 0
    for time in times(seconds):
        value += (random.uniform(-1, 1) - value) * brightness(time)
        yield time, value


def kick():
    return [sin(2 * pi * (50 * t + 2.4 * (1 - exp(-40 * t)))) * exp(-17 * t) for t in times(0.22)]


def snare():
    return [hiss * exp(-24 * t) + 0.5 * sin(2 * pi * 190 * t) * exp(-35 * t) for t, hiss in noise(0.2, lambda t: 0.7)]


def shaker():
    white, dull = noise(0.07, lambda t: 1), noise(0.07, lambda t: 0.5)
    return [(high - low) * min(t * 250, 1) * exp(-60 * t) for (t, high), (_, low) in zip(white, dull)]


def splash():
    def bubble(t):
        return 0.25 * sin(2 * pi * (250 * t + 2200 * t * t)) * exp(-16 * t)

    return [hiss * min(t * 40, 1) * exp(-4 * t) + bubble(t) for t, hiss in noise(0.9, lambda t: 0.7 * exp(-2 * t))]


def thunder():
    return [hiss * exp(-2.5 * t) * (1 + 0.5 * sin(70 * t)) for t, hiss in noise(0.9, lambda t: 0.05 + exp(-25 * t) / 3)]


def strings():
    """An open fifth, which suits major and minor chords alike. It fades before the next bar cuts it off."""
    partials = ((1, 1), (1.004, 0.6), (1.498, 0.7), (1.503, 0.4), (2.003, 0.5), (2.996, 0.3), (4.01, 0.12))

    def chord(t):
        return sum(level * sin(2 * pi * STRINGS_PITCH * ratio * t) for ratio, level in partials)

    return [min(t * 5, 1) * exp(-1.6 * t) * chord(t) for t in times(2.3, STRINGS_RATE)]


def scaled(sound, peak):
    """At the given peak, and filled up with silence to whole pages of 256 bytes, the unit of the chip's addresses."""
    gain = peak / max(map(abs, sound))
    return [round(value * gain) for value in sound] + [0] * (-len(sound) % 512)


def quantise(error, step):
    """Both codes keep a sign and a magnitude m, for a change of (2m + 1) / 8 steps. Gives the nibble and the change."""
    magnitude = min(abs(error) * 4 // step, 7)
    change = (2 * magnitude + 1) * step // 8
    return (magnitude | 8, -change) if error < 0 else (magnitude, change)


def pack(nibbles):
    return bytes(high << 4 | low for high, low in zip(nibbles[::2], nibbles[1::2]))


def adpcm_a(sound):
    nibbles, value, index = [], 0, 0
    for target in scaled(sound, 800):  # well inside the decoder's range, so that no overshoot is clipped
        nibble, change = quantise(target - value, int(16 * 1.1**index))
        nibbles.append(nibble)
        value += change
        index = min(max(index + (-1, -1, -1, -1, 2, 5, 7, 9)[nibble & 7], 0), 48)
    return pack(nibbles)


def adpcm_b(sound):
    nibbles, value, step = [], 0, 127
    for target in scaled(sound, 24000):
        nibble, change = quantise(target - value, step)
        nibbles.append(nibble)
        value += change
        step = min(max(step * (57, 57, 57, 57, 77, 102, 128, 153)[nibble & 7] // 64, 127), 24576)
    return pack(nibbles)
