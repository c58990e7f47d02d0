# Runs the training program and hands its counts to the optimized build: cmake -P with
# LAUNCHER (an emulator, or empty), TRAINER (the program), OBJECT_LISTS (a file that lists the
# instrumented objects and the optimized objects they stand for) and STAMP (written when the
# profile changes, so that exactly then the optimized instances are built again).
#
# The counters add up over runs, so the old counts go first: every profile is that of one
# training run. Each count file lands beside its instrumented object (x.cpp.o gives
# x.cpp.gcda) and is copied beside the optimized object, where -fprofile-use looks for it.

include(${OBJECT_LISTS})

# The count file the compiler pairs with an object file.
function(count_file object result)
    get_filename_component(directory ${object} DIRECTORY)
    get_filename_component(stem ${object} NAME_WLE)
    set(${result} ${directory}/${stem}.gcda PARENT_SCOPE)
endfunction()

list(LENGTH training_objects count)
list(LENGTH optimized_objects optimized_count)
if(NOT count EQUAL optimized_count OR count EQUAL 0)
    message(FATAL_ERROR "training: ${count} instrumented objects for ${optimized_count} optimized ones")
endif()

foreach(object IN LISTS training_objects)
    count_file(${object} counts)
    file(REMOVE ${counts})
endforeach()

execute_process(COMMAND ${LAUNCHER} ${TRAINER} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "training: ${LAUNCHER} ${TRAINER} failed (${status}):\n${output}")
endif()

math(EXPR last "${count} - 1")
set(profile_text "")
foreach(index RANGE ${last})
    list(GET training_objects ${index} training_object)
    list(GET optimized_objects ${index} optimized_object)
    get_filename_component(training_name ${training_object} NAME)
    get_filename_component(optimized_name ${optimized_object} NAME)
    if(NOT training_name STREQUAL optimized_name)
        message(FATAL_ERROR "training: ${training_object} does not stand for ${optimized_object}")
    endif()
    count_file(${training_object} training_counts)
    count_file(${optimized_object} optimized_counts)
    if(EXISTS ${training_counts})
        file(COPY_FILE ${training_counts} ${optimized_counts} ONLY_IF_DIFFERENT)
        file(SHA256 ${training_counts} digest)
        string(APPEND profile_text "${digest} ${optimized_name}\n")
    else()
        # An object of tables only has no counters. Where one with counters left none, the
        # optimized build stops (-Werror=missing-profile).
        file(REMOVE ${optimized_counts})
    endif()
endforeach()

# Rewritten only when a profile changed: the optimized objects depend on this file.
set(old_text "")
if(EXISTS ${STAMP})
    file(READ ${STAMP} old_text)
endif()
if(NOT old_text STREQUAL profile_text)
    file(WRITE ${STAMP} "${profile_text}")
endif()
