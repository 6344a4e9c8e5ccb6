#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avatars/ContentOta.h"
#include "engine/core/Rect.h"
#include "engine/net/FrameTasks.h"
#include "screens/Overlay.h"

namespace vestrel {

struct DirectorContext;

// The runner download sheet: the feed address, the sync button with its
// status line, and the roster as installed. A sync that ends during a run
// waits for the next return home before the director remaps its indices.
class RunnerDownloadSheet : public Overlay {
public:
    explicit RunnerDownloadSheet(DirectorContext& ctx) : ctx(ctx) {}

    struct State {
        bool otaSyncing = false;
        std::optional<std::string> otaUrlDraft;
        std::string otaStatusMessage;
        // Whether the address field held the keyboard when last drawn.
        bool otaFieldFocused = false;
        // Ids of the roster the director's indices refer to, taken when a sync starts.
        std::vector<std::string> otaRosterBefore;
        // A sync that ended away from home waits here for ReturnHome.
        std::optional<ContentOta::SyncResult> pendingRosterSync;
    };
    State state;

    // Makes the sync task; tests put a fake feed here.
    std::function<FrameTask(std::string, ContentOta::ProgressCallback, ContentOta::CompleteCallback)> makeOtaSync =
        [](std::string url, ContentOta::ProgressCallback progress, ContentOta::CompleteCallback complete) {
            return ContentOta::SyncFromUrl(std::move(url), std::move(progress), std::move(complete));
        };

    bool IsOpen() const override;
    void Open() override;
    void Close() override;
    // Draws in the screen's safe area; the home menu passes its own through DrawOtaPanel.
    void Draw() override;
    void DrawOtaPanel(const Rect& safe);
    void StartOtaSync();
    void CloseOtaPanel();
    void OnOtaSyncComplete(const ContentOta::SyncResult& result);
    void ApplyPendingRosterSync();
    // Once the sheet is gone, the address field's focus and the keyboard go with it.
    void SettleAddressField();

private:
    DirectorContext& ctx;
    // Outlives no director: the sync's callbacks check it before touching one.
    std::shared_ptr<int> otaAlive = std::make_shared<int>(0);
};

}  // namespace vestrel
