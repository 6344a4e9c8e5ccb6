/*
 * Finds the lyric line to show at a given moment of a stage track, and how opaque it should be.
 * Each song has a fixed table timed in seconds of the full song, and a track's lyric key selects
 * the table. TryGetLine converts track time to song time, searches the table, and converts the
 * found line back to track time for the fades. The overloads that take a course first ask the
 * catalog for its default track. LinesFor falls back to one song when a key is unknown, while
 * TryGetLine and HasLyrics report that there is nothing.
 */
#include "rules/StageLyrics.h"

#include <algorithm>

#include "rules/StageTrackCatalog.h"

namespace vestrel {

// The words are ours; the times follow each song's arrangement.
const std::vector<LyricLine>& StageLyrics::GwangalliGoldenWave() {
    // Each row holds start, end, text and highlight flag, with times in song seconds rather than
    // track seconds. Rows are in time order and do not overlap; gaps such as 24.8 to 26.4 show no
    // line. The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const std::vector<LyricLine> lines = {
        {10.4f, 14.9f, "파도 위로 번지는 저녁 햇살", false},
        {14.9f, 19.1f, "모래 위에 남긴 우리 발자국", false},
        {19.1f, 24.8f, "Feel the tide rolling in tonight", false},
        {26.4f, 33.4f, "광안리 바람이 내 이름을 불러", false},
        {34.6f, 38.0f, "Golden wave, carry me away", true},
        {38.0f, 41.8f, "Shine on the shore till the break of day", true},
        {41.9f, 46.7f, "두 손을 높이 흔들어 봐", true},
        {46.7f, 50.8f, "Louder than the ocean roar", true},
        {50.8f, 55.1f, "멈추지 마 끝까지 달려", true},
        {55.1f, 58.9f, "Ride the light, we're the golden wave", true},
        {58.9f, 62.5f, "Every heartbeat on the beach parade", true},
        {62.5f, 66.5f, "이 순간을 영원히 기억해", true},
        {66.5f, 70.6f, "Golden wave, never fade", true},
        {70.6f, 73.8f, "Sing it back, golden wave", true},
    };
    return lines;
}

const std::vector<LyricLine>& StageLyrics::GwangalliGoldenHour() {
    // Highlighted in two stretches, 43.2 to 71.4 and 105.2 to 133.0, with plain lines before and
    // between them.
    static const std::vector<LyricLine> lines = {
        {12.4f, 17.6f, "Sun is sinking low on the boardwalk", false},
        {18.8f, 24.2f, "Neon signs are waking up to talk", false},
        {25.4f, 30.2f, "Step in time with the summer funk", false},
        {30.2f, 34.4f, "Bassline bouncing off the harbour front", false},
        {34.4f, 38.7f, "Feel the glow of the fading sky", false},
        {38.7f, 43.0f, "Hold my hand and don't ask why", false},
        {43.2f, 47.6f, "It's the golden hour, baby", true},
        {47.6f, 51.8f, "Everything is turning amber", true},
        {51.8f, 55.8f, "Dance until the stars come out", true},
        {55.8f, 59.8f, "Turn it up and sing it loud", true},
        {59.8f, 64.4f, "Golden hour, golden hour", true},
        {64.4f, 71.4f, "Stay with me in the golden hour", true},
        {71.8f, 76.2f, "Waves are painting lines of gold", false},
        {76.2f, 80.5f, "Stories that were never told", false},
        {80.5f, 86.2f, "Lights along the bridge begin to glow", false},
        {88.2f, 94.2f, "Let the evening take it slow", false},
        {96.0f, 100.5f, "One more spin before the night", false},
        {100.5f, 105.0f, "Catch the last of the orange light", false},
        {105.2f, 109.6f, "It's the golden hour, baby", true},
        {109.6f, 114.0f, "Every colour burning brighter", true},
        {114.0f, 122.0f, "Golden hour, don't let it go", true},
        {122.0f, 133.0f, "Golden hour, steal the show", true},
    };
    return lines;
}

const std::vector<LyricLine>& StageLyrics::GwangalliUnderBridge() {
    // A highlighted stretch may contain pauses: nothing is shown from 43.4 to 44.8 or from 49.6 to
    // 51.4, though the lines around them are highlighted.
    static const std::vector<LyricLine> lines = {
        {10.4f, 15.8f, "다리 아래 불빛이 춤을 춰", false},
        {16.2f, 21.6f, "Neon rivers in the dark", false},
        {22.2f, 26.8f, "심장 소리가 점점 커져", false},
        {26.8f, 31.4f, "Running wild under cables bright", false},
        {31.5f, 35.6f, "Echoes bounce across the night", false},
        {35.8f, 39.2f, "다리 아래서 너를 불러", true},
        {39.2f, 43.4f, "Under the bridge we come alive", true},
        {44.8f, 49.6f, "빛의 물결 속으로 뛰어", true},
        {51.4f, 56.8f, "Under the bridge, feel the drive", true},
        {59.4f, 64.0f, "바다 위에 그려진 선율", false},
        {64.0f, 69.6f, "Pulse of the city on the tide", false},
        {70.2f, 75.6f, "멈출 수 없는 이 리듬", false},
        {76.4f, 80.5f, "Keep on running side by side", false},
        {80.8f, 88.2f, "오늘 밤 우리가 주인공이야", true},
        {89.8f, 95.0f, "다리 끝까지 함께 달려", true},
        {96.8f, 102.0f, "Under the bridge, we light the sky", true},
    };
    return lines;
}

