/*
 * Draws the sheet for fetching runner content and carries one sync at a time from the button press
 * to the roster change. A press goes to StartOtaSync, which checks and stores the address, notes
 * the current roster ids and starts a frame task. The task's callbacks write the shared state, and
 * the next draw picks up the status text and the button's enabled state from there.
 * OnOtaSyncComplete hands a good result to the director at once when at home, or keeps it for
 * ApplyPendingRosterSync.
 */
#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "audio_fx/StreetAudio.h"
#include "avatars/ContentOta.h"
#include "screens/RewardVisuals.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIUtility.h"
#include "engine/net/FrameTasks.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "screens/DirectorActions.h"
#include "screens/DirectorContext.h"
#include "screens/DownloadSheet.h"
#include "screens/HomeLayout.h"
#include "screens/RunnerDownloadSheet.h"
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
    // The flag is shared with the complete callback, so the first report wins: an exception thrown
    // after the sync has reported is dropped here and does not overwrite its result.
    if (*reported) co_return;
    fail(error.empty() ? "Sync ended without a result." : "Sync failed: " + error);
}

std::string OtaStatusLine() {
    return "Installed OTA runners: " + std::to_string(RunnerCatalog::OtaCount()) +
           "  ·  Total roster: " + std::to_string(RunnerCatalog::Count());
}

// An OTA profile at revision 3 ends in "OTA rev 3"; one that is not OTA ends in "Built-in" and
// shows no revision.
std::string RosterRowText(const RunnerProfile& profile) {
    std::string source = profile.IsOta() ? "OTA rev " + std::to_string(profile.Revision()) : "Built-in";
    return "[" + profile.GradeTag() + "]  " + profile.DisplayName() + "   ·   " + source;
}
}  // namespace

bool RunnerDownloadSheet::IsOpen() const { return ctx.overlays.otaPanelOpen; }

void RunnerDownloadSheet::Open() { ctx.overlays.otaPanelOpen = true; }

void RunnerDownloadSheet::Close() { CloseOtaPanel(); }

void RunnerDownloadSheet::Draw() {
    float scale = DirectorContext::GuiScale();
    // Must live until the end of the draw. Sizes are divided by the scale to match it: 1080 pixels
    // at scale 3 are laid out as 360 units.
    GuiKit::ScaledFrame frame(scale);
    float width = Screen::width() / scale, height = Screen::height() / scale;
    DrawOtaPanel(UsableSafeArea(GuiKit::NativeSafeRect(scale), width, height));
}

void RunnerDownloadSheet::CloseOtaPanel() {
    ctx.overlays.otaPanelOpen = false;
    ctx.overlays.audioSettingsOpen = false;
    ctx.actions->SettleSheetInput();
}

// Returns early while the sheet is open, and also when the field had no focus, so that keyboard
// focus held by some other control is not taken away.
void RunnerDownloadSheet::SettleAddressField() {
    if (ctx.overlays.otaPanelOpen || !state.otaFieldFocused) return;
    // The address field is gone with its sheet: its focus and the keyboard go too.
    state.otaFieldFocused = false;
    GUIUtility::keyboardControl = 0;
    if (GUIUtility::textInputActive()) GUIUtility::RequestTextInput(false, {});
}

void RunnerDownloadSheet::DrawOtaPanel(const Rect& safe) {
    float scale = DirectorContext::GuiScale();
    Rect screen(0, 0, Screen::width() / scale, Screen::height() / scale);
    RewardVisuals::DrawRoundedRect(screen, GuiKit::MenuScrim, 0);
    // The margin is 5% of the width up to 20, and the content stops growing at 460: a width of 360
    // gives 18 and 324, and from 500 up it stays at 20 and 460.
    float inset = std::min(0.05f * safe.width, 20.0f);
    float PW = std::min(safe.width - 2 * inset, 460.0f);
    float left = safe.x + inset, top = safe.y + inset;
    const std::string title = "Runner Content OTA";
    GUI::Label({left, top, PW - 60, 44}, GUIContent(title), ctx.kit.FitMenuLabel(ctx.kit.menuTitle, title, PW - 60, 24));

    Event* e = Event::current;
    bool escape = sheet_drawing::FreshEscape(e);
    // The button stands first in the condition so that it is drawn even in the pass where Escape
    // closes the sheet.
    if (ctx.kit.DrawIconButton({left + PW - 48, top, 48, 48}, HudIcon::Close, false, false) || escape) {
        if (escape) e->Use();
        // The return below skips the focus update further down, so focus gained since the last
        // draw is noted here. Without it SettleAddressField would see no focus and leave the
        // keyboard up.
        state.otaFieldFocused = state.otaFieldFocused || GUIUtility::keyboardControl != 0;
        CloseOtaPanel();
        return;
    }
    GUI::Label({left, top + 58, PW, 24}, GUIContent("Manifest URL:"), ctx.kit.menuCaption);
    // Filled from the stored address only while no draft exists. A draft the player has emptied is
    // a set but empty string, so it stays empty instead of being refilled.
    if (!state.otaUrlDraft) state.otaUrlDraft = ContentOta::ManifestUrl();
    // The address is long: the field's text shrinks until it shows whole (down to 11 pt).
    GUIStyle& field = ctx.kit.FitMenuLabel(ctx.kit.otaFieldStyle, *state.otaUrlDraft, PW - 8, 15, 11);
    state.otaUrlDraft = GUI::TextField({left, top + 86, PW, 40}, *state.otaUrlDraft, static_cast<int>(MaxManifestUrlLength), field);
    state.otaFieldFocused = GUIUtility::keyboardControl != 0;

    float y2 = top + 136;
    {
        bool wasEnabled = GUI::enabled;
        // Combined with the outer state, so a GUI that is already disabled stays so. It is put
        // back before StartOtaSync runs and before the next button is drawn.
        GUI::enabled = wasEnabled && !state.otaSyncing;
        // The wide button says what it does; the round one beside it keeps its icon alone.
        bool sync = ctx.kit.DrawIconTextButton({left, y2, PW - 60, 48}, HudIcon::CloudDownload, "Sync Roster", true, false);
        GUI::enabled = wasEnabled;
        if (sync) StartOtaSync();
    }
    if (ctx.kit.DrawIconButton({left + PW - 48, y2, 48, 48}, HudIcon::Refresh, false, false)) {
        // Restores the default in both the draft and the stored address but starts no sync. It
        // stays usable during one, since the running task received its address by value.
        state.otaUrlDraft = ContentOta::DefaultManifestUrl;
        ContentOta::SetManifestUrl(ContentOta::DefaultManifestUrl);
    }
    std::string status = state.otaStatusMessage.empty() ? OtaStatusLine() : state.otaStatusMessage;
    GUI::Label({left, y2 + 58, PW, 28}, GUIContent(status), ctx.kit.FitMenuLabel(ctx.kit.menuCaption, status, PW, 15));
    GUI::Label({left, y2 + 92, PW, 24}, GUIContent("Available Roster:"), ctx.kit.menuCaption);
    // Rows start 26 below the caption and end at the first one whose top reaches the bottom limit.
    // With a safe area 800 high from 0 and an inset of 20, tops run from 274 to 742 against a
    // limit of 752, which makes 19 rows; the rest of the roster is not drawn.
    float y = y2 + 92, bottom = safe.y + safe.height - inset - 28;
    for (const RunnerProfile& profile : RunnerCatalog::Roster()) {
        y += 26;
        if (y >= bottom) break;
        std::string row = RosterRowText(profile);
        GUI::Label({left + 6, y, PW - 12, 24}, GUIContent(row), ctx.kit.FitMenuLabel(ctx.kit.menuCaption, row, PW - 12, 15));
    }
}

