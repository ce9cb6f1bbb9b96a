// Entry point of the hand-over test built with AddressSanitizer: headless, and
// without the leak report (Qt keeps some memory to the end on purpose).
#include <QApplication>
#include <gtest/gtest.h>

extern "C" const char* __asan_default_options()
{
    // Freed memory is filled, so that a read of a deleted socket inside Qt
    // (not instrumented) crashes at once instead of reading stale values.
    return "detect_leaks=0:abort_on_error=1:max_free_fill_size=4096";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
