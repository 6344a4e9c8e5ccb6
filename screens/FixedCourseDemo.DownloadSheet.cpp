#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "avatars/ContentOta.h"
#include "director/FixedCourseDemo.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "engine/net/FrameTasks.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "screens/DownloadSheet.h"
#include "screens/SheetDrawing.h"

namespace vestrel {
namespace {
constexpr const char* ConnectingText = "Connecting to OTA feed...";

// Runs the sync and makes sure the sheet hears of its end: a task that fails
// or ends without reporting would leave the sync button disabled for good.
FrameTask ReportedSync(FrameTask sync, std::shared_ptr<bool> reported, std::function<void(const std::string&)> fail) {
    std::string error;
    try {
        co_yield std::move(sync);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    if (*reported) co_return;
    fail(error.empty() ? "Sync ended without a result." : "Sync failed: " + error);
}

std::string OtaStatusLine() {
    return "Installed OTA runners: " + std::to_string(RunnerCatalog::OtaCount()) +
           "  ·  Total roster: " + std::to_string(RunnerCatalog::Count());
}

std::string RosterRowText(const RunnerProfile& profile) {
    std::string source = profile.IsOta() ? "OTA rev " + std::to_string(profile.Revision()) : "Built-in";
    return "[" + profile.GradeTag() + "]  " + profile.DisplayName() + "   ·   " + source;
}
}  // namespace

void FixedCourseDemo::CloseOtaPanel() {
    overlays.otaPanelOpen = false;
    overlays.audioSettingsOpen = false;
    SettleSheetInput();
}

void FixedCourseDemo::SettleSheetInput() {
    SettleAudioSlider();
    if (overlays.otaPanelOpen || !otaFieldFocused) return;
    // The address field is gone with its sheet: its focus and the keyboard go too.
    otaFieldFocused = false;
    GUIUtility::keyboardControl = 0;
    if (GUIUtility::textInputActive()) GUIUtility::RequestTextInput(false, {});
}

void FixedCourseDemo::DrawOtaPanel(const Rect& safe) {
    Rect screen = GuiScreen();
    RewardVisuals::DrawRoundedRect(screen, GuiKit::MenuScrim, 0);
    float inset = std::min(0.05f * safe.width, 20.0f);
    float PW = std::min(safe.width - 2 * inset, 460.0f);
    float left = safe.x + inset, top = safe.y + inset;
    const std::string title = "Runner Content OTA";
    GUI::Label({left, top, PW - 60, 44}, GUIContent(title), kit.FitMenuLabel(kit.menuTitle, title, PW - 60, 24));

    Event* e = Event::current;
    bool escape = sheet_drawing::FreshEscape(e);
    if (kit.DrawIconButton({left + PW - 48, top, 48, 48}, HudIcon::Close, false, false) || escape) {
        if (escape) e->Use();
        otaFieldFocused = otaFieldFocused || GUIUtility::keyboardControl != 0;
        CloseOtaPanel();
        return;
    }
    GUI::Label({left, top + 58, PW, 24}, GUIContent("Manifest URL:"), kit.menuCaption);
    if (!otaUrlDraft) otaUrlDraft = ContentOta::ManifestUrl();
    // The address is long: the field's text shrinks until it shows whole (down to 11 pt).
    GUIStyle& field = kit.FitMenuLabel(kit.otaFieldStyle, *otaUrlDraft, PW - 8, 15, 11);
    otaUrlDraft = GUI::TextField({left, top + 86, PW, 40}, *otaUrlDraft, static_cast<int>(MaxManifestUrlLength), field);
    otaFieldFocused = GUIUtility::keyboardControl != 0;

    float y2 = top + 136;
    {
        bool wasEnabled = GUI::enabled;
        GUI::enabled = wasEnabled && !otaSyncing;
        // The wide button says what it does; the round one beside it keeps its icon alone.
        bool sync = kit.DrawIconTextButton({left, y2, PW - 60, 48}, HudIcon::CloudDownload, "Sync Roster", true, false);
        GUI::enabled = wasEnabled;
        if (sync) StartOtaSync();
    }
    if (kit.DrawIconButton({left + PW - 48, y2, 48, 48}, HudIcon::Refresh, false, false)) {
        otaUrlDraft = ContentOta::DefaultManifestUrl;
        ContentOta::SetManifestUrl(ContentOta::DefaultManifestUrl);
    }
    std::string status = otaStatusMessage.empty() ? OtaStatusLine() : otaStatusMessage;
    GUI::Label({left, y2 + 58, PW, 28}, GUIContent(status), kit.FitMenuLabel(kit.menuCaption, status, PW, 15));
    GUI::Label({left, y2 + 92, PW, 24}, GUIContent("Available Roster:"), kit.menuCaption);
    float y = y2 + 92, bottom = safe.y + safe.height - inset - 28;
    for (const RunnerProfile& profile : RunnerCatalog::Roster()) {
        y += 26;
        if (y >= bottom) break;
        std::string row = RosterRowText(profile);
        GUI::Label({left + 6, y, PW - 12, 24}, GUIContent(row), kit.FitMenuLabel(kit.menuCaption, row, PW - 12, 15));
    }
}

void FixedCourseDemo::StartOtaSync() {
    if (otaSyncing) return;
    if (otaUrlDraft && !otaUrlDraft->empty()) {
        std::string refusal = CheckManifestDraft(*otaUrlDraft);
        if (!refusal.empty()) {
            // Nothing is stored and nothing is fetched from an address the player did not mean.
            otaStatusMessage = refusal;
            if (streetAudio) streetAudio->PlayUiBack();
            return;
        }
        ContentOta::SetManifestUrl(*otaUrlDraft);
    }
    otaSyncing = true;
    otaStatusMessage = ConnectingText;
    // The indices the director holds now refer to this roster; a sync that
    // ends away from home keeps the older picture until it is applied.
    if (!pendingRosterSync) otaRosterBefore = RosterIds();
    std::weak_ptr<int> alive = otaAlive;
    auto reported = std::make_shared<bool>(false);
    auto progress = [this, alive](const std::string& text) {
        if (alive.lock()) otaStatusMessage = text;
    };
    auto complete = [this, alive, reported](const ContentOta::SyncResult& result) {
        if (*reported || !alive.lock()) return;
        *reported = true;
        OnOtaSyncComplete(result);
    };
    auto fail = [complete](const std::string& message) {
        ContentOta::SyncResult result;
        result.Message = message;
        Log::Warning("Runner sync: " + message);
        complete(result);
    };
    try {
        FrameTasks::Start(ReportedSync(makeOtaSync(ContentOta::ManifestUrl(), progress, complete), reported, fail));
    } catch (const std::exception& error) {
        fail(std::string("Sync failed: ") + error.what());
    }
}

void FixedCourseDemo::OnOtaSyncComplete(const ContentOta::SyncResult& result) {
    otaSyncing = false;
    otaStatusMessage = result.Message;
    if (!result.Ok) return;
    // Runners who are running keep their views until the run is over.
    if (!IsHome) {
        pendingRosterSync = result;
        return;
    }
    ApplyRosterSync(result, true);
}

void FixedCourseDemo::ApplyPendingRosterSync() {
    if (!pendingRosterSync) return;
    ContentOta::SyncResult result = *pendingRosterSync;
    pendingRosterSync.reset();
    ApplyRosterSync(result, false);
}

void FixedCourseDemo::ApplyRosterSync(const ContentOta::SyncResult& result, bool pose) {
    // No sync was started here (the roster changed under a sync of an
    // earlier director): the indices held are taken as the current ones.
    if (otaRosterBefore.empty()) otaRosterBefore = RosterIds();
    const std::vector<std::string> before = otaRosterBefore;
    int featuredBefore = RemapRunnerIndex(HomeFeaturedPerformer(), before);
    EnsureViewSlots();
    if (result.Updated > 0 || result.Removed > 0) {
        // Downloaded runners may have new bodies or other indices: their views are made again when next shown.
        if (blinkingView) {
            blinkingView = nullptr;
            blinkingPerformer = -1;
            homeSkin.clear();
            homeLids.clear();
            restLids.clear();
        }
        for (std::size_t i = RunnerCatalog::BuiltInCount; i < views.size(); ++i) {
            if (!views[i]) continue;
            if (views[i]->Root()) GameObject::Destroy(views[i]->Root()->gameObject());
            views[i].reset();
        }
    }

    // Indices shift when a runner in the middle goes: follow each runner by id.
    SquadLineup remapped;
    bool gone = false;
    for (int slot = 0; slot < SquadLineup::Slots; ++slot) {
        int old = squad.Item(slot);
        if (old < 0) continue;
        int now = RemapRunnerIndex(old, before);
        if (now < 0) gone = true;
        else remapped.Assign(slot, now);
    }
    if (gone) remapped = SquadLineup::Default(std::clamp(squad.Count(), 1, SquadLineup::Slots));
    if (!(remapped == squad)) {
        squad = remapped;
        SaveSquad();
    }

    // The channels are saved by id: reading them again places each where it stands now.
    homeChannels.clear();
    homeChannelsLoaded = false;
    const std::vector<int>& channels = HomeChannelRoster();
    auto at = std::find(channels.begin(), channels.end(), featuredBefore);
    homeChannelIndex = at == channels.end() ? 0 : static_cast<int>(at - channels.begin());

    // The spot picker's pending board names runners by index: it closes, its board remapped.
    overlays.CloseSpotPicker();
    pieceDownWho = lastPieceTapWho = shelfDragWho = -1;
    shelfDragging = false;
    std::vector<int> board;
    std::map<int, HomeSpot> picks;
    for (int who : spotChannels) {
        int now = RemapRunnerIndex(who, before);
        if (now < 0) continue;
        board.push_back(now);
        auto pick = spotPicks.find(who);
        if (pick != spotPicks.end()) picks[now] = pick->second;
    }
    spotChannels = std::move(board);
    spotPicks = std::move(picks);
    spotPickWho = RemapRunnerIndex(spotPickWho, before);
    spotPieceOrder.clear();

    otaRosterBefore = RosterIds();
    if (pose && IsHome) {
        PoseHomeParty();
        FrameHome();
    }
    OnRosterSynced(result);
}

}  // namespace vestrel
