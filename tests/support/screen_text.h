// Reads the interface's text back from the screen bitmap, as the player would. The display must be upright.
#pragma once

#include <string>

/// Every line of text in the interface's font, from the top down, each ended by "\n". A gap is one space, and a
/// highlighted run stands in brackets.
std::string screen_text();
