// The walks' typing checked against a field that loses keys as a busy
// machine can: what was typed is read back from the focused field, typed
// again while it differs, and never taken from an older selection.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "WalkTest.h"

namespace {

class TypedTextWalk : public WalkTest {
protected:
    // Starts the field program (its keys lost as `drops` says) with its
    // second field focused; false with the failed step reported.
    bool startField(const QStringList& drops = {})
    {
        text = folder.filePath(QStringLiteral("field.txt"));
        receiver.setProcessEnvironment(x.environment());
        receiver.start(QStringLiteral(QM_TYPE_FIELD), QStringList{text} + drops);
        if (!receiver.waitForStarted(5000)) {
            ADD_FAILURE() << "the field program did not start";
            return false;
        }
        const QString window = x.waitForWindow(QStringLiteral("^Tippfeld$"), 15000, receiver.processId());
        if (window.isEmpty() || !x.activate(window)) {
            ADD_FAILURE() << "no field window in front";
            return false;
        }
        return true;
    }
    QTemporaryDir folder;
    QString text;  // the second field's text, as the program writes it
};

TEST_F(TypedTextWalk, AKeyLostOnTheFirstTryIsTypedAgain)
{
    ASSERT_TRUE(startField({QStringLiteral("1")}));
    EXPECT_TRUE(typed(QStringLiteral("Anna")));
    EXPECT_EQ(readText(text).toStdString(), "Anna");
}

TEST_F(TypedTextWalk, AFieldThatNeverHoldsTheTextFailsWithWhatItHolds)
{
    ASSERT_TRUE(startField({QStringLiteral("n")}));
    QString held;
    EXPECT_FALSE(x.typeChecked(QStringLiteral("Anna"), &held, {}, 3000));
    EXPECT_EQ(held.toStdString(), "Aa");
    EXPECT_EQ(readText(text).toStdString(), "Aa");
}

TEST_F(TypedTextWalk, TheFocusedFieldIsReadNotAnOlderSelection)
{
    ASSERT_TRUE(startField());
    // "Alt" in the first field read, so selected there.
    x.key(QStringLiteral("shift+Tab"));
    ASSERT_EQ(x.fieldText().toStdString(), "Alt");
    // The empty second field selects nothing: nothing is read.
    x.key(QStringLiteral("Tab"));
    EXPECT_TRUE(x.fieldText(2000).isNull());
    EXPECT_TRUE(typed(QStringLiteral("Neu")));
    EXPECT_EQ(x.fieldText().toStdString(), "Neu");
    EXPECT_EQ(readText(text).toStdString(), "Neu");
}

}  // namespace
