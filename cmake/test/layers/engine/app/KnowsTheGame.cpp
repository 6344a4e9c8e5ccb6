#include "director/FixedCourseDemo.h"
#include "engine/gui/GUI.h"
