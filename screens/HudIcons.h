#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

// The game ships no icon images: each icon is a white texture whose alpha is
// rasterised from a signed distance function, and is tinted when drawn.
enum class HudIcon {
    Play, Pause, Home, Replay, Close, Plus, Clear, CameraAuto, CameraManual, Portrait,
    FullBody, FrontAngle, BirdsEye, Tour, SwitchRunner, Map, Photos, CloudDownload, Burst, Refresh,
    Next, Squad, SoundOn, SoundOff, Crown, Star, StarOutline, Heart, Flag, Stamp,
    Trophy, MusicNote, VoiceMic, Flame, Gift, Diamond, Check, BrokenHeart, Clock, HealCross,
    Shield, Wave, Hanok, Settings, NextStage, AlbumDisc, Lock, Decorate, Eye, EyeOff,
};

// Icon space is the unit square, x right and y up, (0, 0) at the texture's
// bottom-left corner; distances are in the same units and negative inside.
struct HudIcons {
    static constexpr int Size = 96;
    static constexpr int Count = 50;
    static std::map<HudIcon, std::shared_ptr<Texture2D>> Cache;

    // The cached texture; built on first use and again if the engine lost it.
    static std::shared_ptr<Texture2D> Get(HudIcon icon);
    static std::shared_ptr<Texture2D> Build(HudIcon icon);
    // The Size x Size pixels Build uploads, row 0 at the bottom.
    static std::vector<Color32> Rasterise(HudIcon icon);
    static std::string NameOf(HudIcon icon);
    static float EvaluateSdf(HudIcon icon, float x, float y);
    // A pixel's alpha byte for its centre's distance: the edge is anti-aliased
    // over 2.2 pixels, rounded half to even.
    static std::uint8_t AlphaAt(float distance);

    static float SdSeg(float px, float py, float ax, float ay, float bx, float by, float r);
    static float SdCircle(float px, float py, float cx, float cy, float r);
    static float SdRing(float px, float py, float cx, float cy, float r, float halfThick);
    static float SdBox(float px, float py, float cx, float cy, float hx, float hy, float r);
    static float SdBoxStroke(float px, float py, float cx, float cy, float hx, float hy, float r, float halfThick);
    static float SdTri(float px, float py, float ax, float ay, float bx, float by, float cx, float cy, float r);
    static float SdArc(float px, float py, float cx, float cy, float r, float startDeg, float endDeg, float halfThick);
    static float SdStar5(float px, float py, float cx, float cy, float r, float rf);
    static float SdHeart(float px, float py, float cx, float cy, float scale);
};

}  // namespace vestrel
