// The editor listing of a component type: each field's default as the data would write it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestComponents.h"

namespace {

// Maps each field name of a type to its default, taken from describe(). An unknown type gives JSON
// null, whose size is 0, so the size check in the caller fails instead of a null pointer being
// followed.
nlohmann::json defaults(const char* type) {
    const engine::ComponentType* t = engine::ComponentRegistry::instance().find(type);
    if (!t) return nullptr;
    const nlohmann::json listing = t->describe();
    nlohmann::json out = nlohmann::json::object();
    for (const nlohmann::json& f : listing["fields"]) out[f["name"].get<std::string>()] = f["default"];
    return out;
}

TEST(ComponentTypeTest, DescribeWritesEachKindOfFieldAsTheDataWouldGiveIt) {
    const nlohmann::json walker = defaults("TestWalker");
    const struct {
        const char* field;
        nlohmann::json expected;
    } cases[] = {
        {"speed", 3.0},
        {"count", 1},
        {"brave", false},
        {"label", "walker"},
        {"home", {0.0, 0.0, 0.0}},
        {"colour", {1.0, 1.0, 1.0, 1.0}},
        {"facing", {0.0, 0.0, 0.0}},
        {"mood", "Calm"},
        {"target", nullptr},
        {"beacon", nullptr},
        {"friends", nlohmann::json::array()},
        {"prefab", nullptr},
        {"outline", nullptr},
        {"onDone", nlohmann::json::array()},
        {"weights", nlohmann::json::array()},
    };
    // Comparing sizes first means that a field added to TestWalker without a row here fails the
    // test. The contains check below then guards the const lookup, which must not be given a
    // missing key.
    ASSERT_EQ(walker.size(), std::size(cases));
    for (const auto& c : cases) {
        ASSERT_TRUE(walker.contains(c.field)) << c.field;
        EXPECT_EQ(walker[c.field], c.expected) << c.field << ": " << walker[c.field].dump();
    }
    // JSON numbers compare equal across kinds, so 1 and 1.0 would both pass the loop above. These
    // two lines pin the kind as well.
    EXPECT_TRUE(walker["count"].is_number_integer());
    EXPECT_TRUE(walker["speed"].is_number_float());

    // A layer mask lists its layer numbers; every layer by default.
    nlohmann::json all = nlohmann::json::array();
    // The mask is expected as a list of numbers 0 to 31, not as one integer.
    for (int i = 0; i < 32; ++i) all.push_back(i);
    EXPECT_EQ(defaults("NavSurface")["layerMask"], all);
}

TEST(ComponentTypeTest, DescribeGivesRangesNamesRequiredAndActions) {
    const nlohmann::json walker = engine::ComponentRegistry::instance().find("TestWalker")->describe();
    EXPECT_EQ(walker["name"], "TestWalker");
    EXPECT_EQ(walker["actions"], nlohmann::json::array({"Reset"}));
    const nlohmann::json& speed = walker["fields"][0];
    EXPECT_EQ(speed["name"], "speed");
    EXPECT_EQ(speed["min"], 0.0);
    EXPECT_EQ(speed["max"], 20.0);
    EXPECT_EQ(speed["required"], false);
    // Fields are looked up by their place in the listing: speed is 0 and mood is 7, so moving a
    // field in TestWalker breaks these checks.
    EXPECT_EQ(walker["fields"][7]["names"], nlohmann::json::array({"Calm", "Angry"}));
    EXPECT_EQ(engine::ComponentRegistry::instance().find("TestBeacon")->describe()["fields"][0]["required"], true);
}

} // namespace
