// The main of every test program: the library is started as the programs start
// it, so that what the code under test logs reaches the log target at once.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer library;
    if (!library.IsOk())
        return 1;
    return RUN_ALL_TESTS();
}
