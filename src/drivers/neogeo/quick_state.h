// Quick states: the CPUs' registers and the board's RAMs, as a raw image in a numbered slot file.
//
// The image holds neither the banks of the program ROMs nor the sound chip, the interrupt and video registers or
// the backup RAM. A load leaves those as they are, so it works best within the scene in which it was saved.
#pragma once

/// 0 to 999.
inline int neogeo_quick_slot = 0;

/// A failure is reported, and leaves the slot as it was.
void neogeo_quick_save();

/// Changes nothing unless the slot holds a whole image.
void neogeo_quick_load();
