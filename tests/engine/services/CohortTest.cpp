/*
 * Checks how Cohort::query picks its answer: an explicit value first, even an empty one, then the
 * text under Cohort::storeKey, then "". The explicit value and the global store outlive a single
 * test, so the fixture resets them afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/services/Cohort.h"
#include "engine/storage/KeyValueStore.h"

using engine::Cohort;
using engine::KeyValueStore;

namespace {

class CohortTest : public ::testing::Test {
protected:
    void SetUp() override { Cohort::clearExplicit(); }
    void TearDown() override {
        Cohort::clearExplicit();
        KeyValueStore::openGlobalInMemory();
    }
};

TEST_F(CohortTest, ExplicitValueWinsThenStoredTextThenEmpty) {
    struct Case {
        const char* name;
        // nullopt means no explicit value was set; an engaged "" is a choice of its own, which
        // hides "diff-adaptive" in the store and yields "".
        std::optional<std::string> explicitValue;
        std::optional<std::string> stored;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, ""},
        {"stored only", std::nullopt, "diff-adaptive", "diff-adaptive"},
        {"explicit over stored", "control", "diff-adaptive", "control"},
        {"explicit empty forces none", "", "diff-adaptive", ""},
        {"explicit only", "diff-adaptive", std::nullopt, "diff-adaptive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore& store = KeyValueStore::openGlobalInMemory();
        if (c.stored) {
            ASSERT_TRUE(store.setString(Cohort::storeKey, *c.stored));
        }
        if (c.explicitValue) {
            Cohort::setExplicit(*c.explicitValue);
        } else {
            Cohort::clearExplicit();
        }
        // The call without an argument must agree with the one given `store`, since `store` refers
        // to the global store.
        EXPECT_EQ(Cohort::query(), c.expected);
        EXPECT_EQ(Cohort::query(store), c.expected);
    }
}

TEST_F(CohortTest, NonTextSettingCountsAsNoCohort) {
    KeyValueStore store;
    ASSERT_TRUE(store.setInt(Cohort::storeKey, 3));
    EXPECT_EQ(Cohort::query(store), "");
}

} // namespace
