/*
 * Maps a stage grade to its display text and colour; both switches fall back to a neutral look, a
 * dash and a translucent grey, for None and any other value outside the four earned grades.
 */
#include "rules/StageScoreResult.h"

namespace vestrel {

std::string StageScoreResult::GradeLabel(StageGrade g) {
    switch (g) {
        case StageGrade::B: return "B";
        case StageGrade::A: return "A";
        case StageGrade::S: return "S";
        case StageGrade::SPlus: return "S+";
        default: return "-";
    }
}

Color StageScoreResult::GradeColor(StageGrade g) {
    switch (g) {
        case StageGrade::B: return {0.76f, 0.86f, 0.94f, 1.0f};
        case StageGrade::A: return {0.36f, 0.9f, 1.0f, 1.0f};
        case StageGrade::S: return {1.0f, 0.56f, 0.82f, 1.0f};
        case StageGrade::SPlus: return {1.0f, 0.84f, 0.34f, 1.0f};
        default: return {0.55f, 0.6f, 0.68f, 0.8f};
    }
}

}  // namespace vestrel
