#include <gtest/gtest.h>

#include "engine/runtime/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture the lines they check; keep the output readable.
    engine::Log::setEcho(false);
    return RUN_ALL_TESTS();
}
