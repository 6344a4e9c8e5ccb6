/*
 * Paints the kit's buttons, glass surfaces and soft shades, maps screen pixels to GUI units, and
 * builds the text styles and the menu vignette. The labelled buttons prepare their styles, test
 * the pointer, draw glass, then icon and text, and finally report the click; with displayOnly they
 * draw the same face and return false. Styles are built once from the current skin, on first use.
 * They are shared and changed in place, so size and colour hold the last draw's values and have to
 * be set before each use.
 */
#include "screens/GuiKit.h"

#include <algorithm>
#include <cmath>

#include "screens/GeneratedTexture.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUISkin.h"

namespace vestrel {

namespace {

constexpr Color DisabledGlassFill{0.07f, 0.09f, 0.14f, 0.22f};
constexpr Color DisabledGlassRim{1, 1, 1, 0.12f};
constexpr Color ChevronBackdrop{0.05f, 0.07f, 0.13f, 0.42f};
constexpr Color BadgePill{1, 0.82f, 0.45f, 0.92f};
constexpr Color BadgeText{0.08f, 0.10f, 0.16f, 1};
constexpr Color VignetteTint{0.035f, 0.055f, 0.09f, 1};

// False when no event is being handled, so drawing then shows no hover.
bool PointerIn(const Rect& r) {
    Event* e = Event::current;
    return e && r.Contains(e->mousePosition);
}

void Rounded(const Rect& r, Color c, float radius) { RewardVisuals::DrawRoundedRect(r, c, radius); }
void Rim(const Rect& r, Color c, float width, float radius) { RewardVisuals::DrawRoundedRim(r, c, width, radius); }

// Takes the click without painting anything, so the buttons call it last, over a face they have
// already drawn.
bool InvisibleButton(const Rect& r) { return GUI::Button(r, GUIContent::none, GUIStyle::none()); }

// All four states get one colour, so the skin's own hover or pressed colour never shows through.
void SetAllTextColors(GUIStyle& style, Color c) {
    style.normal.textColor = style.hover.textColor = style.active.textColor = style.focused.textColor = c;
}

GUIStyle LabelStyle(int size, FontStyle weight, TextAnchor alignment, bool noWrapClip) {
    GUIStyle s = GUI::skin().label;
    s.fontSize = size;
    s.fontStyle = weight;
    s.alignment = alignment;
    if (noWrapClip) {
        s.wordWrap = false;
        s.clipping = TextClipping::Clip;
    }
    return s;
}

// Keeps whatever else the base has, such as its padding, clipping and text colour.
GUIStyle Resized(const GUIStyle& base, int size, FontStyle weight, TextAnchor alignment) {
    GUIStyle s = base;
    s.fontSize = size;
    s.fontStyle = weight;
    s.alignment = alignment;
    return s;
}

}  // namespace

// A short side of 390 pixels or less gives 1, 1170 gives 3, and from 1560 up it stays at 4. The
// shorter side is used, so turning the device keeps the scale.
float GuiKit::NativeUiScale() {
    float shortSide = float(std::min(Screen::width(), Screen::height()));
    return Mathf::Clamp(shortSide / 390.0f, 1.0f, 4.0f);
}

Rect GuiKit::NativeSafeRect(float scale) {
    Rect a = Screen::safeArea();
    // The safe area counts y from the bottom and the GUI from the top, so the gap above the area
    // becomes the new y. With a height of 2532, y 102, area height 2289 and scale 3, that is (2532
    // - 2391) / 3 = 47.
    return Rect(a.x / scale, (float(Screen::height()) - (a.y + a.height)) / scale, a.width / scale, a.height / scale);
}

// Five percent of the width, up to 24 units from a width of 480.
float GuiKit::ScreenMargin(const Rect& safe) { return std::min(0.05f * safe.width, 24.0f); }

// The scale replaces the current matrix and is not multiplied into it, so nested frames do not add
// up. The destructor restores the saved matrix, so the object has to live as long as the scaled
// drawing.
GuiKit::ScaledFrame::ScaledFrame(float scale) : saved_(GUI::matrix()) {
    GUI::SetMatrix(Matrix4x4::Scale({scale, scale, 1}));
}
GuiKit::ScaledFrame::~ScaledFrame() { GUI::SetMatrix(saved_); }

Color GuiKit::ButtonTint(bool primary) {
    // Disabled wins over primary, as it does in DrawGlassSurface.
    if (!GUI::enabled) return MenuIconDisabled;
    return primary ? MenuIconWarm : MenuIconLight;
}

void GuiKit::DrawSoftShade(const Rect& hard, Color colour, SoftEdge edge) {
    constexpr int Steps = 16;
    bool across = edge == SoftEdge::Left || edge == SoftEdge::Right;
    // The fade takes at most half of the rectangle, so a small shade still has a part at full
    // strength.
    float band = across ? std::min(0.5f * hard.width, 90.0f) : std::min(0.5f * hard.height, 110.0f);
    Rect shade = hard;
    // The shade grows outward by half the band, which puts the middle of the fade, at about half
    // strength, on the hard edge.
    if (edge == SoftEdge::Top) shade = Rect(hard.x, hard.y - band / 2, hard.width, hard.height + band / 2);
    else if (edge == SoftEdge::Bottom) shade = Rect(hard.x, hard.y, hard.width, hard.height + band / 2);
    else if (edge == SoftEdge::Left) shade = Rect(hard.x - band / 2, hard.y, hard.width + band / 2, hard.height);
    else shade = Rect(hard.x, hard.y, hard.width + band / 2, hard.height);
    // Nested layers, each from its step to the far side of the shade, so no
    // seam shows between strips; each layer's alpha lifts what the ones
    // under it already laid to the smoothstep's value there.
    float step = band / Steps, below = 0;
    for (int i = 0; i <= Steps; ++i) {
        float t = (float(i) + 0.5f) / Steps;
        // The last layer starts where the band ends and brings the rest to the full alpha.
        float want = i == Steps ? colour.a : colour.a * t * t * (3 - 2 * t);
        // Laying alpha a over b gives 1 - (1 - a)(1 - b), solved here for a. With 0.2 below and
        // 0.6 wanted, 1 - 0.4 / 0.8 = 0.5. A fully opaque base needs no more and would divide by
        // zero.
        float alpha = below < 1 ? 1 - (1 - want) / (1 - below) : 0;
        below = want;
        if (alpha <= 0) continue;
        float at = i == Steps ? band : step * float(i);
        Rect layer = edge == SoftEdge::Top      ? Rect(shade.x, shade.y + at, shade.width, shade.height - at)
                     : edge == SoftEdge::Bottom ? Rect(shade.x, shade.y, shade.width, shade.height - at)
                     : edge == SoftEdge::Left   ? Rect(shade.x + at, shade.y, shade.width - at, shade.height)
                                                : Rect(shade.x, shade.y, shade.width - at, shade.height);
        RewardVisuals::DrawRoundedRect(layer, colour.WithAlpha(alpha), 0);
    }
}

void GuiKit::DrawGlassSurface(const Rect& rect, bool primary, bool hovered, float radius) {
    Color fill = GUI::enabled ? (primary ? MenuCream : MenuInk) : DisabledGlassFill;
    // Moves each channel 14% of the way to white, so 0.5 becomes 0.57. A disabled surface ignores
    // the pointer.
    if (hovered && GUI::enabled) fill = fill + (Color(1, 1, 1, 1) - fill) * 0.14f;
    Color rim = GUI::enabled ? (primary ? MenuCreamRim : MenuLine) : DisabledGlassRim;
    Rounded(rect, fill, radius);
    // The rim keeps its primary width even when disabled; only its colour changes.
    Rim(rect, rim, primary ? 1.8f : 1.2f, radius);
}

bool GuiKit::DrawIconButton(const Rect& rect, HudIcon icon, bool primary, bool displayOnly, const std::string& badge,
                            std::optional<Color> dotBadge) {
    // Has to come before the badge, which measures and draws with menuButton.
    PrepareMenuStyles();
    bool hovered = !displayOnly && PointerIn(rect);
    float side = std::min(rect.width, rect.height);
    DrawGlassSurface(rect, primary, hovered, side * 0.5f);
    float is = 0.58f * side;
    RewardVisuals::DrawIcon(Rect(rect.x + (rect.width - is) * 0.5f, rect.y + (rect.height - is) * 0.5f, is, is), icon,
                            ButtonTint(primary));
    // The dot takes precedence: if both are given, the badge text is not drawn.
    if (dotBadge) {
        Rect dot(rect.xMax() - 13, rect.y + 1, 11, 11);
        Rounded(dot, *dotBadge, 5.5f);
        Rim(dot, Color::white, 1, 5.5f);
    } else if (!badge.empty()) {
        // Reaches 2 units past the right edge and 3 above the top; the click area stays the
        // button's own rectangle.
        Rect pill(rect.xMax() - 22, rect.y - 3, 24, 16);
        Rounded(pill, BadgePill, 8);
        menuButton.normal.textColor = BadgeText;
        GUI::Label(pill, GUIContent(badge), FitMenuLabel(menuButton, badge, 22, 11));
    }
    if (displayOnly) return false;
    return InvisibleButton(rect);
}

bool GuiKit::DrawIconTextButton(const Rect& rect, HudIcon icon, const std::string& label, bool primary,
                                bool displayOnly, int labelFloor) {
    PrepareMenuStyles();
    bool hovered = !displayOnly && PointerIn(rect);
    DrawGlassSurface(rect, primary, hovered, std::min(0.5f * rect.height, 16.0f));
    float b = std::min(0.48f * rect.height, 22.0f);
    Color tint = ButtonTint(primary);
    RewardVisuals::DrawIcon(Rect(rect.x + 10, rect.y + (rect.height - b) * 0.5f, b, b), icon, tint);
    SetAllTextColors(menuButton, tint);
    // The same function that callers can use to measure, so a label found to fit there has the
    // same room here.
    float w = IconTextLabelWidth(rect);
    GUI::Label(Rect(rect.x + 10 + b + 5, rect.y, w, rect.height), GUIContent(label),
               FitMenuLabel(menuButton, label, w, 15, labelFloor));
    if (displayOnly) return false;
    return InvisibleButton(rect);
}

bool GuiKit::DrawHomeButton(const Rect& rect, const std::string& label, bool primary, bool displayOnly) {
    PrepareMenuStyles();
    bool hovered = !displayOnly && PointerIn(rect);
    DrawGlassSurface(rect, primary, hovered, std::min(0.32f * rect.height, 14.0f));
    SetAllTextColors(menuButton, ButtonTint(primary));
    // Changes menuButton itself, so the label or button below draws at the fitted size.
    FitMenuLabel(menuButton, label, rect.width - 10, 16);
    if (displayOnly) {
        GUI::Label(rect, GUIContent(label), menuButton);
        return false;
    }
    // Here the button draws its own text, so its hover and pressed states matter and all of them
    // were given the tint above.
    return GUI::Button(rect, GUIContent(label), menuButton);
}

bool GuiKit::DrawDockLabeledIconButton(const Rect& rect, HudIcon icon, const std::string& label, bool primary,
                                       std::optional<Color> dotColor, float captionLift) {
    PrepareMenuStyles();
    EnsureCheerStyles();
    bool hovered = GUI::enabled && PointerIn(rect);
    DrawGlassSurface(rect, primary, hovered, 14);
    // At a height of 56 the icon covers 7 to 31 and the caption 37 to 51; lower buttons use a
    // smaller icon and tighter offsets. A positive captionLift moves the caption up.
    bool tall = rect.height >= 54;
    float is = tall ? 24 : 20;
    Rect iconRect(rect.x + rect.width * 0.5f - is * 0.5f, rect.y + (tall ? 7 : 6), is, is);
    Rect caption(rect.x + 2, rect.yMax() - (tall ? 19 : 17) - captionLift, rect.width - 4, 14);
    Color tint = ButtonTint(primary);
    RewardVisuals::DrawIcon(iconRect, icon, tint);
    cheerMicroCenterStyle.normal.textColor = tint;
    GUI::Label(caption, GUIContent(label), cheerMicroCenterStyle);
    if (dotColor) Rounded(Rect(rect.xMax() - 11, rect.y + 5, 6, 6), *dotColor, 3);
    return InvisibleButton(rect);
}

bool GuiKit::DrawHomeEdgeChevron(const Rect& hitRect, bool isLeft, float nudge) {
    bool hovered = PointerIn(hitRect);
    if (hovered)
        Rounded(Rect(hitRect.x + 4, hitRect.y + 8, hitRect.width - 8, hitRect.height - 16), ChevronBackdrop,
                (hitRect.width - 8) * 0.5f);
    Vector2 c = hitRect.center();
    // The nudge pushes the icon outward, to the left for a left chevron and to the right
    // otherwise; the hit area does not move with it.
    Rect icon(c.x - 20 + (isLeft ? -nudge : nudge), c.y - 20, 40, 40);
    Rect shadow(icon.x, icon.y + 2, icon.width, icon.height);
    // A left chevron is the right one mirrored through its texture coordinates.
    Rect uv = isLeft ? Rect(1, 0, -1, 1) : Rect(0, 0, 1, 1);
    const Texture2D* texture = HudIcons::Get(HudIcon::Next).get();
    // The colour tints later GUI drawing too, so it is put back after the shadow and the icon.
    Color saved = GUI::color;
    GUI::color = Color(0.02f, 0.03f, 0.07f, hovered ? 0.62f : 0.44f);
    GUI::DrawTextureWithTexCoords(shadow, texture, uv);
    GUI::color = Color(1, 1, 1, hovered ? 0.98f : 0.74f);
    GUI::DrawTextureWithTexCoords(icon, texture, uv);
    GUI::color = saved;
    return InvisibleButton(hitRect);
}

float GuiKit::IconTextLabelWidth(const Rect& rect) {
    // Left inset 10 plus the icon, then 12 for the gap of 5 after it and 7 at the right end. A
    // button of 120 x 40 has an icon of 19.2 and leaves 78.8. The icon size has to match
    // DrawIconTextButton.
    return rect.width - (10 + std::min(0.48f * rect.height, 22.0f)) - 12;
}

GUIStyle GuiKit::BoldLineLabel(TextAnchor alignment, int size, TextClipping clipping) {
    GUIStyle style(GUI::skin().label);
    style.alignment = alignment;
    style.fontSize = size;
    style.fontStyle = FontStyle::Bold;
    style.wordWrap = false;
    style.clipping = clipping;
    return style;
}

// Starts again from the full size, so an earlier long label does not keep this one small. It then
// drops a point at a time until the text fits with 3 units to spare or reaches the floor, where it
// may still be too wide and is left to the style's clipping. The returned reference is the style
// passed in.
GUIStyle& GuiKit::FitMenuLabel(GUIStyle& style, const std::string& label, float width, int size, int floor) {
    measureLabel.text = label;
    style.fontSize = size;
    while (style.fontSize > floor && style.CalcSize(measureLabel).x > width - 3) style.fontSize--;
    return style;
}

void GuiKit::PrepareMenuStyles() {
    // Checked on each call, ahead of the ready flag, because the texture can be lost long after
    // the styles were built.
    if (GeneratedTexture::IsLost(menuShade))
        menuShade = GeneratedTexture::Make("Menu vignette", 1, 64, MenuShadePixels());
    if (menuStylesReady_) return;
    menuStylesReady_ = true;
    // The order counts: the caption and game title copy this style, and the button copies the game
    // title, so they take over its cleared padding and white text.
    menuTitle = LabelStyle(42, FontStyle::Bold, TextAnchor::MiddleLeft, true);
    menuTitle.padding = RectOffset();
    menuTitle.normal.textColor = Color::white;
    menuCaption = Resized(menuTitle, 17, FontStyle::Normal, TextAnchor::MiddleLeft);
    menuGameTitle = Resized(menuTitle, 17, FontStyle::Bold, TextAnchor::MiddleLeft);
    menuButton = Resized(menuGameTitle, 17, FontStyle::Bold, TextAnchor::MiddleCenter);
    otaFieldStyle = GUI::skin().textField;
    otaFieldStyle.fontSize = 15;
    otaFieldStyle.alignment = TextAnchor::MiddleLeft;
    otaFieldStyle.normal.textColor = otaFieldStyle.focused.textColor = Color::white;
}

// Sets no text colours; whoever draws with these styles sets them first.
void GuiKit::EnsureCheerStyles() {
    if (cheerStylesReady_) return;
    cheerStylesReady_ = true;
    cheerTitleStyle = LabelStyle(14, FontStyle::Bold, TextAnchor::MiddleLeft, true);
    cheerSubStyle = LabelStyle(11, FontStyle::Normal, TextAnchor::MiddleLeft, true);
    cheerSubCenterStyle = Resized(cheerSubStyle, 11, FontStyle::Normal, TextAnchor::MiddleCenter);
    cheerMicroStyle = LabelStyle(10, FontStyle::Normal, TextAnchor::MiddleLeft, true);
    cheerMicroCenterStyle = Resized(cheerMicroStyle, 10, FontStyle::Bold, TextAnchor::MiddleCenter);
    cheerPillStyle = LabelStyle(11, FontStyle::Bold, TextAnchor::MiddleCenter, true);
    cheerGradeStyle = LabelStyle(26, FontStyle::Bold, TextAnchor::MiddleCenter, true);
    cheerBigNumStyle = LabelStyle(15, FontStyle::Bold, TextAnchor::MiddleLeft, true);
    cheerBtnStyle = LabelStyle(11, FontStyle::Bold, TextAnchor::MiddleCenter, true);
    cheerCalloutStyle = LabelStyle(12, FontStyle::Bold, TextAnchor::MiddleCenter, true);
}

void GuiKit::PrepareEconomyStyles() {
    if (economyStylesReady_) return;
    economyStylesReady_ = true;
    // Passing false keeps the skin's own wrapping and clipping, unlike the label and value styles
    // below.
    ecoTitleStyle = LabelStyle(16, FontStyle::Bold, TextAnchor::MiddleLeft, false);
    ecoTitleStyle.normal.textColor = MenuIconWarm;
    ecoLabelStyle = LabelStyle(13, FontStyle::Bold, TextAnchor::MiddleLeft, true);
    ecoLabelStyle.normal.textColor = MenuIconLight;
    ecoValueStyle = LabelStyle(13, FontStyle::Bold, TextAnchor::MiddleRight, true);
    ecoValueStyle.normal.textColor = RewardVisuals::XpGold;
    ecoSmallStyle = LabelStyle(11, FontStyle::Normal, TextAnchor::MiddleLeft, true);
    ecoSmallStyle.normal.textColor = Color(0.76f, 0.83f, 0.94f, 0.90f);
    ecoBtnStyle = LabelStyle(13, FontStyle::Bold, TextAnchor::MiddleCenter, false);
    ecoBtnStyle.normal.textColor = MenuIconWarm;
}

std::vector<Color32> GuiKit::MenuShadePixels() {
    std::vector<Color32> px(64);
    for (int i = 0; i < 64; ++i) {
        // Dark at the bottom, clear at the top.
        float alpha = 0.95f * std::pow(1.0f - float(i) / 63.0f, 1.3f);
        // Row 0 is the bottom: alpha falls from 0.95 there to about 0.38 at row 32 and 0 at row
        // 63. The divisor is 63, not 64, so that the top row is fully clear.
        px[std::size_t(i)] = Color32::FromColor(VignetteTint.WithAlpha(alpha));
    }
    return px;
}

}  // namespace vestrel
