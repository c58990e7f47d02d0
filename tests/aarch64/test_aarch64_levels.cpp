// The 64-bit Arm file set: which instruction-set level the kernel's hardware capabilities
// allow, the levels' names, and the processor's name from its MIDR numbers.

#include "platform/aarch64_features.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::hwcap_bit;

constexpr std::uint64_t SVE_LEVEL = FP | ASIMD | CRC32 | ATOMICS | FPHP | ASIMDHP | ASIMDRDM | SVE;

} // namespace

TEST(Aarch64Levels, TheSveLevelNeedsSveAndWhatArmv82AndGccsSveImply) {
    const struct {
        const char* name;
        std::uint64_t hwcap;
        platform::isa_level expected;
    } cases[] = {
        {"no capabilities", 0, platform::aarch64::BASELINE},
        // AT_HWCAP as the kernel (here qemu-user) reports it for these processors.
        {"Cortex-A72 (Armv8.0)", 0x8fb, platform::aarch64::BASELINE},
        {"Neoverse-N1 (Armv8.2, no SVE)", 0x119ffb, platform::aarch64::BASELINE},
        {"A64FX (SVE)", 0x415ffb, platform::aarch64::SVE},
        {"every Armv9 feature", 0xecfffffb, platform::aarch64::SVE},
        {"the SVE set", SVE_LEVEL, platform::aarch64::SVE},
        {"SVE without LSE atomics", SVE_LEVEL & ~ATOMICS, platform::aarch64::BASELINE},
        {"SVE without half precision", SVE_LEVEL & ~FPHP, platform::aarch64::BASELINE},
        {"SVE without rounding double multiply", SVE_LEVEL & ~ASIMDRDM,
         platform::aarch64::BASELINE},
        {"SVE without CRC32", SVE_LEVEL & ~CRC32, platform::aarch64::BASELINE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::highest_aarch64_level(c.hwcap), c.expected) << c.name;
    }
}

TEST(Aarch64Levels, NamesAreTheCompilersArchitectureNames) {
    EXPECT_STREQ(platform::architecture_name(), "aarch64");
    ASSERT_EQ(platform::isa_level_count(), 2);
    EXPECT_STREQ(platform::isa_level_name(platform::aarch64::BASELINE), "armv8-a");
    EXPECT_STREQ(platform::isa_level_name(platform::aarch64::SVE), "armv8.2-a+sve");
    EXPECT_EQ(platform::isa_level_from_name("armv8.2-a+sve"), platform::aarch64::SVE);
    for (const char* other : {"armv9-a", "armv8.2-a", "sve", "x86-64", "armv8-a ", ""}) {
        EXPECT_FALSE(platform::isa_level_from_name(other).has_value()) << '"' << other << '"';
    }
}

TEST(Aarch64ProcessorName, ImplementerAndPartFromMidr) {
    const struct {
        std::uint64_t midr;
        const char* expected;
    } cases[] = {
        {0x414fd0c1, "Arm Neoverse-N1"},
        {0x410fd4f0, "Arm Neoverse-V2"}, // the cores of a Grace processor
        {0x411fd400, "Arm Neoverse-V1"},
        {0x461f0010, "Fujitsu A64FX"},
        {0xc00fac30, "Ampere Ampere-1"},
        {0x481fd010, "HiSilicon Kunpeng-920"},
        {0x410fd990, "Arm part 0xd99"},              // a newer Arm core
        {0x000f0510, "implementer 0x00 part 0x051"}, // qemu's own "max" processor
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::processor_id_name(platform::processor_id_of_midr(c.midr)), c.expected)
            << std::hex << c.midr;
    }
}

TEST(Aarch64ProcessorName, EveryCoreTypeOfProcCpuinfoOnce) {
    const std::string core_n1 = "processor\t: 0\nBogoMIPS\t: 50.00\nFeatures\t: fp asimd evtstrm\n"
                                "CPU implementer\t: 0x41\nCPU architecture: 8\n"
                                "CPU variant\t: 0x3\nCPU part\t: 0xd0c\nCPU revision\t: 1\n\n";
    std::string server;
    for (int i = 0; i < 4; ++i) {
        server += core_n1;
    }
    EXPECT_EQ(platform::processor_name_from_cpuinfo(server), "Arm Neoverse-N1");

    const std::string little = "processor\t: 4\nCPU implementer\t: 0x41\nCPU variant\t: 0x2\n"
                               "CPU part\t: 0xd05\nCPU revision\t: 0\n\n";
    EXPECT_EQ(platform::processor_name_from_cpuinfo(core_n1 + little + core_n1 + little),
              "Arm Neoverse-N1 + Arm Cortex-A55");

    // An x86-64 host's file (what qemu-user shows), and one cut off before a part.
    EXPECT_EQ(platform::processor_name_from_cpuinfo(
                  "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC\n"),
              "");
    EXPECT_EQ(platform::processor_name_from_cpuinfo("CPU implementer\t: 0x41\n"), "");
    // A part line without an implementer line before it names nothing.
    EXPECT_EQ(platform::processor_name_from_cpuinfo("CPU part\t: 0xd0c\n"), "");
}

TEST(Aarch64ProcessorName, ThisProcessorHasAName) {
    // From /proc/cpuinfo, or from MIDR_EL1 where it names no Arm core (under qemu-user).
    EXPECT_FALSE(platform::processor_name().empty());
}
