/*
 * Holds the one shared settings object, built with its defaults on first use.
 */
#include "engine/core/QualitySettings.h"

namespace vestrel {

QualitySettings& QualitySettings::Current() {
    static QualitySettings settings;
    return settings;
}

}  // namespace vestrel
