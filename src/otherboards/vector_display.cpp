#include "otherboards/vector_display.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

float vector_gamma = 1;
std::array<uint8_t, 256> gamma_table;

}  // namespace

void vector_set_gamma(float gamma) {
    vector_gamma = gamma;
    for (size_t i = 0; i < gamma_table.size(); ++i)
        gamma_table[i] = static_cast<uint8_t>(std::fmin(255 * std::pow(i / 255.0, 1.0 / gamma), 255));
}

float vector_get_gamma() {
    return vector_gamma;
}
