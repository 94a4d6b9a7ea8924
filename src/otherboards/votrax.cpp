/*
 * Speaks phonemes by playing one recording per code on a single voice. Starting stores the voice
 * and loads the recordings, so it has to come before any write; each write then picks a recording
 * and its pitch, and the end of speech is read back from the voice itself.
 */
#include "otherboards/votrax.h"

#include <array>

#include "core/samples.h"
#include "util/log.h"

namespace {

// clang-format off
/// Also the names of the sample files.
constexpr std::array<const char*, 64> phoneme_names = {
    "EH3", "EH2", "EH1", "PA0", "DT",  "A1",  "A2",  "ZH",
    "AH2", "I3",  "I2",  "I1",  "M",   "N",   "B",   "V",
    "CH",  "SH",  "Z",   "AW1", "NG",  "AH1", "OO1", "OO",
    "L",   "K",   "J",   "H",   "G",   "F",   "D",   "S",
    "A",   "AY",  "Y1",  "UH3", "AH",  "P",   "O",   "I",
    "U",   "Y",   "T",   "R",   "E",   "W",   "AE",  "AE1",
    "AW2", "UH2", "UH1", "UH",  "O2",  "O1",  "IU",  "U1",
    "THV", "TH",  "ER",  "EH",  "E1",  "AW",  "PA1", "STOP",
};
// clang-format on

constexpr size_t stop_phoneme = 63;
// Each intonation step raises both pitch and volume. Data 0xC5 is phoneme 5, "A1", at intonation
// 3: 8768 Hz at volume 254.
constexpr int base_frequency = 8000;
constexpr int frequency_step = 256;
constexpr int base_volume = 230;
constexpr int volume_step = 8;

struct speech_chip {
    int voice = 0;
    sample_set samples;
} chip;

}  // namespace

const sample_set& votrax_start(int voice) {
    chip = {voice, samples_load(phoneme_names, "votrax")};
    return chip.samples;
}

void votrax_stop() {
    samples_free(chip.samples);
}

void votrax_write(uint8_t data) {
    const size_t phoneme = data % phoneme_names.size();
    const int intonation = data >> 6;
    log_error("Speech : %s at intonation %d\n", phoneme_names[phoneme], intonation);

    if (phoneme == stop_phoneme)
        osd_voice_stop(chip.voice);
    // The set is empty without samples, and single recordings can be missing. Such a phoneme is
    // only logged, and the voice is left alone.
    if (phoneme >= chip.samples.size() || chip.samples[phoneme].data.empty())
        return;
    const std::vector<uint8_t>& recording = chip.samples[phoneme].data;
    osd_play_sample8(chip.voice, {reinterpret_cast<const int8_t*>(recording.data()), recording.size()},
                     base_frequency + frequency_step * intonation, base_volume + volume_step * intonation, false);
}

bool votrax_done_r() {
    return osd_voice_stopped(chip.voice);
}
