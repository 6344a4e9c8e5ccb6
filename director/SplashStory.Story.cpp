/*
 * Runs the story video from opening to clean-up. OpenEp0StoryCutscene resets the state, holds back
 * the game's sound and prepares the player, whose callbacks then start playback, close the story
 * at its end or mark it failed. UpdateEp0StoryCutscene keeps the clock and closes a failed story,
 * while CloseEp0StoryCutscene stops the video and hands the sound back. Player, host and texture
 * survive a close for the next opening, until ReleaseEp0StoryResources drops them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "audio_fx/StreetAudio.h"
#include "director/SplashStory.h"
#include "director/DirectorContext.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/video/VideoPlayer.h"
#include "screens/MusicShelf.h"

namespace vestrel {

bool SplashStory::HasSeenEp0Story() { return PlayerPrefs::GetInt(StorySeenKey, 0) != 0; }

std::string SplashStory::FormatTrackClock(float seconds) { return vestrel::FormatTrackClock(seconds); }

// The game's sound may only play when the player is looking at the game:
// not while the story's own sound plays, and not behind another window.
void SplashStory::PassAudioFocus() {
    audioFocusGiven = Application::isFocused() && !state.ep0StoryOpen;
    if (!ctx.streetAudio) return;
    ctx.streetAudio->SetFocus(Application::isFocused());
    ctx.streetAudio->SetStoryFocus(!state.ep0StoryOpen);
}

void SplashStory::OpenEp0StoryCutscene() {
    if (Application::isBatchMode()) return;
    state.ep0StoryOpen = true;
    state.ep0StoryPaused = false;
    state.ep0StoryFailed = false;
    state.ep0StoryPreparing = false;
    state.ep0StoryElapsed = 0;
    // The flag, not the pointer, records the attempt, so a poster that failed to load is not
    // looked for at each opening.
    if (!ep0PosterLoaded) {
        ep0PosterTexture = Texture2D::Load("Story/Ep0Poster");
        ep0PosterLoaded = true;
    }
    // Reads ep0StoryOpen, so it has to follow the assignment above; called earlier it would leave
    // the game's sound playing under the story.
    PassAudioFocus();
    PrepareEp0VideoPlayer();
}

void SplashStory::PrepareEp0VideoPlayer() {
    // The player takes a file URL as it stands, so the packaged folder is
    // made absolute here rather than joined to the asset folder a second time.
    std::error_code ec;
    std::filesystem::path root = Resources::AssetRoot();
    if (!root.empty()) root = std::filesystem::absolute(root, ec);
    std::string path = (root / Ep0VideoRelativePath).string();
    bool isUrl = path.find("://") != std::string::npos;
    // A path that holds "://" cannot be looked up on disk, so it goes to the player unchecked, and
    // a bad one comes back through the error callback.
    if (!isUrl && !std::filesystem::is_regular_file(path, ec)) {
        // The story stays open with the failed flag set: the overlay shows its text card and the
        // update closes it after Ep0FailedCloseSeconds.
        state.ep0StoryPreparing = false;
        state.ep0StoryFailed = true;
        return;
    }
    // Handlers are added together with the host, so reopening the story reuses them. Adding them
    // outside this block would make each callback fire once more per opening.
    if (!ep0VideoHost) {
        ep0VideoHost = GameObject::Create("EP0 Story Video Player", ctx.root);
        ep0VideoPlayer = ep0VideoHost->AddComponent<VideoPlayer>();
        ep0VideoPlayer->SetAudioOutputMode(VideoAudioOutputMode::Direct);
        ep0PreparedHandler = ep0VideoPlayer->prepareCompleted.Add([this](VideoPlayer& p) { OnEp0VideoPrepared(p); });
        ep0CompletedHandler = ep0VideoPlayer->loopPointReached.Add([this](VideoPlayer& p) { OnEp0VideoCompleted(p); });
        ep0ErrorHandler = ep0VideoPlayer->errorReceived.Add(
            [this](VideoPlayer& p, const std::string& message) { OnEp0VideoError(p, message); });
    }
    if (!ep0VideoTexture) {
        ep0VideoTexture = std::make_shared<RenderTexture>(1280, 720, 0, RenderTextureFormat::ARGB32);
        ep0VideoTexture->name = "EP0StoryRT";
        ep0VideoTexture->SetWrapMode(TextureWrapMode::Clamp);
        ep0VideoTexture->SetFilterMode(FilterMode::Bilinear);
        ep0VideoTexture->Create();
    }
    ep0VideoPlayer->SetTargetTexture(ep0VideoTexture);
    ep0VideoPlayer->SetUrl(isUrl ? path : "file://" + path);
    // Set ahead of Prepare, so a callback that arrives during the call has the last word on this
    // flag.
    state.ep0StoryPreparing = true;
    ep0VideoPlayer->Prepare();
}

void SplashStory::OnEp0VideoPrepared(VideoPlayer& player) {
    state.ep0StoryPreparing = false;
    // Preparation may end after the player has skipped the story; starting then would play it
    // unseen behind the game.
    if (!state.ep0StoryOpen) return;
    // A player who switched every channel of the game's sound off hears the story silent too.
    if (ctx.streetAudio && ctx.streetAudio->Muted()) player.SetDirectAudioMute(0, true);
    player.Play();
}

void SplashStory::OnEp0VideoCompleted(VideoPlayer&) {
    if (state.ep0StoryOpen) CloseEp0StoryCutscene(true);
}

void SplashStory::OnEp0VideoError(VideoPlayer&, const std::string& message) {
    Log::Warning("the story video cannot be played: " + message);
    state.ep0StoryPreparing = false;
    state.ep0StoryFailed = true;
}

bool SplashStory::Ep0VideoShown() const {
    return !state.ep0StoryFailed && ep0VideoPlayer && ep0VideoPlayer->isPrepared() && ep0VideoTexture;
}

void SplashStory::UpdateEp0StoryCutscene(float dt) {
    // Pausing stops this clock too, and with it the wait that closes a failed story.
    if (!state.ep0StoryOpen || state.ep0StoryPaused) return;
    state.ep0StoryElapsed += std::clamp(dt, 0.0f, 0.1f);
    if (state.ep0StoryFailed && state.ep0StoryElapsed >= Ep0FailedCloseSeconds) CloseEp0StoryCutscene(true);
}

void SplashStory::CloseEp0StoryCutscene(bool markSeen) {
    // Makes a second close harmless: ReleaseEp0StoryResources calls this without asking, and a
    // closed story must not sound the tap or write the seen flag again.
    if (!state.ep0StoryOpen) return;
    state.ep0StoryOpen = false;
    state.ep0StoryPaused = false;
    state.ep0StoryPreparing = false;
    if (ep0VideoPlayer) ep0VideoPlayer->Stop();
    if (markSeen) {
        PlayerPrefs::SetInt(StorySeenKey, 1);
        PlayerPrefs::Save();
    }
    // Needs ep0StoryOpen to be false already, and comes before the tap so that the game's sound
    // has its focus back when the tap is requested.
    PassAudioFocus();
    if (ctx.streetAudio) ctx.streetAudio->PlayUiTap();
}

void SplashStory::ReleaseEp0StoryResources() {
    // A story left open without its player would wait for it for ever, with
    // the game's sound held off; the seen flag stays as it was.
    CloseEp0StoryCutscene(false);
    // The handlers capture `this`, so they go first and nothing raised by the Stop below reaches
    // the story. The texture is detached from the player before it is released.
    if (ep0VideoPlayer) {
        ep0VideoPlayer->prepareCompleted.Remove(ep0PreparedHandler);
        ep0VideoPlayer->loopPointReached.Remove(ep0CompletedHandler);
        ep0VideoPlayer->errorReceived.Remove(ep0ErrorHandler);
        ep0VideoPlayer->Stop();
        ep0VideoPlayer->SetTargetTexture(nullptr);
    }
    if (ep0VideoTexture) {
        ep0VideoTexture->Release();
        ep0VideoTexture.reset();
    }
    // The player is a component of this host, so both pointers are cleared together; a null host
    // is what makes the next opening build a new one.
    if (ep0VideoHost) GameObject::Destroy(ep0VideoHost);
    ep0VideoHost = nullptr;
    ep0VideoPlayer = nullptr;
}

}  // namespace vestrel
