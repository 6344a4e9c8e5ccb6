#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "rules/StageItemInventory.h"
#include "screens/DirectorActions.h"
#include "screens/HudIcons.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;
class CheerRoomOverlay;
class Texture2D;

// The items overlay: each idol's two gear slots and the gear to craft and
// upgrade (.Items), and the stage production pillars (.StageProduction).
class ItemsOverlay : public Overlay {
public:
    ItemsOverlay(DirectorContext& ctx, CheerRoomOverlay& cheer) : ctx(ctx), cheer(cheer) {}

    struct State {
        ItemPanelMode itemPanelMode = ItemPanelMode::CharacterGear;
        ItemsReturnTarget itemsReturnTarget = ItemsReturnTarget::Home;
        int itemsSelectedPerformer = 0;
        int itemsSelectedSlot = 0;
        Vector2 itemsScroll;
        std::string itemToastText;
        float itemToastUntil = -10;
        Vector2 itemsIdolStripScroll;
    };
    State state;
    // The photos are loaded once a process, whichever director asks first.
    static inline std::array<std::shared_ptr<Texture2D>, StageItemInventory::GearCount> GearPhotoCache{};
    static inline std::array<bool, StageItemInventory::GearCount> GearPhotoLoaded{};
    static inline std::shared_ptr<Texture2D> stageLightingPhoto;
    static inline bool stageLightingPhotoLoaded = false;

    bool IsOpen() const override;
    void Open() override { OpenItemsPanel(-1, 0, 0, ItemsReturnTarget::Home); }
    void Close() override { CloseItemsPanel(); }
    void Draw() override { DrawItemsOverlay(); }

    // Goes home if needed and opens alone, on that idol when she is in the
    // roster and unlocked; the close button leads back to returnTo.
    void OpenItemsPanel(int preferredPerformer, int openProduction, int preferredSlot, ItemsReturnTarget returnTo);
    void CloseItemsPanel();
    void DrawItemsOverlay();
    void DrawModeTabButton(const Rect& rect, const std::string& label, HudIcon icon, bool active, Color accent,
                           const std::function<void()>& onClick);
    // False when the pass must end: the overlay closed or handed over.
    bool DrawCharacterEquipmentView(const Rect& area);
    // False when the card acted and the caller should stop drawing it.
    bool DrawSelectableEquipSlot(const Rect& rect, int slotIdx, const std::string& label, int gearIdx,
                                 const std::string& runnerId, const std::string& runnerName, int formationSlot,
                                 bool narrow);
    void DrawEquipPickerRow(const Rect& rect, int id, const std::string& selectedRunnerId,
                            const std::string& selectedRunnerName, int formationSlot, bool narrow);
    void PerformGearUpgrade(int id, Vector2 fxOrigin);
    void ShowItemToast(const std::string& text, float seconds);
    static const Texture2D* GearPhoto(int id);
    void DrawGearPhotoThumb(const Rect& rect, int id, int level, bool unlocked, bool showBadge, bool dimmed);
    static HudIcon GearHudIcon(int id);
    static std::string RoleDisplayName(int role);
    void DrawStageProductionView(const Rect& area);
    void DrawStageProductionCard(const Rect& rect, int id);
    static const Texture2D* StageLightingPhoto();
    static HudIcon PillarHudIcon(int id);

private:
    DirectorContext& ctx;
    CheerRoomOverlay& cheer;
};

}  // namespace vestrel
