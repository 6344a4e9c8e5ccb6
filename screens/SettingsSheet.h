#pragma once
#include <string>

#include "engine/core/Rect.h"
#include "rules/GraphicsTierSpec.h"

namespace vestrel {

enum class SettingsDensity { Compact, Medium, Roomy };

// The row heights, gaps and insets of one density.
struct SettingsSheetMeasures {
    float gap = 0, header = 0, graphics = 0, mixer = 0, switchRow = 0, inset = 0, contentRow = 0, resetRow = 0,
          headerTop = 0;
};

// Where every row of the settings sheet goes for one safe area. At home the
// sheet is taller (content sync, tutorial and reset rows), so its density
// steps come at larger heights than in a run.
struct SettingsSheetLayout : SettingsSheetMeasures {
    SettingsDensity density = SettingsDensity::Medium;
    bool home = false;
    // The two switches share one row.
    bool split = false;
    // What the graphics section and the header are told: compact or medium.
    bool compact = false;
    // Without the audio object the mixer rows are left out.
    int mixerRows = 3;
    float switchBlock = 0;
    Rect panel;
    float rowX = 0, rowWidth = 0;

    Rect Graphics() const;
    Rect Mixer(int channel) const;
    float SwitchTop() const;
    Rect ContentSync() const;
    Rect Tutorial() const;
    Rect Reset() const;
};

SettingsSheetLayout LayOutSettingsSheet(const Rect& safe, bool home, bool mixer = true);

// "{0}%" of a 0..1 volume, rounded half to even.
std::string VolumePercentLabel(float volume);
// "{0} {1}% · {2}fps{3}": the tier's render scale and frame rate, and what
// its post effects add.
std::string GraphicsDetailLine(const GraphicsTierSpec& spec, float renderScale);

}  // namespace vestrel
