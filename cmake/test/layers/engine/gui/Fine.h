#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "Local.h"
