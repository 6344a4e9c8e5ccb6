#include "engine/app/App.h"
#include <vector>
