// A screen that is not on the list of those still defining the director's methods.
#include "director/FixedCourseDemo.h"
