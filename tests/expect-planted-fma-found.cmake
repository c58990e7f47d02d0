# The fused multiply-add check itself: run on a library with a planted fused multiply-add, it
# must fail and name the planted function.
# cmake -DCHECK=check-no-fma.sh -DOBJDUMP=... -DFILE=... -P expect-planted-fma-found.cmake
execute_process(COMMAND bash ${CHECK} ${OBJDUMP} ${FILE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a library with a planted fused multiply-add")
endif()
if(NOT err MATCHES "planted_fused_multiply_add\\(double, double, double\\): vfmadd")
    message(FATAL_ERROR "the check did not name the planted function and instruction")
endif()
