/*
 * Ranks stage results by rising number, so grades compare as integers.
 */
#pragma once

namespace vestrel {

enum class StageGrade { None = 0, B = 1, A = 2, S = 3, SPlus = 4 };

}  // namespace vestrel
