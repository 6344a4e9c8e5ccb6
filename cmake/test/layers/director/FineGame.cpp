#include "screens/Home.h"
#include "rules/RunSession.h"
#include "engine/app/App.h"
