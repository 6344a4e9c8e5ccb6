#pragma once

namespace vestrel {

// Downloaded runners. Until the download sync exists there is nothing in
// the local cache to register.
class ContentOta {
public:
    // Registers every runner already downloaded, from local files only.
    static void LoadInstalledRunners();
};

}  // namespace vestrel
