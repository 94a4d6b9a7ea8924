"""What a recording of the sound server's sink and the program's own sound trace (VEXO_SOUND_TRACE) tell."""

import math

from xvfb_player import RECORDING_RATE

TONE = 440  # Hz: the cartridge's tone while D is held on the title
SHORTEST_GAP_MS = 0.5  # a sine is near 0 for a few samples only, at each crossing


def silent_runs(samples, start):
    """(time in s, length in ms) of each stretch that is near silence for longer than a crossing could be."""
    peak = max(map(abs, samples[start:]), default=0)
    quiet = max(peak // 20, 1)
    shortest = int(SHORTEST_GAP_MS * RECORDING_RATE / 1000)
    runs, begun = [], None
    for index in range(start, len(samples)):
        if -quiet < samples[index] < quiet:
            begun = index if begun is None else begun
            continue
        if begun is not None and index - begun >= shortest:
            runs.append((begun / RECORDING_RATE, 1000 * (index - begun) / RECORDING_RATE))
        begun = None
    if begun is not None and len(samples) - begun >= shortest:
        runs.append((begun / RECORDING_RATE, 1000 * (len(samples) - begun) / RECORDING_RATE))
    return runs


def tone_share(samples, begin, length):
    """The share of the window's energy that lies at the tone's pitch (Goertzel)."""
    coefficient = 2 * math.cos(2 * math.pi * TONE / RECORDING_RATE)
    before = earlier = energy = 0.0
    for sample in samples[begin : begin + length]:
        before, earlier = sample + coefficient * before - earlier, before
        energy += sample * sample
    power = before * before + earlier * earlier - coefficient * before * earlier
    return 2 * power / (length * energy) if energy else 0


def tone_onset(samples):
    """Seconds into the recording at which the tone takes over; None when it never does."""
    window, hop = RECORDING_RATE // 100, RECORDING_RATE // 1000
    for begin in range(0, len(samples) - window, hop):
        if tone_share(samples, begin, window) > 0.9:
            return begin / RECORDING_RATE
    return None


def read_trace(path):
    """The device's figures (rate, channels, capacity, period) and its (time in s, event, frames queued, frames)
    lines."""
    device, events = {}, []
    for line in path.read_text().splitlines():
        fields = line.split()
        if line.startswith("#"):
            device = {name: int(value) for name, value in zip(fields[1::2], fields[2::2])}
        elif len(fields) == 4:
            events.append((int(fields[0]) / 1e6, fields[1], int(fields[2]), int(fields[3])))
    return device, events


def written_between(events, begin, end):
    """The frames that the device took in the writes between two times. A write that the device took only in part is
    followed by a "short" line that tells how much (-1 when the device broke)."""
    writes = [(moment, event, frames) for moment, event, _, frames in events if event in ("write", "short")]
    total = 0
    for (moment, event, frames), (_, following, taken) in zip(writes, [*writes[1:], (0, "", 0)]):
        if event == "write" and begin <= moment <= end:
            total += max(taken, 0) if following == "short" else frames
    return total
