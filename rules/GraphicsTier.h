/*
 * Numbers the graphics tiers; these values are stored and index Specs.
 */
#pragma once

namespace vestrel {

enum class GraphicsTier { Low = 0, Medium = 1, High = 2, Ultra = 3 };

}  // namespace vestrel
