/*
 * Routes start, stop and clipboard requests to installed handlers, and passes composition text
 * between threads through a single slot. The mutex covers that slot alone; handlers, the active
 * flag and the local clipboard are used without a lock, so keep them on one thread.
 */
#include "engine/core/TextInput.h"

#include <mutex>

namespace vestrel {

namespace {
struct Handlers {
    TextInput::StartHandler start;
    TextInput::StopHandler stop;
    TextInput::ClipboardGet getClipboard;
    TextInput::ClipboardSet setClipboard;
    bool active = false;
    std::string localClipboard;
};

Handlers& H() {
    static Handlers handlers;
    return handlers;
}

std::mutex& CompositionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& PendingComposition() {
    static std::optional<std::string> pending;
    return pending;
}
}  // namespace

void TextInput::SetHandler(StartHandler start, StopHandler stop) {
    H().start = std::move(start);
    H().stop = std::move(stop);
}

void TextInput::Start(const Rect& caretPixels) {
    // Set before the handler runs, so a handler that asks IsActive already sees true.
    H().active = true;
    if (H().start) H().start(caretPixels);
}

void TextInput::Stop() {
    H().active = false;
    if (H().stop) H().stop();
}

bool TextInput::IsActive() { return H().active; }

void TextInput::PostComposition(std::string text) {
    std::lock_guard<std::mutex> lock(CompositionMutex());
    // A newer text replaces one not yet taken.
    PendingComposition() = std::move(text);
}

std::optional<std::string> TextInput::TakeComposition() {
    std::lock_guard<std::mutex> lock(CompositionMutex());
    std::optional<std::string> taken;
    // Swapping with an empty optional clears the slot, so a text is delivered once. The caller
    // gets nullopt when nothing was posted, which differs from an empty string.
    taken.swap(PendingComposition());
    return taken;
}

void TextInput::SetClipboardHandler(ClipboardGet get, ClipboardSet set) {
    H().getClipboard = std::move(get);
    H().setClipboard = std::move(set);
}

std::string TextInput::GetClipboard() {
    if (H().getClipboard) {
        // A handler that returns nullopt falls back to the last text given to SetClipboard.
        if (auto text = H().getClipboard()) return *text;
    }
    return H().localClipboard;
}

void TextInput::SetClipboard(const std::string& text) {
    H().localClipboard = text;
    if (H().setClipboard) H().setClipboard(text);
}

}  // namespace vestrel
