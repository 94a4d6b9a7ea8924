// A speech chip of 64 phonemes in four intonations, played from the recordings in the sample set "votrax".
#pragma once

#include <cstdint>

#include "driver.h"

/// Loads the recordings, which are none while the samples option is off. They will be played on `voice`.
const sample_set& votrax_start(int voice);
void votrax_stop();

/// The phoneme is in bits 0-5 and the intonation in bits 6-7.
void votrax_write(uint8_t data);

/// True once the phoneme has been spoken.
bool votrax_done_r();
