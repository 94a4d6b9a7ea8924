"""The tune and the effects. Each is a cue: a track for each of the channels that it takes.

A track is a text of these words:
    flute    the voice of the notes that follow
    c#5:4    a note, and its length in sixteenths; without a length it is as long as the last one
    x:4  r:4 a drum's stroke; a rest
    [        the place to which the track returns when it ends; without one it is played once
    |        a bar line, for the reader
"""

from collections import namedtuple

# A piece of music silences all else when it starts. Effects keep to the channels that the tune leaves free.
Cue = namedtuple("Cue", "tracks is_music keeps_z80_busy")


def music(keeps_z80_busy=False, **tracks):
    return Cue(tracks, True, keeps_z80_busy)


def effect(**tracks):
    return Cue(tracks, False, False)


MELODY = """
    a4:4 c5:2 f5:4 e5:2 c5:4 | d5:6 b4:2 g4:4 a4:2 b4  | b4:4 e5:2 g5:4 e5:2 d5:4 | c5:6 b4:2 a4:4 r:2 g4  |
    a4:4 c5:2 f5:4 g5:2 a5:4 | g5:6 f5:2 d5:4 b4:2 d5  | e5:6 d5:2 c5:8           | r:4 g4:2 c5 d5 e5 g5:4 |
    a5:6 g5:2 f5:4 a5        | g5:6 f5:2 d5:4 g5       | e5:3 g5 b5:4 a5:2 g5:4   | a5:6 e5:2 c5:4 d5:2 e5 |
    f5:6 e5:2 d5:4 a4        | b4:3 d5 g5:4 f5:2 d5:4  | c5:14 r:2                | r:8 e4:2 g4 c5 b4      |
"""
HARMONY = "F G Em Am  F G C C  F G Em Am  Dm G C C".split()
CHORDS = {  # the bass note, its fifth and its octave; then the chord from the bottom up
    "C": "c2 g2 c3  c3 g3 c4 e4 g4",
    "Dm": "d2 a2 d3  d3 a3 d4 f4 a4",
    "Em": "e2 b2 e3  e3 b3 e4 g4 b4",
    "F": "f2 c3 f3  f3 c4 f4 a4 c5",
    "G": "g2 d3 g3  g3 d4 g4 b4 d5",
    "Am": "a2 e3 a3  a3 e4 a4 c5 e5",
}


def accompany(voice, bar):
    """Plays `bar` through the harmony; {0} to {7} in it are the notes of each chord."""
    return f"{voice} [ " + " | ".join(bar.format(*CHORDS[chord].split()) for chord in HARMONY)


STRINGS = accompany("strings", "{3}:16")
RIPPLE = "{5}:1 {6} {7} {6} " * 4

# A cue's command is its place in this list, counted from 1. The system ROM relies on the first two.
CUES = {
    "silence": music(),
    "chime": music(fm1="bell c5:1 r:8", fm2="bell r:1 g5:1 r:8", fm3="bell r:2 e6:6 r:1"),
    "tuning_tone": music(fm1="sine a4:1"),  # never released
    "title": music(
        fm1=f"bell [ {MELODY}",
        fm2=accompany("harp", "{3}:2 {4} {5} {6} {7} {6} {5} {4}"),
        fm3=f"bell_echo r:3 [ {MELODY}",
        adpcm_b=STRINGS),
    "flight": music(
        fm1=f"flute [ {MELODY}",
        fm2=accompany("bass", "{0}:3 r:1 {0}:1 r {1}:2 {2}:3 r:1 {1}:2 {0}"),
        fm3=f"flute_echo r:3 [ {MELODY}",
        ssg_a=accompany("pluck", RIPPLE),
        adpcm_a1="kick [ x:6 x:2 x:8",
        adpcm_a2="snare r:4 [ x:8 x x x x x x x:2 x:1 x:5",
        adpcm_a3="shaker [ x:2 x:1 x",
        adpcm_b=STRINGS),
    "game_over": music(
        fm1="bell g5:2 e5 c5 a4 | d5:3 b4 g4:2 | c5:12 r:1",
        fm2="bass f2:8 | g2:8 | c2:12 r:1",
        adpcm_b="strings f3:8 | g3:8 | c3:16"),
    "stress": music(  # all fourteen channels, without a gap
        keeps_z80_busy=True,
        fm1=f"flute [ {MELODY.replace('r:', 'c5:')}",
        fm2=accompany("bass", "{0}:4 {1} {2} {1}"),
        fm3=accompany("flute_echo", "{6}:8 {7}"),
        fm4=accompany("harp", RIPPLE),
        ssg_a=accompany("drone", RIPPLE),
        ssg_b=accompany("drone", "{4}:16"),
        ssg_noise="drone [ x:16",
        **{f"adpcm_a{number}": f"surf x:{number} [ x:6" for number in range(1, 7)},
        adpcm_b=STRINGS),
    "coin": effect(fm4="bell g5:0.5 c6 e6 g6:4 r:1"),
    "star": effect(ssg_b="ping g6:0.375 c7:2"),
    "dash": effect(ssg_noise="wind x:4"),
    "splash": effect(adpcm_a4="splash x:8"),
    "thunder": effect(adpcm_a5="thunder x:8"),
    "new_stage": effect(fm4="bell c6:1 e6 g6 c7 g6 c7:4 r:1"),
}