void RunnerDownloadSheet::StartOtaSync() {
    if (state.otaSyncing) return;
    // An empty draft is not an error: the stored address is kept and used for this sync.
    if (state.otaUrlDraft && !state.otaUrlDraft->empty()) {
        std::string refusal = CheckManifestDraft(*state.otaUrlDraft);
        if (!refusal.empty()) {
            // Nothing is stored and nothing is fetched from an address the player did not mean.
            state.otaStatusMessage = refusal;
            if (ctx.streetAudio) ctx.streetAudio->PlayUiBack();
            return;
        }
        ContentOta::SetManifestUrl(*state.otaUrlDraft);
    }
    // Set before the task starts, because a failure while starting it reports straight away and
    // clears the flag; set afterwards, it would stay on and lock the button.
    state.otaSyncing = true;
    state.otaStatusMessage = ConnectingText;
    // The indices the director holds now refer to this roster; a sync that
    // ends away from home keeps the older picture until it is applied.
    if (!state.pendingRosterSync) state.otaRosterBefore = RosterIds();
    // The callbacks can outlive the sheet. Once the sheet is destroyed the lock fails, and they
    // return before using the captured pointer.
    std::weak_ptr<int> alive = otaAlive;
    auto reported = std::make_shared<bool>(false);
    auto progress = [this, alive](const std::string& text) {
        if (alive.lock()) state.otaStatusMessage = text;
    };
    auto complete = [this, alive, reported](const ContentOta::SyncResult& result) {
        if (*reported || !alive.lock()) return;
        *reported = true;
        OnOtaSyncComplete(result);
    };
    // Failures go through complete, so they obey the same once-only and lifetime checks and free
    // the button. The warning is logged even when those checks drop the message.
    auto fail = [complete](const std::string& message) {
        ContentOta::SyncResult result;
        result.Message = message;
        Log::Warning("Runner sync: " + message);
        complete(result);
    };
    // Catches what is thrown while the task is being made or started, when ReportedSync is not yet
    // there to turn it into a message.
    try {
        FrameTasks::Start(ReportedSync(makeOtaSync(ContentOta::ManifestUrl(), progress, complete), reported, fail));
    } catch (const std::exception& error) {
        fail(std::string("Sync failed: ") + error.what());
    }
}

void RunnerDownloadSheet::OnOtaSyncComplete(const ContentOta::SyncResult& result) {
    // Cleared before the result is looked at, so a failed sync can be tried again. A failure
    // changes only this flag and the message; a result already waiting is kept.
    state.otaSyncing = false;
    state.otaStatusMessage = result.Message;
    if (!result.Ok) return;
    // Runners who are running keep their views until the run is over.
    if (!ctx.IsHome) {
        state.pendingRosterSync = result;
        return;
    }
    ctx.actions->ApplyRosterSync(result, true);
}

void RunnerDownloadSheet::ApplyPendingRosterSync() {
    if (!state.pendingRosterSync) return;
    ContentOta::SyncResult result = *state.pendingRosterSync;
    // The slot is emptied before the director is called, so the same result cannot be applied
    // twice, even if applying it leads back here.
    state.pendingRosterSync.reset();
    ctx.actions->ApplyRosterSync(result, false);
}

}  // namespace vestrel
