# What the cross toolchain files share: Debian's cross compiler of CROSS_TRIPLET,
# the arch's own libraries found in CROSS_SYSROOT (a folder that holds them, as
# scripts/build-cross unpacks one) or, when it is empty, installed on this
# machine by multiarch; and qemu-user-static, which runs the arch's programs:
# the tests, and the programs that the tests start.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})

set(CROSS_SYSROOT "" CACHE PATH "A folder holding the libraries of ${CROSS_TRIPLET}; empty: this machine's own")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_SYSROOT)
if(CROSS_SYSROOT)
  set(CMAKE_SYSROOT ${CROSS_SYSROOT})
  # The libraries' own dependencies, which the linker checks, are there too.
  set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${CROSS_SYSROOT}/usr/lib/${CROSS_TRIPLET}:${CROSS_SYSROOT}/lib/${CROSS_TRIPLET}")
  set(cross_qemu /usr/bin/${CROSS_QEMU} -L ${CROSS_SYSROOT})
else()
  set(cross_qemu /usr/bin/${CROSS_QEMU})
endif()
# Debian 12's qemu-user-static carries GLib 2.74, whose slice allocator keeps
# locks of its own that fork() does not hand over: a test that starts a program
# just as another of its threads ends (CoreLoad) then leaves the child waiting
# for ever on a lock that no thread of it holds. With G_SLICE=always-malloc that
# memory comes from malloc, whose locks the C library holds across a fork.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env G_SLICE=always-malloc ${cross_qemu})
# The programs that the tests start never fork, and a host program in front of
# them would take a test's LD_PRELOAD of an arch's library as its own.
set(CROSS_PROGRAM_EMULATOR ${cross_qemu})

# Libraries, headers and packages of the arch only; programs (wx-config, valgrind
# for the host's own tests) of this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The arch's own wx-config: this machine's would give its own setup.h (on a
# 64-bit machine one that says long has 8 bytes) and library folder.
set(wxWidgets_CONFIG_EXECUTABLE "${CROSS_SYSROOT}/usr/lib/${CROSS_TRIPLET}/wx/config/gtk3-unicode-3.2"
  CACHE FILEPATH "wx-config of ${CROSS_TRIPLET}")
if(CROSS_SYSROOT)
  set(wxWidgets_CONFIG_OPTIONS --prefix=${CROSS_SYSROOT}/usr)
endif()

# The Debian architecture of the package that cpack builds.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CROSS_DEBIAN_ARCHITECTURE})
