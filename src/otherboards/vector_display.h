// The display of a vector monitor.
#pragma once

/// The gamma of the beam's intensity. It lasts for the whole program and needs no start.
void vector_set_gamma(float gamma);
float vector_get_gamma();
