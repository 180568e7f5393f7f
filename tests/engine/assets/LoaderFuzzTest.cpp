// Mutated files never crash the loader (run under ASan/UBSan): each is either built whole
// or refused with positioned problems and nothing built.
#include <gtest/gtest.h>

#include <random>

#include "AssetsFixture.h"
#include "engine/runtime/World.h"

using namespace assetstest;

namespace {

// Unmutated, this text is valid. It packs in what can go wrong inside a template: a reference to
// its own root, a list of references and a hook, so that random edits reach those paths.
const std::string kTemplate = R"({"name": "Kingdom", "components": [{"type": "TestBeacon", "power": 3}],
  "children": [{"name": "King", "components": [{"type": "TestWalker", "beacon": "@.", "friends": ["@Guard"],
    "onDone": [{"target": "@Guard:TestWalker", "action": "Reset"}]}]},
  {"name": "Guard", "components": [{"type": "TestWalker", "colour": "#102030", "mood": "Angry"}]}]})";

// The scene refers into the template instance, as in "@A/King" and "@A:TestBeacon", so an edit to
// the template alone can also break references here. The layer "Area" and tag "Tower" are those
// AssetsFixture::SetUp provides.
const std::string kScene = R"({"objects": [
  {"template": "templates/k.json", "name": "A", "overrides": {"King": {"TestWalker": {"speed": 6}}}},
  {"name": "B", "layer": "Area", "tag": "Tower", "rotation": [0, 45, 0], "components": [
    {"type": "TestWalker", "target": "@A/King", "beacon": "@A:TestBeacon", "weights": [0.1, 0.2],
     "prefab": "templates/k.json", "outline": {"points": [[0, 0], [1, 0], [1, 1]]},
     "home": [1, 2, 3], "facing": [1, 2, 3], "count": 3}],
   "children": [{"name": "C", "active": false}]}
]})";

// Returns an edited copy. The generator is taken by reference, so each call carries the random
// sequence on instead of repeating it.
std::string mutate(std::string text, std::mt19937& rng) {
    // Besides broken syntax: numbers beyond double range, nesting past any limit, a template
    // naming itself, huge coordinates, and paths leading out of the assets or to devices.
    static const std::string pieces[] = {"{", "}", "[", "]", ",", ":", "\"", "@", "null", "1e999", "-1", "\"@A/King:X\"",
                                         "\"#\"", "{\"template\": \"templates/k.json\"}", "\\u0000", "true", "[[[[", "/",
                                         "1e400", "-1e400", "123456789012345678901234567890", std::string(300, '['),
                                         "\"templates/k.json\"", "\"prefab\": \"templates/k.json\", ", "[2147483648, -1e6]",
                                         "\"/dev/zero\"", "\"../../etc/passwd.json\"", "\"/etc/passwd\"", "\"@A:\"", "\"\\u001b[2J\""};
    // Whole values, put in place of a value so that the file stays JSON and reaches the loader.
    static const std::string values[] = {"1e400", "-1e400", "[1e400, 0, 0]", std::string(300, '[') + std::string(300, ']'),
                                         "\"templates/k.json\"", "\"/dev/zero\"", "\"../k.json\"", "\"/etc/passwd.json\"",
                                         "\"@A:\"", "\"@.:\"", "[2147483648, -1e6, 0]", "\"Tab\\tand\\u001b[2J\"",
                                         "{\"points\": [[0, 0], [2147483648, 0], [0, -1e6]]}", "{\"template\": \"templates/k.json\"}"};
    // One to four edits. The loop also ends once the text is empty, since the position is drawn
    // modulo its size.
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng() % text.size();
        // About one edit in three replaces a value instead of raw characters. It takes the next ":
        // " after the position and swaps what follows up to a comma or closing bracket: "speed":
        // 6} can become "speed": 1e400}. If no ": " follows, the edit is spent without a change.
        if (rng() % 3 == 0) {
            const size_t colon = text.find(": ", at);
            if (colon == std::string::npos) continue;
            const size_t end = text.find_first_of(",}]", colon + 2);
            text.replace(colon + 2, end == std::string::npos ? 0 : end - colon - 2, values[rng() % std::size(values)]);
            continue;
        }
        // Raw edits: delete up to 8 characters, insert a piece, overwrite one character with any
        // 7-bit code including NUL, or copy up to 39 characters from elsewhere in the text, which
        // can repeat keys or brackets.
        switch (rng() % 4) {
        case 0: text.erase(at, 1 + rng() % 8); break;
        case 1: text.insert(at, pieces[rng() % std::size(pieces)]); break;
        case 2: text[at] = char(rng() % 128); break;
        default: text.insert(at, text.substr(rng() % text.size(), rng() % 40)); break;
        }
    }
    return text;
}

} // namespace

TEST_F(AssetsFixture, MutatedFilesAreBuiltWholeOrRefusedWithPositions) {
    // The fixed seed keeps the rounds repeatable, so a round number printed by a failure leads
    // back to the same files.
    std::mt19937 rng(20240611);
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        // Rounds 0, 3, 6 and so on mutate the template, 134 of the 400; the others mutate the
        // scene. The other file stays whole, so each failure has one source.
        const bool mutateTemplate = i % 3 == 0;
        write("templates/k.json", mutateTemplate ? mutate(kTemplate, rng) : kTemplate);
        write("scenes/s.json", mutateTemplate ? kScene : mutate(kScene, rng));
        engine::SceneLoader fresh(folder.path(), project);  // no templates kept from the last round
        engine::World world;
        engine::LoadReport report;
        const bool built = fresh.buildScene(world, "scenes/s.json", report);
        if (built) {
            EXPECT_TRUE(report.ok());
            EXPECT_GT(world.objectCount(), 0u);
            // One frame is run so that the components of a built scene are also used, which lets
            // the sanitizers see a bad reference that building alone would not touch.
            world.tick(1.0f / 60.0f);
            continue;
        }
        ++refused;
        ASSERT_FALSE(report.ok()) << "refused without saying why, round " << i;
        EXPECT_EQ(world.objectCount(), 0u) << "round " << i;
        for (const auto& p : report.problems()) {
            EXPECT_FALSE(p.file.empty());
            EXPECT_GE(p.at.line, 1) << p.text();
        }
    }
    // A mutation may leave a file valid or even unchanged, so not each round is refused. The bound
    // of half the rounds guards against edits that have become too mild to test anything.
    EXPECT_GT(refused, 200) << "the mutations should mostly break the files";
}
