#pragma once
// The context moved to screens/, where the sheets reach it; kept so older includes still build.
#include "screens/DirectorContext.h"
