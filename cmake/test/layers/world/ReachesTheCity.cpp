#include "city/Blocks.h"
#include "performers/Runner.h"
