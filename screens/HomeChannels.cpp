/*
 * Turns saved ids or chosen indices into the home stage's channel list; both builders feed one
 * gate, so the two kinds of list obey the same rules.
 */
#include "screens/HomeChannels.h"

#include <algorithm>

namespace vestrel {
namespace {
void Add(std::vector<int>& list, int index) {
    if (index < 0 || static_cast<int>(list.size()) >= MaxHomeChannels) return;
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}
}  // namespace

std::vector<int> ParseHomeChannels(std::string_view saved, const std::function<int(std::string_view)>& indexOf) {
    std::vector<int> list;
    while (!saved.empty()) {
        std::size_t comma = saved.find(',');
        // Without a comma, npos makes substr take all that is left; "7,,9" gives 7, a blank and 9.
        std::string_view piece = saved.substr(0, comma);
        saved = comma == std::string_view::npos ? std::string_view() : saved.substr(comma + 1);
        if (!piece.empty()) Add(list, indexOf(piece));
    }
    return list;
}

std::vector<int> KeepHomeChannels(const std::vector<int>& channels, int rosterSize) {
    std::vector<int> list;
    for (int index : channels)
        if (index < rosterSize) Add(list, index);
    return list;
}

int WrapHomeChannel(int channel, int count) {
    if (count <= 0) return 0;
    // A C++ remainder keeps the sign, so channel -1 of 5 gives -1, and the shift makes it 4.
    return ((channel % count) + count) % count;
}

}  // namespace vestrel
