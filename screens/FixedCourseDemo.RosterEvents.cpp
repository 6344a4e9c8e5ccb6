// The two moments when screens that keep state derived from progress or
// from the roster must bring it up to date. Each screen adds its one call.
#include "director/FixedCourseDemo.h"

namespace vestrel {

void FixedCourseDemo::OnProgressReset() {}

void FixedCourseDemo::OnRosterSynced(const ContentOta::SyncResult&) {}

}  // namespace vestrel
