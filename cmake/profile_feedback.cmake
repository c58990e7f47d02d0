# Whether the optimized kernel instances get profile feedback, and how its training program
# runs. Sets MORVANIC_PROFILE_FEEDBACK_USED (ON or OFF), MORVANIC_PROFILE_TRAINING (the build
# fact that says how the profile was made, or why there is none) and
# MORVANIC_PROFILE_TRAINING_LAUNCHER (the emulator a cross build runs the training program
# under; empty for a native build).
#
# The training program is built for the target, so a cross build runs it through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine for Windows, an emulator for another processor). A
# build that cannot run it is built without profile feedback and says so, here and in the
# program's build facts; it never uses a profile that was not made from its own training run.

set(MORVANIC_PROFILE_FEEDBACK_USED OFF)
set(MORVANIC_PROFILE_TRAINING_LAUNCHER "")
if(NOT MORVANIC_PROFILE_FEEDBACK)
    set(MORVANIC_PROFILE_TRAINING "none: turned off (MORVANIC_PROFILE_FEEDBACK=OFF)")
elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(MORVANIC_PROFILE_TRAINING
        "none: the build reads profiles in the format of GCC, not ${CMAKE_CXX_COMPILER_ID}")
elseif(CMAKE_CROSSCOMPILING)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    if(emulator)
        list(GET emulator 0 emulator_program)
        find_program(MORVANIC_PROFILE_EMULATOR_PATH NAMES ${emulator_program}
                     NO_CMAKE_FIND_ROOT_PATH)
    endif()
    if(emulator AND MORVANIC_PROFILE_EMULATOR_PATH)
        list(REMOVE_AT emulator 0)
        set(MORVANIC_PROFILE_TRAINING_LAUNCHER ${MORVANIC_PROFILE_EMULATOR_PATH} ${emulator})
        get_filename_component(emulator_name ${MORVANIC_PROFILE_EMULATOR_PATH} NAME)
        set(MORVANIC_PROFILE_TRAINING "trained under ${emulator_name}")
        set(MORVANIC_PROFILE_FEEDBACK_USED ON)
    elseif(emulator)
        set(MORVANIC_PROFILE_TRAINING
            "none: no ${emulator_program} to run the training program of a cross build")
    else()
        set(MORVANIC_PROFILE_TRAINING
            "none: a cross build without an emulator cannot run the training program")
    endif()
else()
    set(MORVANIC_PROFILE_TRAINING "trained natively")
    set(MORVANIC_PROFILE_FEEDBACK_USED ON)
endif()

# Both builds of an instance name each function's counts by its place in its source file, not
# by a hash that takes in the object's path: the instrumented and the optimized objects lie
# in different places, and the counts of every function in an anonymous namespace would
# otherwise be lost (and the function compiled as never run).
set(MORVANIC_PROFILE_IDENTITY_FLAGS --param=profile-func-internal-id=1)

if(MORVANIC_PROFILE_FEEDBACK_USED)
    message(STATUS "Profile feedback for the optimized kernel instances: ${MORVANIC_PROFILE_TRAINING}")
elseif(MORVANIC_PROFILE_FEEDBACK)
    message(WARNING "The optimized kernel instances are built without profile feedback "
                    "(${MORVANIC_PROFILE_TRAINING}); the program's build facts say so.")
else()
    message(STATUS "Profile feedback for the optimized kernel instances: turned off")
endif()
