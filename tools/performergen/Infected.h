#pragma once
#include "tools/performergen/FigureBuilder.h"

namespace vestrel::performergen {

// An infected encounter actor of one look ("visitor", "Coast"): a node
// "Infected" carrying the skinned body and, in its extras under
// "InfectedMotion", the posed bones (hips first, one named "back"), the feet,
// the grabbing hand, the face and the four baked takes.
FigureBuilder Infected(const std::string& kind, const std::string& look);

}  // namespace vestrel::performergen
