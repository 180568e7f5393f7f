#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/storage/KeyValueStore.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture the lines they check; keep the output readable.
    engine::Log::setEcho(false);
    // Never touch the player's own saved progress.
    engine::KeyValueStore::openGlobalInMemory();
    return RUN_ALL_TESTS();
}
