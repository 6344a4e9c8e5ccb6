#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace vestrel {

// The handlers connected to one event of a video player. Add returns an id
// for Remove; the player calls them on the main thread, from a snapshot, so a
// handler may add or remove handlers (or stop the player) while it runs.
template <class... Args>
class VideoEvent {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        handlers.emplace_back(++lastId, std::move(handler));
        return lastId;
    }
    void Remove(int id) {
        std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { handlers.clear(); }
    bool empty() const { return handlers.empty(); }

    std::vector<Handler> Snapshot() const {
        std::vector<Handler> out;
        out.reserve(handlers.size());
        for (const auto& entry : handlers) out.push_back(entry.second);
        return out;
    }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int lastId = 0;
};

}  // namespace vestrel
