#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture what they check; keep the rest of the log off the console.
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    return RUN_ALL_TESTS();
}
