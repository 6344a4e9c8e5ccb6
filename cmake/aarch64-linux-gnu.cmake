# Cross build for 64-bit ARM Linux with Debian's cross compiler against the
# arm64 packages of the libraries (Debian multiarch: headers in /usr/include,
# libraries, pkg-config files and CMake package files in
# /usr/lib/aarch64-linux-gnu). The programs run under user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Only the target's library folder is searched for libraries and packages,
# so nothing built for the host can be picked up; programs are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target")

# The arm64 C library of the multiarch packages (libc6:arm64) is found by the
# emulator at its usual place, as on the device.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
