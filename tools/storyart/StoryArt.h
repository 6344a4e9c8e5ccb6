#pragma once
#include "tools/coastgen/Canvas.h"
#include "tools/coastgen/TextPainter.h"

namespace vestrel::storyart {

using coastgen::Canvas;
using coastgen::TextPainter;

// The bay at dusk behind the splash title: sky, bridge, skyline, sea and
// stage beams. The splash draws its own title over it, so the art carries
// no lettering.
Canvas SplashArt(int width, int height);
// The story's stand-in poster: the same bay, darker, with the episode's name.
Canvas Ep0Poster(int width, int height, TextPainter& text);

}  // namespace vestrel::storyart
