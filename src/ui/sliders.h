// The sliders over the running game: volumes, brightness and gamma. One shows at a time.
#pragma once

/// Lists the sliders, with one for each sound channel in use.
void ui_sliders_build();

/// One frame: up and down choose the slider, left and right move it.
void ui_sliders_handle();
