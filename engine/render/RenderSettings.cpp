/*
 * Holds the one process-wide settings object, built on first use.
 */
#include "engine/render/RenderSettings.h"

namespace vestrel {

RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    return settings;
}

}  // namespace vestrel
