#pragma once
#include <cstdint>

#include "engine/core/Rect.h"
#include "engine/gui/GUIStyle.h"

namespace vestrel {

struct DirectorContext;
class GwangalliCourse;
class IdolHub;
class MapHub;
struct StageTrackInfo;

// The selected course card's columns and rows in its rectangle (GUI units).
struct CourseCardLayout {
    float buttonWidth = 0, buttonLeft = 0;  // f and xb
    float contentLeft = 0, contentRight = 0, contentWidth = 0;  // x0, xr, wc
    float crownLeft = 0;                    // xc
    float titleTop = 0;                     // yt
    float dividerY = 0;
    float thumb = 0, rowTop = 0, chipTop = 0;  // s, yr, yg
    float trackChipWidth = 0;                  // wg
    Rect button;
};
CourseCardLayout LayOutCourseCard(const Rect& rect, bool wide);

// The title's width beside its badge: a gift icon, a grade badge or nothing.
float CourseCardTitleWidth(const CourseCardLayout& l, bool gift, bool noBadge);

// The hearts of the cheer the next clear is worth: two full ones for the
// first clear's bonus, one fainter heart for a later clear, none for nothing.
struct CardHearts {
    int count = 0;
    float alpha = 0;
};
CardHearts CardHeartsFor(std::int64_t nextClearCheer, float fullAlpha);

// The selected course's card under the map hub's chapter map: its records,
// the track the next run would play (a press opens the music shelf there),
// the squad's readiness, and the start button, or the way to fill the squad.
class CourseCard {
public:
    CourseCard(DirectorContext& ctx, IdolHub& idolHub, MapHub& hub) : ctx(ctx), idolHub(idolHub), hub(hub) {}

    void DrawSelectedCourseCard(const Rect& rect, bool wide);
    // The track a run of the course would play now; the first track without a course.
    const StageTrackInfo* PreviewNextTrackForCourse(const GwangalliCourse* course) const;

private:
    void EnsureCardStyles();
    DirectorContext& ctx;
    IdolHub& idolHub;
    MapHub& hub;
    GUIStyle mapCardTitleStyle, mapTrackTagStyle;
    bool cardStylesReady = false;
};

}  // namespace vestrel
