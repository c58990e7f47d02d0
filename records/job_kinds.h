#pragma once
// The kinds of jobs a run is made of, the build variants they run and the execution modes
// that plan them, with their display names.

enum job_type {
    JOB_MANUAL = 0,
    JOB_SINGLE_CORE = 1,
    JOB_MULTI_CORE = 2,
    JOB_QUAD_CORE = 3,
    JOB_WORKSTATION = 4,
};
constexpr int JOB_TYPE_COUNT = 5;

enum build_variant {
    VARIANT_NON_OPTIMIZED = 0,
    VARIANT_OPTIMIZED = 1,
};
constexpr int BUILD_VARIANT_COUNT = 2;

enum execution_mode {
    MODE_MANUAL = 0,
    MODE_FULL = 1,
    MODE_WORKSTATION = 2,
};
constexpr int EXECUTION_MODE_COUNT = 3;

// Display names, indexed by the enumeration values above.
extern const char* const job_type_names[JOB_TYPE_COUNT];
extern const char* const build_variant_names[BUILD_VARIANT_COUNT];
extern const char* const execution_mode_names[EXECUTION_MODE_COUNT];
