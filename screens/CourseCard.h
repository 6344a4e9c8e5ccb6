#pragma once
#include <cstdint>

#include "engine/core/Rect.h"

namespace vestrel {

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

}  // namespace vestrel
