#include "engine/render/Mesh.h"
#include "engine/core/Log.h"
