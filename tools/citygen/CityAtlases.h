#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "tools/citygen/Canvas.h"

namespace vestrel::citygen {

// Receives each finished picture with its asset path ("Coast/Shopfronts").
using AtlasWriter = std::function<void(const std::string& assetPath, const Canvas& canvas)>;

void WriteCoastAtlases(const AtlasWriter& write);
void WriteJongnoAtlases(const AtlasWriter& write);
// The sign sheets of both districts, laid out by their manifests under
// `assets` (the committed "Coast/GwanganSigns" and "Jongno/Signs"). False when
// a manifest cannot be read.
bool WriteSignSheets(const std::filesystem::path& assets, const AtlasWriter& write, std::string& error);
// The inland heightfield: 49 rings by 97 columns of little-endian 16-bit samples.
std::string ReliefBytes();

}  // namespace vestrel::citygen
