// The two moments when screens that keep state derived from progress or
// from the roster must bring it up to date. Each screen adds its one call.
#include "director/FixedCourseDemo.h"

namespace vestrel {

void FixedCourseDemo::OnProgressReset() {
    // The last draw would still say "NEW" for idols the fresh records no longer own.
    ForgetCastingResults();
    album.RecheckAlbumSelection();
}

void FixedCourseDemo::OnRosterSynced(const ContentOta::SyncResult& result) {
    // Results name idols by roster place; an update or a removal may have moved them.
    if (result.Updated > 0 || result.Removed > 0) ForgetCastingResults();
    album.RecheckAlbumSelection();
}

}  // namespace vestrel
