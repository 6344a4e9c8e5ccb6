#pragma once
#include "engine/core/KeyCode.h"

namespace vestrel {

// The engine's key for an SDL key symbol; None for keys the game has no name for.
KeyCode KeyFromSdl(int sdlKey);

}  // namespace vestrel