const std::vector<LyricLine>& StageLyrics::JongnoSeoulNoir() {
    // The first line starts at 0.4, almost at once, and the long gap from 41.4 to 55.4 leaves 14
    // seconds of the song without words.
    static const std::vector<LyricLine> lines = {
        {0.4f, 4.1f, "기와 지붕 위로 내린 밤", false},
        {4.1f, 7.5f, "골목마다 숨은 그림자", false},
        {7.5f, 11.4f, "붉은 등불이 길을 밝혀", false},
        {11.4f, 15.2f, "Midnight in the old town", false},
        {15.4f, 21.6f, "발끝에 실린 낮은 비트", false},
        {22.1f, 25.6f, "Seoul noir, hear the city call", true},
        {25.8f, 29.8f, "어둠 속에서 더 빛나", true},
        {29.8f, 33.4f, "Lanterns rising, we won't fall", true},
        {33.4f, 37.4f, "종로의 밤을 깨워", true},
        {37.4f, 41.4f, "Seoul noir, we own it all", true},
        {55.4f, 61.6f, "끝나지 않을 이 밤을 달려", true},
        {62.0f, 68.0f, "Seoul noir, the curtain call", true},
    };
    return lines;
}

const std::vector<LyricLine>& StageLyrics::JongnoStylishSpeed() {
    // Where one row ends at the time the next begins, as at 17.5, the search takes the earlier
    // row, whose fade-out has then reached zero.
    static const std::vector<LyricLine> lines = {
        {13.2f, 17.5f, "물길 따라 흐르는 불빛", false},
        {17.5f, 21.6f, "Step it up, two-step tonight", false},
        {21.6f, 25.8f, "바람보다 먼저 움직여", false},
        {25.8f, 30.4f, "가볍게 더 빠르게", false},
        {34.2f, 38.4f, "Stylish speed, don't look back", true},
        {38.4f, 42.2f, "Stay in step on the stream side track", true},
        {42.2f, 46.2f, "Faster than the city lights", true},
        {46.2f, 50.8f, "지금 이대로 날아올라", true},
        {54.2f, 58.2f, "Stylish speed, we run the night", true},
        {58.2f, 62.6f, "Every move is out of sight", true},
        {63.4f, 67.8f, "돌다리 위를 건너가", false},
        {67.8f, 72.6f, "물소리에 맞춰 뛰어", false},
        {72.6f, 78.8f, "숨이 차도 웃으며 가", false},
        {82.0f, 87.0f, "너와 나의 리듬으로", false},
        {87.0f, 92.5f, "한 걸음 또 한 걸음", false},
        {92.5f, 99.5f, "Feel the beat beneath our feet", false},
        {99.8f, 108.0f, "Stylish speed, feel the heat", true},
        {108.0f, 115.0f, "끝까지 멈추지 마", true},
    };
    return lines;
}

const std::vector<LyricLine>& StageLyrics::JongnoConquerCrown() {
    // The last two rows stay up for more than ten seconds each; the fades have a fixed length, so
    // such lines simply hold at full opacity for longer.
    static const std::vector<LyricLine> lines = {
        {13.2f, 18.8f, "광장 위로 울리는 북소리", false},
        {19.2f, 23.2f, "성문 앞에 모인 우리", false},
        {23.2f, 26.8f, "Raise your voice to the palace gate", false},
        {26.8f, 29.8f, "Tonight we seal our fate", false},
        {29.8f, 33.4f, "Banners flying in the wind", false},
        {33.4f, 36.6f, "This is where the legends begin", false},
        {36.8f, 42.5f, "Conquer the crown, take the throne", true},
        {42.5f, 47.0f, "Every stage becomes our home", true},
        {47.0f, 50.6f, "하나 된 목소리로 외쳐", true},
        {50.6f, 55.8f, "Conquer the crown, hear it roar", true},
        {56.2f, 61.6f, "Stand up tall forevermore", true},
        {66.5f, 70.5f, "흔들리지 않는 마음으로", false},
        {70.5f, 75.2f, "끝없는 길을 걸어가", false},
        {78.5f, 82.8f, "Marching on through the city light", false},
        {82.8f, 86.2f, "Hearts on fire, we own the night", false},
        {86.2f, 91.5f, "모두의 꿈을 안고서", false},
        {91.8f, 102.5f, "Conquer the crown, we are the one", true},
        {102.5f, 116.0f, "Conquer the crown till the night is done", true},
    };
    return lines;
}
// Keys must match exactly, including case. A new song needs a branch here as well as its table,
// otherwise its key yields null and its track shows no lyrics.
const std::vector<LyricLine>* StageLyrics::LinesForKey(std::string_view lyricKey) {
    if (lyricKey == "golden_wave") return &GwangalliGoldenWave();
    if (lyricKey == "golden_hour") return &GwangalliGoldenHour();
    if (lyricKey == "under_bridge") return &GwangalliUnderBridge();
    if (lyricKey == "seoul_noir") return &JongnoSeoulNoir();
    if (lyricKey == "stylish_speed") return &JongnoStylishSpeed();
    if (lyricKey == "conquer_crown") return &JongnoConquerCrown();
    return nullptr;
}

