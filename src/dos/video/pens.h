// The pen services of osd.h. On an 8-bit display a pen is an entry of the video card's palette; on a 16-bit one it
// is the colour itself, so gamma and brightness can act only when the pens are allocated.
#pragma once

/// For a new mode: takes the gamma setting, and every pen must be sent again.
void pens_reset();

/// Sends the changed pens of an 8-bit display to the card.
void pens_upload();
