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
        EXPECT_FALSE(app.pAppIsStartingUp);
        EXPECT_FALSE(app.pIsStartingUp);
        EXPECT_TRUE(app.pQMCategories.isEmpty());
    }
    EXPECT_FALSE(App::exists());
}
