#pragma once
#include <cstddef>
#include <string>

#include "engine/core/Event.h"
#include "engine/gui/TextLayout.h"

namespace vestrel {

// Editing state of the focused text field: the text, the caret and the other
// end of the selection as byte offsets on character boundaries.
class TextEditor {
public:
    int controlId = 0;
    std::string text;
    std::size_t cursor = 0, select = 0;
    float scroll = 0;  // GUI units the text is moved left to keep the caret in view

    void Begin(int id, const std::string& value);
    void Sync(const std::string& value);
    bool hasSelection() const { return cursor != select; }
    std::string SelectedText() const;
    void SelectAll();
    // Handles one key-down event; true when the text changed.
    bool HandleKey(const Event& e, int maxLength);
    bool Insert(std::string_view utf8, int maxLength);
    bool DeleteSelection();

    static std::size_t IndexAt(const TextBlock& block, float x, std::size_t textLength);
    static float XOf(const TextBlock& block, std::size_t index);

private:
    void Move(std::size_t to, bool extend);
    void ReplaceMalformedBytes();
};

}  // namespace vestrel
