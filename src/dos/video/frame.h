// The end of every frame: sound, pacing, the speed display and the picture.
//
// Frames go in cycles of twelve, of which the skip level leaves out up to eleven. The sound card paces the game
// when there is one, and otherwise the timer or the retrace.
#pragma once

/// Takes the skip level from the settings and starts the counts afresh.
void frame_pacing_start();

/// Prints the average rate, if enough frames were shown to tell.
void frame_pacing_report();
