// Graphics sets: tiles taken out of their bit planes once, so that drawing reads ready pixels.
#pragma once

#include <cstdint>
#include <span>

#include "driver.h"

/// Decodes every element, turned for the running machine's orientation. Null when they do not fit in `source`.
gfx_element_ptr gfx_element_create(std::span<const uint8_t> source, const gfx_layout& layout);

/// Decodes one element again, for a board whose tiles are in RAM.
void gfx_decode_element(gfx_element& set, uint32_t number, std::span<const uint8_t> source, const gfx_layout& layout);
