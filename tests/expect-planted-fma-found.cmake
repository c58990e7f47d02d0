# The fused multiply-add check itself: run on a library with planted fused multiply-adds, it
# must fail and name each planted function with its instruction.
# cmake -DCHECK=check-no-fma.sh -DOBJDUMP=... -DFILE=... -DEXPECTED="regex;regex" -P ...
execute_process(COMMAND bash ${CHECK} ${OBJDUMP} ${FILE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a library with a planted fused multiply-add")
endif()
foreach(expected IN LISTS EXPECTED)
    if(NOT err MATCHES "${expected}")
        message(FATAL_ERROR "the check did not report: ${expected}")
    endif()
endforeach()
