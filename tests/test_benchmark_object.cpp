// The benchmark object: initial values, setters and their statuses, identification.

#include "benchmark/benchmark_object.h"
#include "benchmark/optimized_instances.h"
#include "tests/allocation_failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Each test takes a new object from here, so a setting made in one test cannot show up in another.
// The tests read the object's fields directly and hand object.get() to the functions under test.
benchmark_ptr create() {
    benchmark_ptr object(benchmark_create());
    EXPECT_NE(object, nullptr);
    return object;
}

} // namespace

// The core count is compared with what system_core_count() reports, not with a fixed number, so
// the expectation holds on machines of any size.
TEST(BenchmarkObject, StartsWithTheDefaults) {
    benchmark_ptr object = create();
    EXPECT_EQ(object->core_count, system_core_count());
    EXPECT_EQ(object->time_per_kernel, 0.5);
    EXPECT_EQ(object->execution_mode, MODE_FULL);
    EXPECT_EQ(object->version, "3.0.0");
    EXPECT_EQ(object->comment, "");
    EXPECT_EQ(object->date, "");
    EXPECT_EQ(object->job_count, 0);
    EXPECT_EQ(object->next_job, 0);
    EXPECT_EQ(object->progress.function, nullptr);
    // No job has run yet, so a block already marked valid here would let an empty result pass for
    // a measured one.
    for (const auto& row : object->results) {
        for (const result_block& block : row) {
            EXPECT_EQ(block.valid, 0);
        }
    }
}

TEST(BenchmarkObject, InfoBorrowsTheObjectsTexts) {
    benchmark_ptr object = create();
    benchmark_info info{};
    // The return value is the address of the struct that was passed in, so a caller can use the
    // call inside an expression.
    EXPECT_EQ(benchmark_get_info(object.get(), &info), &info);
    // These compare addresses, not characters: info points into the object's own strings. The
    // pointers therefore last only as long as the object does and its strings stay unchanged.
    EXPECT_EQ(info.version, object->version.c_str());
    EXPECT_EQ(info.compiler, object->compiler.c_str());
    EXPECT_EQ(info.cpu_name, object->cpu_name.c_str());
    EXPECT_EQ(info.core_count, system_core_count());
    // Compiler name, version and target, fixed at build time.
    std::string compiler = info.compiler;
    // Two blanks separate three parts, as in "GCC 12.2.0 x86_64-linux-gnu", so none of the parts
    // may contain a blank itself.
    EXPECT_EQ(std::count(compiler.begin(), compiler.end(), ' '), 2) << compiler;
    // The processor name never starts with a blank.
    if (!object->cpu_name.empty()) {
        // front() needs a non-empty string, which is why an empty processor name skips this check.
        EXPECT_NE(object->cpu_name.front(), ' ');
    }
    EXPECT_EQ(object->cpu_name, system_cpu_name());
}

TEST(BenchmarkObject, RunsTheHighestLevelTheMachineRunsUnlessAnotherIsForced) {
    const platform::isa_level highest = platform::highest_runnable_isa_level();
    benchmark_ptr object = create();
    benchmark_info info{};
    benchmark_get_info(object.get(), &info);
    EXPECT_STREQ(info.optimized_isa, platform::isa_level_name(highest));
    // The addresses are compared: the environment must point at the shared instance of that level.
    EXPECT_EQ(object->environment.instances[VARIANT_OPTIMIZED], &optimized_instance(highest));

    // Each level in turn on one object: those above the machine's are refused and leave the
    // level forced before in place.
    // Numbers outside the list of levels are refused too.
    platform::isa_level before = highest;
    // The loop starts one below the first level and ends at the count itself, one past the last,
    // so both edges of the list are tried.
    for (int forced = -1; forced <= platform::isa_level_count(); ++forced) {
        const bool runs = forced >= 0 && forced <= highest;
        EXPECT_EQ(benchmark_set_isa(object.get(), forced), runs ? STATUS_OK : STATUS_BAD_ARGUMENT)
            << forced;
        // A refused level must leave the last accepted one in place. With highest at 2 and four
        // levels, forcing -1, 0, 1, 2, 3, 4 gives 2, 0, 1, 2, 2, 2.
        const platform::isa_level now = runs ? forced : before;
        EXPECT_EQ(object->environment.instances[VARIANT_OPTIMIZED], &optimized_instance(now));
        benchmark_get_info(object.get(), &info);
        EXPECT_STREQ(info.optimized_isa, platform::isa_level_name(now));
        before = now;
    }
    // The unoptimized instance stays the baseline build.
    EXPECT_EQ(object->environment.instances[VARIANT_NON_OPTIMIZED], &suite_unoptimized::instance);
}

TEST(BenchmarkObject, SetCoresStatusAndValue) {
    const int logical = system_core_count();
    struct cores_case {
        int requested;
        int expected_core_count;
        int expected_status;
    };
    // With 8 logical processors the rows ask for 0, 1, 8 and 16 and expect 8, 1, 8 and 16 to be
    // stored. STATUS_BAD_ARGUMENT from this setter does not mean that nothing changed, unlike in
    // the time, mode and comment setters.
    const cores_case cases[] = {
        {0, logical, STATUS_OK},
        {1, 1, STATUS_OK},
        {logical, logical, STATUS_OK},
        {2 * logical, 2 * logical, STATUS_BAD_ARGUMENT}, // applied all the same
    };
    for (const cores_case& c : cases) {
        // A new object for each row keeps a value stored by the row before from standing in for
        // one that this row failed to store.
        benchmark_ptr object = create();
        EXPECT_EQ(benchmark_set_cores(object.get(), c.requested), c.expected_status) << c.requested;
        EXPECT_EQ(object->core_count, c.expected_core_count) << c.requested;
        benchmark_info info{};
        benchmark_get_info(object.get(), &info);
        EXPECT_EQ(info.core_count, logical) << "info keeps the logical processor count";
    }
}

