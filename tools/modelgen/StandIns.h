#pragma once
#include "engine/model/testkit/GltfWriter.h"

namespace vestrel::modelgen {

// The skinned, animated test figure with two blend shapes (see StandIns.cpp
// for its layout, which the engine's model tests rely on).
GltfWriter TestFigure(const std::vector<std::uint8_t>& skinPng, bool embedImage);
// The scanned rock stand-in: a displaced ellipsoid about 16 x 7 x 12 m.
GltfWriter BridgeCapeScan(int segments, int rings);

}  // namespace vestrel::modelgen
