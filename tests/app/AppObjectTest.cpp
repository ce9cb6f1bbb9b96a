#include <gtest/gtest.h>

#include "App.h"
#include "FakeServices.h"

TEST(AppObject, AccessorReturnsTheLiveObject)
{
    fakes::Bundle fake;
    {
        App app(fake.take());
        EXPECT_TRUE(App::exists());
        EXPECT_EQ(&App::instance(), &app);
        EXPECT_FALSE(app.appIsStartingUp());
        EXPECT_FALSE(app.isStartingUp());
        EXPECT_TRUE(app.qmCategories().isEmpty());
    }
    EXPECT_FALSE(App::exists());
}

// Code that reaches for the App where there is none stops the program at once,
// in every build (also without asserts), so the test that runs it fails.
TEST(AppObjectDeathTest, AccessorWithoutAnAppStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(App::exists());
    EXPECT_DEATH(App::instance(), "no application object");
}