TEST(BenchmarkObject, SetTimeRefusesWhatWouldNeverEnd) {
    benchmark_ptr object = create();
    EXPECT_EQ(benchmark_set_time(object.get(), 2.0), STATUS_OK);
    // Zero is the lowest time accepted. It also replaces the 2.0, so the refusals below have a
    // known value to preserve.
    EXPECT_EQ(benchmark_set_time(object.get(), 0.0), STATUS_OK);
    EXPECT_EQ(object->time_per_kernel, 0.0);
    // The tiny -1e-300 shows that the limit is exactly zero, with no tolerance. NaN needs its own
    // row because every ordered comparison with it is false, so a check for "less than zero" alone
    // would let it through.
    for (double bad : {-1.0, -1e-300, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(benchmark_set_time(object.get(), bad), STATUS_BAD_ARGUMENT) << bad;
        EXPECT_EQ(object->time_per_kernel, 0.0) << "the previous value stays";
    }
}

// A mode is stored only when it names one: the plan, the echo and the reports look its name up
// by the value.
TEST(BenchmarkObject, SetModeStoresAModeAndRefusesAnyOtherValue) {
    benchmark_ptr object = create();
    // MODE_WORKSTATION has to come last: the refusals below expect to find it still stored.
    for (int mode : {MODE_MANUAL, MODE_FULL, MODE_WORKSTATION}) {
        EXPECT_EQ(benchmark_set_mode(object.get(), mode), STATUS_OK);
        EXPECT_EQ(object->execution_mode, mode);
    }
    for (int bad : {-1, EXECUTION_MODE_COUNT, 7}) {
        EXPECT_EQ(benchmark_set_mode(object.get(), bad), STATUS_BAD_ARGUMENT) << bad;
        EXPECT_EQ(object->execution_mode, MODE_WORKSTATION) << "the previous mode stays";
    }
}

TEST(BenchmarkObject, SetCallbackStoresWhatItIsGiven) {
    benchmark_ptr object = create();
    int marker = 0;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // progress_callback holds.
    auto function = [](void*, int, const char*) {};
    progress_callback callback{&marker, function};
    EXPECT_EQ(benchmark_set_callback(object.get(), &callback), STATUS_OK);
    EXPECT_EQ(object->progress.user_data, &marker);
    EXPECT_EQ(object->progress.function, callback.function);
}

TEST(BenchmarkObject, SetCommentCopiesAndRefusesNone) {
    benchmark_ptr object = create();
    EXPECT_EQ(benchmark_set_comment(object.get(), nullptr), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(object->comment, "");
    // An array rather than a pointer to a literal, because the test overwrites its first character
    // after the call.
    char text[] = "first";
    EXPECT_EQ(benchmark_set_comment(object.get(), text), STATUS_OK);
    text[0] = 'X'; // the object keeps its own copy
    EXPECT_EQ(object->comment, "first");
    EXPECT_EQ(benchmark_set_comment(object.get(), "second"), STATUS_OK);
    // The null is tried again with a comment in place: the refusal must keep "second" and not
    // clear it.
    EXPECT_EQ(benchmark_set_comment(object.get(), nullptr), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(object->comment, "second");
}

TEST(BenchmarkObject, SetCommentStoresControlCharactersAsSpaces) {
    // Escape sequences and line breaks would reach a terminal or split a report's line;
    // UTF-8 text stays as it is.
    benchmark_ptr object = create();
    // Each control byte becomes one space, so the length stays the same: the tab gives one, the
    // line break two, and the three bytes after "d" join the real space to make four. Only the
    // escape byte itself goes, so "[31m" remains as text. The two bytes of the accented letter are
    // negative where char is signed, so a bare "below 0x20" test would wrongly blank them.
    EXPECT_EQ(benchmark_set_comment(object.get(), "a\tb\r\nc\x1b[31md\x7f\x01\x1f \xc3\xa9!"),
              STATUS_OK);
    EXPECT_EQ(object->comment, "a b  c [31md    \xc3\xa9!");
}

TEST(BenchmarkObject, SetCommentWithoutMemoryKeepsThePreviousComment) {
    benchmark_ptr object = create();
    ASSERT_EQ(benchmark_set_comment(object.get(), "kept"), STATUS_OK);
    // Built before the guard below takes effect, since this string needs a large allocation of its
    // own.
    const std::string long_comment(1 << 20, 'c');
    {
        // The limit of 524288 lies below the 1048576 characters to be copied, so the copy fails
        // while small allocations still succeed. The guard ends with the inner block, before the
        // stored comment is checked.
        const large_allocations_fail exhausted(1 << 19);
        EXPECT_EQ(benchmark_set_comment(object.get(), long_comment.c_str()), STATUS_OUT_OF_MEMORY);
    }
    EXPECT_EQ(object->comment, "kept");
}

TEST(BenchmarkObject, DestroyWithoutObjectReportsIt) {
    EXPECT_EQ(benchmark_destroy(nullptr), STATUS_NO_OBJECT);
    // The raw pointer goes straight from create to destroy; a benchmark_ptr would still own the
    // object after the explicit call.
    EXPECT_EQ(benchmark_destroy(benchmark_create()), STATUS_OK);
}
