/*
 * Works out where the rows of the settings sheet go, and formats two of its text lines.
 * LayOutSettingsSheet picks a density from the available height, copies that density's measures
 * into the layout and adds up the rows to size and centre the panel. The rect methods then walk
 * down the same stack from the panel's top, so a row added to the sum must be added to them too.
 */
#include "screens/SettingsSheet.h"

#include <algorithm>
#include <cmath>

#include "rules/GameLocale.h"

namespace vestrel {
namespace {
using Measures = SettingsSheetMeasures;
// Values follow the field order of SettingsSheetMeasures: gap, header, graphics, mixer, switchRow,
// inset, contentRow, resetRow, headerTop. All are floats, so reordering the fields would shift
// them without a compile error.
constexpr Measures CompactMeasures{4, 42, 90, 40, 30, 9, 30, 30, 6};
constexpr Measures MediumMeasures{5, 46, 104, 48, 34, 11, 34, 34, 6};
constexpr Measures RoomyMeasures{7, 56, 126, 58, 42, 15, 42, 40, 10};
}  // namespace

SettingsSheetLayout LayOutSettingsSheet(const Rect& safe, bool home, bool mixer) {
    SettingsSheetLayout l;
    l.home = home;
    l.mixerRows = mixer ? 3 : 0;
    float h = safe.height;
    if (h < (home ? 460 : 400)) l.density = SettingsDensity::Compact;
    else if (h >= (home ? 600 : 500)) l.density = SettingsDensity::Roomy;
    else l.density = SettingsDensity::Medium;
    // Medium always splits too, as its upper limits lie below 635 and 530. A roomy home sheet with
    // three mixer rows is 586 high with stacked switches and 537 with shared ones.
    l.split = l.density == SettingsDensity::Compact || h < (home ? 635 : 530);
    l.compact = l.density != SettingsDensity::Roomy;
    const Measures& m = l.density == SettingsDensity::Compact ? CompactMeasures
                        : l.density == SettingsDensity::Medium ? MediumMeasures
                                                               : RoomyMeasures;
    // Assigns only the measures part of the layout, leaving density, split and the rest alone. It
    // must come before the sums below, which read the measures from the layout.
    static_cast<SettingsSheetMeasures&>(l) = m;
    l.switchBlock = l.split ? l.switchRow : 2 * l.switchRow + l.gap;
    float c = l.gap;
    float height = l.header + l.graphics + c + l.mixerRows * (l.mixer + c) + l.switchBlock + l.inset;
    if (home) height += c + l.contentRow + c + l.resetRow;
    float width = std::min(safe.width - 20, 346.0f);
    float x0 = safe.x + (safe.width - width) / 2;
    // Centred, but never less than 4 below the safe top, so a panel that is too tall runs over at
    // the bottom and keeps its header in view. A 537 high panel in a height of 600 starts 31.5
    // down.
    float y0 = std::max(safe.y + 4, safe.y + (safe.height - height) / 2);
    l.panel = Rect(x0, y0, width, height);
    l.rowX = x0 + l.inset;
    l.rowWidth = width - 2 * l.inset;
    return l;
}

Rect SettingsSheetLayout::Graphics() const { return {rowX, panel.y + header, rowWidth, graphics}; }

Rect SettingsSheetLayout::Mixer(int channel) const {
    return {rowX, panel.y + header + graphics + gap + channel * (mixer + gap), rowWidth, mixer};
}

float SettingsSheetLayout::SwitchTop() const { return panel.y + header + graphics + gap + mixerRows * (mixer + gap); }

// Meant for the home layout: in a run the panel height includes neither this row nor the tutorial
// and reset row below it.
Rect SettingsSheetLayout::ContentSync() const { return {rowX, SwitchTop() + switchBlock + gap, rowWidth, contentRow}; }

Rect SettingsSheetLayout::Tutorial() const {
    Rect content = ContentSync();
    // Two equal halves with 8 between them: a row 316 wide gives 154 each.
    return {rowX, content.yMax() + gap, (rowWidth - 8) / 2, resetRow};
}

Rect SettingsSheetLayout::Reset() const {
    Rect tutorial = Tutorial();
    return {tutorial.xMax() + 8, tutorial.y, tutorial.width, resetRow};
}

std::string VolumePercentLabel(float volume) {
    // 0.125 becomes 12.5 and reads 12%, while 0.375 becomes 37.5 and reads 38%.
    return std::to_string(static_cast<int>(std::nearbyint(volume * 100))) + "%";
}

std::string GraphicsDetailLine(const GraphicsTierSpec& spec, float renderScale) {
    std::string suffix;
    // Only one effect is named: a tier with both depth of field and bloom shows the first.
    if (spec.HomeDof) suffix = GameLocale::T(" · 심도 보케", " · Bokeh DoF", " · ボケDoF", " · 景深虚化");
    else if (spec.Bloom) suffix = GameLocale::T(" · 블룸", " · Bloom", " · ブルーム", " · 泛光");
    int percent = static_cast<int>(std::nearbyint(renderScale * 100));
    return GameLocale::T("해상도", "Scale", "解像度", "分辨率") + " " + std::to_string(percent) + "% · " +
           std::to_string(spec.TargetFrameRate) + "fps" + suffix;
}

}  // namespace vestrel
