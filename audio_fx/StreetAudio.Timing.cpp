/*
 * Works out which track, clip, tempo and colours a run uses, and turns a music clock into beat and
 * chorus values. ResolveStageTrack stores the track, title and colours itself but hands the clip,
 * tempo and drop back to its caller; GetStageMusicPulse reads currentRunBpm and
 * currentChorusDropAt, so it follows a new track only once those are set. SelectRunBgm loads the
 * run channel without starting it, which is left to EnsureRunLoopsPhaseLocked.
 */
#include <algorithm>
#include <cmath>

#include "audio_fx/StreetAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "rules/GwangalliCourse.h"

namespace vestrel {
namespace {
constexpr float DefaultBpm = 125;
constexpr float DefaultDrop = 42.3f;
const Color DefaultVerse{0.30f, 0.89f, 0.86f, 1};
const Color DefaultChorus{1, 0.72f, 0.36f, 1};
const char* const DefaultTitle = "Golden Wave";
const char* const DefaultVibe = "\xE2\x99\xAA Tropical Pop";

float Clamp01f(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void StreetAudio::ResolveStageTiming(const StageTrackInfo* track, float& bpm, float& chorusDropAt, Color& verseColor,
                                     Color& chorusColor) {
    bpm = track ? track->Bpm : DefaultBpm;
    chorusDropAt = track ? track->ChorusDropAt : DefaultDrop;
    verseColor = track ? track->VerseColor : DefaultVerse;
    chorusColor = track ? track->ChorusColor : DefaultChorus;
}

// The first 1.25 song seconds all map to distance 0; a drop at 42.3 s gives 41.05 * 5.76, about
// 236.4.
float StreetAudio::SongSecondsToCourseDistance(float songSeconds) { return std::max(0.0f, songSeconds - 1.25f) * 5.76f; }

std::string StreetAudio::ResolveStageTrackTitle(const GwangalliCourse* course) {
    const StageTrackInfo* track = StageTrackCatalog::DefaultTrackForCourse(course);
    return track ? track->Title : DefaultTitle;
}

std::string StreetAudio::TrackVibeLabel(const GwangalliCourse* course) {
    const StageTrackInfo* track = StageTrackCatalog::DefaultTrackForCourse(course);
    return track ? track->VibeTag : DefaultVibe;
}

void StreetAudio::StageMusicPulseAt(float t, float bpm, float drop, float& beatPulse, float& chorusWeight,
                                    bool& isPreChorus, bool& isChorus, float& dropFlash, float& totalBeats) {
    // The floor of 60 keeps a zero or negative tempo out of the division; 125 bpm gives 0.48 s per
    // beat.
    float p = 60 / std::max(bpm, 60.0f);
    totalBeats = std::max(t, 0.0f) / p;
    float f = totalBeats - std::floor(totalBeats);
    beatPulse = std::exp(-6.5f * Clamp01f(f));
    // The window is the 16 beats before the drop, never opening before 4 s: at 125 bpm and a drop
    // at 42.3 it starts at 34.62. A drop at or before 4 s leaves it empty.
    isPreChorus = t < drop && t >= std::max(drop - 16 * p, 4.0f);
    isChorus = t >= drop;
    // The ramp runs from 0.35 s before the drop to 0.45 s after it, so the eased weight is already
    // about 0.41 at the drop itself.
    float x = Clamp01f((t - (drop - 0.35f)) / 0.8f);
    chorusWeight = x * x * (3 - 2 * x);
    dropFlash = t >= drop ? std::exp(-3.2f * (t - drop)) : 0;
}

void StreetAudio::GetStageMusicPulse(float fallbackRunElapsed, float& beatPulse, float& chorusWeight,
                                     bool& isPreChorus, bool& isChorus, float& dropFlash, float& totalBeats) const {
    float music = CurrentRunTrackTime();
    float t = music >= 0 ? music : fallbackRunElapsed + 0.9f;
    StageMusicPulseAt(t, currentRunBpm, currentChorusDropAt, beatPulse, chorusWeight, isPreChorus, isChorus, dropFlash,
                      totalBeats);
}

void StreetAudio::ResolveStageTrack(const GwangalliCourse* course, const StageTrackInfo* resolvedTrack, Clip& clip,
                                    float& bpm, float& chorusDropAt, bool& isStageKpop) {
    const StageTrackInfo* track = resolvedTrack ? resolvedTrack : StageTrackCatalog::DefaultTrackForCourse(course);
    currentRunTrack = track;
    ResolveStageTiming(track, bpm, chorusDropAt, currentVerseColor, currentChorusColor);
    currentRunTrackTitle = track ? track->FullDisplayTitle() : DefaultTitle;
    clip = ClipForTrack(track);
    if (track) {
        isStageKpop = bool(clip);
    } else {
        bool cityDefault = course && course->IsJongno();
        isStageKpop = clip && (cityDefault ? jongnoStageKpopLoaded : gwangalliStageKpopLoaded);
    }
}

void StreetAudio::SelectRunBgm(Clip clip, bool isStageKpop, bool restartFromStart) {
    runBgm = clip;
    usingStageKpopTrack = isStageKpop;
    // The same clip without a restart keeps its playing position; the two fields above are updated
    // even so.
    if (!runBgmSource || (runBgmSource->clip() == clip && !restartFromStart)) return;
    runBgmSource->Stop();
    runBgmSource->SetClip(clip);
    runBgmSource->SetTime(0);
    if (burstBgmSource) {
        burstBgmSource->Stop();
        burstBgmSource->SetTime(0);
    }
}

float StreetAudio::CurrentRunTrackTime() const {
    return runBgmSource && runBgmSource->isPlaying() ? runBgmSource->time() : -1;
}

float StreetAudio::CurrentRunTrackDisplayTime() const {
    if (!runBgmSource || !runBgm) return -1;
    // Unlike CurrentRunTrackTime, this does not require the channel to be playing. The 0.01
    // minimum keeps the upper bound above the lower one for a clip of length 0.
    return std::clamp(runBgmSource->time(), 0.0f, std::max(runBgm->length(), 0.01f));
}

float StreetAudio::CurrentRunTrackLength() const { return runBgm ? runBgm->length() : 0; }

}  // namespace vestrel
