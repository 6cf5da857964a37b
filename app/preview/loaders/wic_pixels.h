// A WIC source turned into 32-bit premultiplied BGRA rows of width x height:
// converted (no dithering, no palette), scaled with Fant interpolation to
// width x height (height x width for rotation 1 or 3), then turned clockwise
// by the flip-rotator. Any thread with COM entered.
#pragma once
#include <cstdint>
#include <vector>

struct IWICBitmapSource;

bool ZemWicSourceToPixels(IWICBitmapSource* source, int32_t width, int32_t height, int32_t rotation,
                          std::vector<uint8_t>* pixels, int32_t* stride);
// Renders whose quarter turns were made here because the flip-rotator failed.
int32_t ZemWicTurnedByHand();
