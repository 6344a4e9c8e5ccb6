#include "engine/app/TestRig.h"
