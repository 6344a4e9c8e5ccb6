#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/HudIcons.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/gui/GUIContent.h"
#include "engine/gui/GUIStyle.h"
#include "engine/render/Color32.h"

namespace vestrel {

class Texture2D;

// The pieces every screen is built from: the 390-unit layout space, glass
// surfaces and buttons, prepared text styles, label fitting and touch scroll
// views. The director holds one and forwards to it; call only in the GUI pass.
struct GuiKit {
    static constexpr Color MenuInk{0.05f, 0.08f, 0.14f, 0.40f};
    static constexpr Color MenuScrim{0.04f, 0.06f, 0.11f, 0.78f};
    static constexpr Color MenuCream{1.00f, 0.90f, 0.72f, 0.36f};
    static constexpr Color MenuCreamRim{1.00f, 0.92f, 0.76f, 0.84f};
    static constexpr Color MenuLine{1.00f, 1.00f, 1.00f, 0.28f};
    static constexpr Color MenuIconLight{1.00f, 1.00f, 1.00f, 0.95f};
    static constexpr Color MenuIconWarm{1.00f, 0.96f, 0.86f, 1.00f};
    static constexpr Color MenuIconDisabled{1.00f, 1.00f, 1.00f, 0.38f};

    // Menu styles (PrepareMenuStyles), with the vignette behind text.
    GUIStyle menuTitle, menuCaption, menuGameTitle, menuButton, otaFieldStyle;
    std::shared_ptr<Texture2D> menuShade;
    // Cheer styles (EnsureCheerStyles).
    GUIStyle cheerTitleStyle, cheerSubStyle, cheerSubCenterStyle, cheerMicroStyle, cheerMicroCenterStyle,
        cheerPillStyle, cheerGradeStyle, cheerBigNumStyle, cheerBtnStyle, cheerCalloutStyle;
    // Economy styles (PrepareEconomyStyles).
    GUIStyle ecoTitleStyle, ecoLabelStyle, ecoValueStyle, ecoSmallStyle, ecoBtnStyle;
    // Reused to measure labels, so fitting allocates nothing per frame.
    GUIContent measureLabel;

    // One scroll view at a time is pressed, dragged or coasting.
    int mobileScrollActiveId = -1;
    bool mobileScrollDragging = false;
    Vector2 mobileScrollStartPos;
    Vector2 mobileScrollLastPos;
    Vector2 mobileScrollStartScroll;
    Vector2 mobileScrollVelocity;  // GUI units per second; positive grows the scroll position
    int mobileScrollInertiaId = -1;
    std::int64_t mobileScrollRepaintFrame = -1;

    // clamp(short side in pixels / 390, 1, 4).
    static float NativeUiScale();
    // The device safe area in GUI units, origin top left.
    static Rect NativeSafeRect(float scale);
    // A screen's margin from the safe rect's edges.
    static float ScreenMargin(const Rect& safe);

    // Sets the GUI transform to the kit's uniform scale and puts the previous
    // one back when it goes, also when drawing throws.
    class ScaledFrame {
    public:
        explicit ScaledFrame(float scale);
        ~ScaledFrame();
        ScaledFrame(const ScaledFrame&) = delete;
        ScaledFrame& operator=(const ScaledFrame&) = delete;

    private:
        Matrix4x4 saved_;
    };

    static void DrawGlassSurface(const Rect& rect, bool primary, bool hovered, float radius);
    // A shade over a picture, faded in over a band across one edge of `hard`
    // (the band straddles that edge, half of it reaching past) so that no
    // hard line cuts across what stands behind it.
    enum class SoftEdge { Top, Bottom, Left, Right };
    static void DrawSoftShade(const Rect& hard, Color colour, SoftEdge edge);
    bool DrawIconButton(const Rect& rect, HudIcon icon, bool primary, bool displayOnly, const std::string& badge = {},
                        std::optional<Color> dotBadge = {});
    // The label shrinks to fit, down to labelFloor points.
    bool DrawIconTextButton(const Rect& rect, HudIcon icon, const std::string& label, bool primary, bool displayOnly,
                            int labelFloor = 12);
    // The width an icon-and-text button of that size leaves its label.
    static float IconTextLabelWidth(const Rect& rect);
    bool DrawHomeButton(const Rect& rect, const std::string& label, bool primary, bool displayOnly);
    // captionLift raises the caption, leaving room under it (the home Idols
    // button's squad dots sit on its bottom edge).
    bool DrawDockLabeledIconButton(const Rect& rect, HudIcon icon, const std::string& label, bool primary,
                                   std::optional<Color> dotColor = {}, float captionLift = 0);
    bool DrawHomeEdgeChevron(const Rect& hitRect, bool isLeft, float nudge);

    // Shrinks the style's font from size until the label fits width, down to
    // floor points (a size already below it stays); the shared style itself is
    // changed and returned.
    GUIStyle& FitMenuLabel(GUIStyle& style, const std::string& label, float width, int size, int floor = 12);

    // A bold single-line label on the skin's label style, for map and shelf captions.
    static GUIStyle BoldLineLabel(TextAnchor alignment, int size, TextClipping clipping = TextClipping::Clip);

    void PrepareMenuStyles();
    void EnsureCheerStyles();
    void PrepareEconomyStyles();

    // Call before drawing the view's content; maxX / maxY are content minus
    // view size (0 for an axis that does not scroll).
    void HandleMobileScrollView(int scrollId, const Rect& viewRect, Vector2& scrollPos, float maxX, float maxY);
    static void DrawMobileScrollIndicator(const Rect& viewRect, Vector2 scrollPos, float contentW, float contentH);
    // The vertical thumb's rect, or nothing when none is drawn.
    static std::optional<Rect> VerticalThumb(const Rect& viewRect, float scrollY, float contentH);
    static std::optional<Rect> HorizontalThumb(const Rect& viewRect, float scrollX, float contentW);

    // The kit's own sample sheet: every icon and each control in each state,
    // laid out in width x height GUI units; for looking at the kit as a whole.
    void DrawSheet(float width, float height);

    // "Menu vignette", 1 x 64, row 0 at the bottom.
    static std::vector<Color32> MenuShadePixels();
    // Icon and label tint of a button on the current GUI state.
    static Color ButtonTint(bool primary);

private:
    bool menuStylesReady_ = false, cheerStylesReady_ = false, economyStylesReady_ = false;
};

}  // namespace vestrel
