#pragma once
// Helpers for the tests of the application screens: the shared UI resources of the built data
// set, and fatal exits recorded instead of ending the test program.
#include <string>

namespace ui_test {

// While it lives, a fatal start-up failure records its exit code instead of ending the program,
// and the data folder is the given one (the built data set by default).
class FatalExitCatcher {
public:
    explicit FatalExitCatcher(const std::string& data_folder = QV_TEST_DATA_DIR);
    ~FatalExitCatcher();
    FatalExitCatcher(const FatalExitCatcher&) = delete;
    FatalExitCatcher& operator=(const FatalExitCatcher&) = delete;

    // The last exit code asked for (-1 none) and how many were asked for.
    static int s_code;
    static int s_count;

private:
    std::string m_saved_folder;
    void (*m_saved_exit)(int);
};

// Every picture of the shared UI resources from the built data set; false when one is missing.
bool LoadSharedResources();
// Frees them again, ball sprites included.
void FreeSharedResources();

}  // namespace ui_test
