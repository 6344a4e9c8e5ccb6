// The main of every GoogleTest binary. CTest runs each case as a process of its
// own, many side by side, and several tests write fixed names under the
// temporary folder; so each process gets a scratch folder of its own as
// TMPDIR, removed when it ends. With VESTREL_TEST_KEEP set (to keep the
// pictures some tests write for a person) the usual temporary folder stays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        if (std::getenv("VESTREL_TEST_KEEP")) return;
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vestrel-test-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data())) return;
        path_ = pattern;
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ScratchFolder scratch;
    return RUN_ALL_TESTS();
}
