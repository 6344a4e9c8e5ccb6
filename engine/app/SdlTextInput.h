#pragma once

namespace vestrel {

// The engine's TextInput on SDL: the input method and on-screen keyboard,
// composition text from SDL's events, and the system clipboard. Installing
// twice does nothing more.
class SdlTextInput {
public:
    static void Install();
};

}  // namespace vestrel
