// Display names of the job kinds and of the 24 kernels.

#include "records/job_kinds.h"
#include "records/suite_shape.h"

// Indexed by job_type, so the order here must follow the enumeration. The fixed bound makes one
// name too many a compile error, but one too few would leave a null pointer at the end.
const char* const job_type_names[JOB_TYPE_COUNT] = {"Manual", "Single core", "Multi core",
                                                    "Quad core", "Workstation"};

const char* const build_variant_names[BUILD_VARIANT_COUNT] = {"Non optimized", "Optimized"};

const char* const execution_mode_names[EXECUTION_MODE_COUNT] = {"Manual", "Full", "Workstation"};

// Entry 0 is kernel 1. A name alone does not identify a kernel: numbers 6 and 19 are both "General
// linear recurrence equations", so a table needs the number beside the name.
const char* const kernel_names[KERNEL_COUNT] = {
    "Hydro fragment",
    "ICCG excerpt (Incomplete Cholesky Conjugate Gradient)",
    "Inner product",
    "Banded linear equations",
    "Tri-diagonal elimination, below diagonal",
    "General linear recurrence equations",
    "Equation of state fragment",
    "ADI integration",
    "Integrate predictors",
    "Difference predictors",
    "First sum",
    "First difference",
    "2-D PIC (Particle In Cell)",
    "1-D PIC (Particle In Cell)",
    "Casual Fortran.  Development version",
    "Monte Carlo search loop",
    "Implicit, conditional computation",
    "2-D explicit hydrodynamics fragment",
    "General linear recurrence equations",
    "Discrete ordinates transport, conditional recurrence on xx",
    "Matrix*matrix product",
    "Planckian distribution",
    "2-D implicit hydrodynamics fragment",
    "Find location of first minimum in array",
};
