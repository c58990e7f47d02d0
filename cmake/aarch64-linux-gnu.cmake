# Cross-compiles the 64-bit Arm Linux program with Debian's cross compiler
# (g++-aarch64-linux-gnu) and runs the resulting programs, the tests among them, under
# qemu-user with the Arm C and C++ runtime from /usr/aarch64-linux-gnu. The emulated processor
# is qemu's default ("max", which has SVE) unless QEMU_CPU names another, e.g.
# QEMU_CPU=neoverse-n1 for one without SVE.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
