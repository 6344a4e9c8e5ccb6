// The preference store file as found on disk: whatever it holds, opening it
// must not crash, and a value saved afterwards must read back.
#include "engine/core/PlayerPrefs.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    fuzz::ClearScratch();
    const auto file = fuzz::Scratch() / "prefs.json";
    fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    {
        PrefsStore store(file);
        for (const auto& [key, value] : store.Values()) (void)key, (void)value;
        store.SetInt("fuzz.int", 7);
        store.SetFloat("fuzz.float", 0.5f);
        store.SetString("fuzz.text", "\xed\x95\x9c\xea\xb8\x80");
        fuzz::Check(store.Save(), "a store that opened could not save");
    }
    PrefsStore again(file);
    fuzz::Check(again.GetInt("fuzz.int") == 7 && again.GetFloat("fuzz.float") == 0.5f, "a saved value was lost");
    return 0;
}
