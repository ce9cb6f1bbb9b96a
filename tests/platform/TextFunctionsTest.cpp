#include <gtest/gtest.h>

#include "TextFunctions.h"

TEST(TextFunctions, LineListsJoinWithoutTrailingLineEnd)
{
    EXPECT_EQ(text::joinLines({}), QString());
    EXPECT_EQ(text::joinLines({"a", "b"}), QString("a\nb"));
    EXPECT_TRUE(text::splitLines(QString()).isEmpty());
    EXPECT_EQ(text::splitLines("a\nb"), (QStringList{"a", "b"}));
}