const std::vector<LyricLine>& StageLyrics::LinesFor(const GwangalliCourse* course) {
    // The catalog's answer is dereferenced at once, so it has to be a track and not null. Only an
    // unknown lyric key leads to the fallback song.
    const std::vector<LyricLine>* lines = LinesForKey(StageTrackCatalog::DefaultTrackForCourse(course)->LyricKey);
    return lines ? *lines : GwangalliGoldenWave();
}

const std::vector<LyricLine>& StageLyrics::LinesFor(std::string_view courseId, bool isJongno) {
    const std::vector<LyricLine>* lines = LinesForKey(StageTrackCatalog::DefaultTrackForCourse(courseId, isJongno)->LyricKey);
    return lines ? *lines : GwangalliGoldenWave();
}

// Says whether the track has a table at all, not whether a line is being sung now; use TryGetLine
// for that.
bool StageLyrics::HasLyrics(const StageTrackInfo* track) {
    if (!track || track->LyricKey.empty()) return false;
    const std::vector<LyricLine>* lines = LinesForKey(track->LyricKey);
    return lines && !lines->empty();
}

namespace {

float Smooth(float x) { return x * x * (3.0f - 2.0f * x); }

}  // namespace

// On success the times in `line` are track seconds, ready to compare with trackTime. Both outputs
// are reset first, so an early failure leaves no values from a previous call.
bool StageLyrics::TryGetLine(const StageTrackInfo* track, float trackTime, LyricLine& line, float& alpha) {
    line = LyricLine();
    alpha = 0.0f;
    if (!track || trackTime < 0.0f) return false;
    const std::vector<LyricLine>* lines = LinesForKey(track->LyricKey);
    if (!lines || lines->empty()) return false;

    // The lower limit keeps the divisions below away from zero and stops a negative scale from
    // running the song backwards.
    float scale = std::max(0.25f, track->LyricTempoScale);
    float offset = track->LyricSourceOffset;
    // With offset 10 and scale 1.25, track time 5 is song time 16.25. In the golden_wave table
    // that falls in the row from 14.9 to 19.1, which maps back to 3.92 to 7.28 in track time.
    float songTime = offset + scale * trackTime;
    // Both ends are inclusive and the first match wins. A time inside a gap matches no row and the
    // call returns false.
    auto sung = std::find_if(lines->begin(), lines->end(),
                             [songTime](const LyricLine& l) { return l.Start <= songTime && songTime <= l.End; });
    if (sung == lines->end()) return false;

    // A line already under way when the track begins would start before 0; it is cut to 0 and so
    // fades in from the start of the track.
    float start = std::max(0.0f, (sung->Start - offset) / scale);
    // Keeps the end at least 0.05 s after the start, even if the cut or a high scale leaves almost
    // nothing of the line.
    float end = std::max((sung->End - offset) / scale, start + 0.05f);
    line = LyricLine(start, end, sung->Text, sung->Highlight);

    // Fade in over the first 0.18 s of the line and out over its last 0.22 s.
    float in = std::clamp((trackTime - start) / 0.18f, 0.0f, 1.0f);
    // The fades are measured in track time, so the tempo scale does not alter their length. A line
    // shorter than 0.40 s has overlapping fades and never reaches full opacity.
    float out = std::clamp((end - trackTime) / 0.22f, 0.0f, 1.0f);
    alpha = Smooth(in) * Smooth(out);
    // False here means the line is too faint to draw, as at its very first instant, when alpha is
    // 0. `line` and `alpha` are already filled in by then, so callers must go by the result.
    return alpha > 0.01f;
}

// Unlike LinesFor, this does not fall back to another song: a default track with an unknown key
// gives false.
bool StageLyrics::TryGetLine(const GwangalliCourse* course, float trackTime, LyricLine& line, float& alpha) {
    return TryGetLine(StageTrackCatalog::DefaultTrackForCourse(course), trackTime, line, alpha);
}

bool StageLyrics::TryGetLine(std::string_view courseId, bool isJongno, float trackTime, LyricLine& line,
                             float& alpha) {
    return TryGetLine(StageTrackCatalog::DefaultTrackForCourse(courseId, isJongno), trackTime, line, alpha);
}

}  // namespace vestrel
