// The main of every test program: the library is started as the programs start
// it, so that what the code under test logs reaches the log target at once.
#include <cstdio>
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer library;
    if (!library.IsOk()) {
        // Said, so that a test that fails before any of it ran says why.
        std::fprintf(stderr, "%s: failed to initialise the wxWidgets library\n", argc > 0 ? argv[0] : "test");
        return 1;
    }
    return RUN_ALL_TESTS();
}
