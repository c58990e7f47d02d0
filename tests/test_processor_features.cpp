// The processor-features interface as every architecture answers it, and the kernel instances
// the build made for its levels.

#include "benchmark/optimized_instances.h"
#include "kernels/suite.h"
#include "platform/processor_features.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks that the instruction set levels form one unbroken range from 0 to the level count, and
// that names, runnable levels and built kernel instances all agree on it. Levels are plain
// integers here, used both as loop counters and as an index into the list of optimized instances.
// Level 0 is the baseline and is present on every architecture.
TEST(ProcessorFeatures, EveryLevelHasOneNameThatLeadsBackToIt) {
    const int count = platform::isa_level_count();
    ASSERT_GE(count, 1);
    std::set<std::string> names;
    for (platform::isa_level level = 0; level < count; ++level) {
        const std::string name = platform::isa_level_name(level);
        EXPECT_FALSE(name.empty()) << level;
        // The insert reports false for a name already in the set, which exposes two levels sharing
        // one name.
        EXPECT_TRUE(names.insert(name).second) << name << " names two levels";
        EXPECT_EQ(platform::isa_level_from_name(name), level) << name;
    }
    EXPECT_EQ(platform::isa_level_from_name("auto"), std::nullopt);
    EXPECT_EQ(platform::isa_level_from_name(""), std::nullopt);
    // The baseline carries the architecture's name.
    EXPECT_STREQ(platform::isa_level_name(0), platform::architecture_name());
}

TEST(ProcessorFeatures, TheBaselineAndEveryLevelUpToTheHighestRunHereAndNoOther) {
    const platform::isa_level highest = platform::highest_runnable_isa_level();
    ASSERT_GE(highest, 0);
    ASSERT_LT(highest, platform::isa_level_count());
    // The loop starts one below the range and ends one above it, so both invalid neighbours must
    // be refused. With three levels and a highest of 1, levels 0 and 1 run while -1, 2 and 3 do
    // not.
    for (platform::isa_level level = -1; level <= platform::isa_level_count(); ++level) {
        EXPECT_EQ(platform::isa_level_runs_here(level), level >= 0 && level <= highest) << level;
    }
}

TEST(ProcessorFeatures, EachLevelHasTheOptimizedInstanceBuiltForIt) {
    // The sizes must match before the loop, because it indexes the list by level.
    ASSERT_EQ(optimized_instances().size(), static_cast<std::size_t>(platform::isa_level_count()));
    for (platform::isa_level level = 0; level < platform::isa_level_count(); ++level) {
        const suite_instance& instance = optimized_instance(level);
        // Addresses are compared, so the lookup must return the listed instance itself and not an
        // equal copy.
        EXPECT_EQ(&instance, optimized_instances()[level]);
        EXPECT_STREQ(instance.isa_level, platform::isa_level_name(level));
        EXPECT_EQ(std::string(instance.name), std::string("optimized ") + instance.isa_level);
    }
    EXPECT_EQ(&optimized_instance(0), &suite_optimized::instance);
    EXPECT_STREQ(suite_unoptimized::instance.isa_level, platform::isa_level_name(0));
}
