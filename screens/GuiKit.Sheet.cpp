/*
 * Paints a sample page of the kit: the icons, the controls in four looks, the reward graphics and
 * two scroll views at rest. DrawSheet prepares the shared styles and colours first, because the
 * helpers read them directly. Each helper draws downward from the top of its area and returns the
 * y where the next block may start, so the blocks stack without fixed positions. Results of the
 * sample buttons are ignored.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "screens/GuiKit.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "rules/GameLocale.h"

namespace vestrel {

namespace {

using RV = RewardVisuals;

enum class Look { Normal, Hot, Pressed, Disabled };
// The order of the columns in DrawControls, for the captions and the controls alike.
constexpr Look Looks[] = {Look::Normal, Look::Hot, Look::Pressed, Look::Disabled};

std::string LookName(Look look) {
    switch (look) {
    case Look::Normal: return GameLocale::T("기본", "Normal", "通常", "默认");
    case Look::Hot: return GameLocale::T("포인터", "Hot", "ホバー", "悬停");
    case Look::Pressed: return GameLocale::T("눌림", "Pressed", "押下", "按下");
    case Look::Disabled: return GameLocale::T("비활성", "Disabled", "無効", "禁用");
    }
    return {};
}

// Draws one control as it looks in a state, whatever the real pointer does:
// the event's pointer is put on the control (hot, pressed) or away from it.
// The kit has no separate pressed look; a pressed control has the pointer on it.
void InLook(Look look, const Rect& control, const std::function<void()>& draw) {
    // The pointer and the enabled flag are shared by everything drawn in this event, so both are
    // put back after the draw. The enabled flag returns to its earlier value, not simply to true.
    Event* e = Event::current;
    Vector2 saved = e ? e->mousePosition : Vector2();
    bool enabled = GUI::enabled;
    // The far negative point lies outside any control on the sheet, so Normal and Disabled never
    // show the hover fill.
    if (e) e->mousePosition = (look == Look::Hot || look == Look::Pressed) ? control.center() : Vector2(-1e5f, -1e5f);
    GUI::enabled = look != Look::Disabled;
    draw();
    GUI::enabled = enabled;
    if (e) e->mousePosition = saved;
}

float DrawIconGrid(GuiKit& kit, const Rect& area, float cell) {
    GUI::Label(Rect(area.x, area.y, area.width, 18), GUIContent(GameLocale::T("아이콘 50종", "All fifty icons")),
               kit.cheerTitleStyle);
    // At least one column, since the count is a divisor below.
    int columns = std::max(1, int(area.width / cell));
    float top = area.y + 22;
    for (int i = 0; i < HudIcons::Count; ++i) {
        float x = area.x + float(i % columns) * cell, y = top + float(i / columns) * cell;
        Color tint = i % 7 == 3 ? RV::XpGold : GuiKit::MenuIconLight;
        RV::DrawIcon(Rect(x + 3, y + 3, cell - 6, cell - 6), static_cast<HudIcon>(i), tint);
    }
    // Rounds up so that a part-filled last row counts: 50 icons in 11 columns give (50 + 10) / 11
    // = 5 rows.
    int rows = (HudIcons::Count + columns - 1) / columns;
    return top + float(rows) * cell + 6;
}

// One row per control, one column per look; each row keeps its primary flag
// so the looks compare side by side.
float DrawControls(GuiKit& kit, const Rect& area, float row) {
    // One quarter of the width for each entry of Looks; the loops below rely on there being four.
    float column = area.width / 4;
    float y = area.y;
    for (int c = 0; c < 4; ++c)
        GUI::Label(Rect(area.x + column * float(c), y, column, 16), GUIContent(LookName(Looks[c])),
                   kit.cheerSubCenterStyle);
    y += 18;
    std::string again = GameLocale::T("다시", "Again", "もう一度", "再跑");
    std::string home = GameLocale::T("홈", "Home", "ホーム", "主页");
    std::string map = GameLocale::T("지도", "Map", "地図", "地图");
    for (int c = 0; c < 4; ++c) {
        Look look = Looks[c];
        float x = area.x + column * float(c), w = column - 6;
        // Two circles of 38 with a gap of 6 make 82, centred as a pair in the column.
        Rect round(x + (w - 82) * 0.5f, y + 3, 38, 38);
        Rect roundPrimary(round.x + 44, y + 3, 38, 38);
        InLook(look, round, [&] { kit.DrawIconButton(round, HudIcon::Play, false, false, "3"); });
        // An empty badge with a dot colour shows the dot, while the button beside it shows the
        // text pill.
        InLook(look, roundPrimary, [&] { kit.DrawIconButton(roundPrimary, HudIcon::Gift, true, false, {}, RV::HpLow); });
        Rect iconText(x, y + row, w, 40);
        InLook(look, iconText, [&] { kit.DrawIconTextButton(iconText, HudIcon::Replay, again, true, false); });
        Rect plain(x, y + 2 * row, w, 40);
        InLook(look, plain, [&] { kit.DrawHomeButton(plain, home, false, false); });
        Rect dock(x + (w - 58) * 0.5f, y + 3 * row - 2, 58, 56);
        InLook(look, dock, [&] { kit.DrawDockLabeledIconButton(dock, HudIcon::Map, map, false, RV::CheerRose); });
        Rect chevron(x + (w - 40) * 0.5f, y + 4 * row + 6, 40, 56);
        // Even columns point left and odd ones right, so both directions appear in the row.
        InLook(look, chevron, [&] { kit.DrawHomeEdgeChevron(chevron, c % 2 == 0, 3); });
    }
    // The chevron ends 62 below the fourth row's start, which leaves 4 units of space.
    return y + 4 * row + 66;
}

// Only the x, y and width of the area count; the panel has a fixed height of 150, and the returned
// y adds a gap of 8.
float DrawRewards(GuiKit& kit, const Rect& area) {
    float x = area.x, w = area.width, y = area.y;
    GuiKit::DrawGlassSurface(Rect(x, y, w, 150), false, false, 16);
    float ix = x + 10, iw = w - 20;
    // Empty, almost empty, middling and full, so the bar's ends and its smallest fill can be seen
    // along with the colour for each value.
    const float fills[] = {0.0f, 0.01f, 0.45f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        float bw = (iw - 18) / 4;
        RV::DrawColorBar(Rect(ix + float(i) * (bw + 6), y + 10, bw, 9), fills[i], RV::HealthColor(fills[i]));
    }
    RV::DrawSegmentedDots(Rect(ix, y + 26, iw * 0.45f, 10), 6, 4, RV::CheerRose);
    RV::DrawStarRow(Rect(ix + iw * 0.5f, y + 24, 74, 14), 3, 5, RV::XpGold, std::nullopt, true);
    RV::DrawCrownRow(Rect(ix + iw * 0.5f + 80, y + 24, 60, 16), 2, 3, RV::XpGold, std::nullopt, true);
    RV::DrawTogglePill(Rect(ix, y + 46, 46, 24), true, RV::BurstCyan);
    RV::DrawTogglePill(Rect(ix + 54, y + 46, 46, 24), false, RV::BurstCyan);
    // No portrait texture is passed, so the sample depends on no idol's picture.
    RV::DrawPortraitThumb(Rect(ix + 110, y + 42, 32, 32), nullptr, RV::XpGold, 1.8f, false, true);
    RV::DrawPortraitThumb(Rect(ix + 148, y + 42, 32, 32), nullptr, RV::HpLow, 1.3f, true, true);
    for (int t = 0; t < 6; ++t)
        RV::DrawIcon(Rect(ix + 190 + 22 * float(t), y + 48, 18, 18), RV::CheerTierIcon(t), RV::CheerTierColor(t));
    // The style is shared, so its colour is set here again and not taken from whoever drew last.
    kit.ecoLabelStyle.normal.textColor = GuiKit::MenuIconLight;
    GUI::Label(Rect(ix, y + 78, iw * 0.6f, 18), GUIContent(GameLocale::T("정산 보상", "Run rewards")), kit.ecoLabelStyle);
    // The two label boxes overlap in the middle fifth of the row, but one text is aligned left and
    // the other right, so short texts stay apart.
    GUI::Label(Rect(ix + iw * 0.4f, y + 78, iw * 0.6f, 18), GUIContent("+1.2K"), kit.ecoValueStyle);

    Rect sea(ix, y + 100, iw, 42);
    RV::DrawMapSeaGradient(sea, 10);
    const Vector2 route[] = {{sea.x + 14, sea.y + 30}, {sea.x + iw * 0.35f, sea.y + 12}, {sea.x + iw * 0.7f, sea.y + 28},
                             {sea.x + iw - 20, sea.y + 14}};
    RV::DrawMapSegment(route[0], route[1], 2, RV::RouteCyan.WithAlpha(0.35f));
    RV::DrawMapDottedPolyline(route, 4, 2.2f, 11, RV::RouteCyan, 40, std::nullopt, true);
    RV::DrawMapRing(route[3], 7, 1.6f, RV::XpGold);
    RV::DrawMapGlow(route[1], 10, RV::CheerRose.WithAlpha(0.6f));
    RV::DrawMapAvatarToken(Vector2(route[2].x, route[2].y + 6), 22, nullptr, RV::RunnerAccent(1), 4);
    return y + 158;
}

float DrawScrollViews(GuiKit& kit, const Rect& area, int lines) {
    // Two views at rest: a list with its thumb, and a view too short for the
    // 22-unit floor, whose thumb keeps to its track.
    float height = 10 + 26 * float(lines);
    Rect list(area.x, area.y, area.width * 0.62f, height);
    GuiKit::DrawGlassSurface(list, false, false, 12);
    for (int i = 0; i < lines; ++i) {
        Rect line(list.x + 10, list.y + 6 + 26 * float(i), list.width - 24, 22);
        // Numbering from 4 makes the list look already scrolled.
        GUI::Label(line, GUIContent(GameLocale::T("목록 항목 ", "List item ") + std::to_string(i + 4)), kit.cheerSubStyle);
    }
    // Scrolled by one height out of a possible two, the thumb sits halfway down. The zero content
    // width gives no horizontal thumb.
    GuiKit::DrawMobileScrollIndicator(list, Vector2(0, height), 0, height * 3);
    Rect small(list.xMax() + 10, area.y, area.width - list.width - 10, 24);
    GuiKit::DrawGlassSurface(small, true, false, 8);
    // The height of 24 leaves a track of 16, so the vertical thumb is 16 long and fills it at any
    // scroll position.
    GuiKit::DrawMobileScrollIndicator(small, Vector2(40, 20), small.width * 4, 80);
    // A label too long for its button, fitted down to 12 points and clipped,
    // over the vignette.
    Rect shade(small.x, area.y + 30, small.width, height - 30);
    GUI::DrawTexture(shade, kit.menuShade.get());
    // Display only, so the label is drawn without a click area and the shade below it remains a
    // plain sample.
    kit.DrawHomeButton(shade, GameLocale::T("다음 스테이지로 바로 이동", "Straight on to the next stage"), false, true);
    return area.y + height + 8;
}

}  // namespace

void GuiKit::DrawSheet(float width, float height) {
    // These come before any helper: the grid and reward labels use the styles as they are, and the
    // vignette sample needs menuShade to exist.
    PrepareMenuStyles();
    EnsureCheerStyles();
    PrepareEconomyStyles();
    RV::DrawMapBackdrop(Rect(0, 0, width, height));
    bool landscape = width >= 1.2f * height;
    const float m = 12;
    menuGameTitle.normal.textColor = MenuIconWarm;
    GUI::Label(Rect(m, m, width - 2 * m, 24), GUIContent(GameLocale::T("GUI 키트 견본", "GUI kit sheet")),
               FitMenuLabel(menuGameTitle, GameLocale::T("GUI 키트 견본", "GUI kit sheet"), width - 2 * m, 17));
    // EnsureCheerStyles sets no colours, and other draws change them, so the sheet sets the ones
    // it needs on each call.
    cheerTitleStyle.normal.textColor = cheerSubStyle.normal.textColor = cheerSubCenterStyle.normal.textColor = MenuIconLight;
    cheerMicroCenterStyle.normal.textColor = MenuIconWarm;
    float top = m + 28;
    if (landscape) {
        // Three margins: left, middle and right. A width of 836 gives halves of 400, the right one
        // starting at 424.
        float half = (width - 3 * m) * 0.5f;
        Rect left(m, top, half, height - top - m), right(2 * m + half, top, half, height - top - m);
        float y = DrawIconGrid(*this, left, 30);
        // The height may be zero because the helpers read only the area's position and width.
        DrawRewards(*this, Rect(left.x, y, left.width, 0));
        y = DrawControls(*this, right, 44);
        DrawScrollViews(*this, Rect(right.x, y, right.width, 0), 2);
        return;
    }
    Rect column(m, top, width - 2 * m, height - top - m);
    // In a single column each block starts at the y returned by the one before, so this order of
    // calls is the order on screen.
    float y = DrawIconGrid(*this, column, 34);
    y = DrawControls(*this, Rect(column.x, y, column.width, 0), 50);
    y = DrawRewards(*this, Rect(column.x, y, column.width, 0));
    DrawScrollViews(*this, Rect(column.x, y, column.width, 0), 3);
}

}  // namespace vestrel
