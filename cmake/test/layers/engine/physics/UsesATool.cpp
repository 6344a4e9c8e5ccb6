#include "tools/audiogen/Synth.h"
