# Cross-builds the programs and their unit tests for 64-bit Windows with Debian's
# mingw-w64 (the posix thread model, for std::thread), statically linked, so that
# each .exe runs without a DLL beside it. WINDOWS_DEPENDENCIES names the prefix
# that scripts/build-windows fills with the static wxBase and the JSON headers,
# WINDOWS_LIBRARY_PREFIXES (a list) those of the other static libraries it
# builds (libsndfile and its codecs, libsoxr, flite, espeak-ng); the built
# programs and tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${WINDOWS_DEPENDENCIES} ${WINDOWS_LIBRARY_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WINDOWS_DEPENDENCIES WINDOWS_LIBRARY_PREFIXES)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
if(WINDOWS_DEPENDENCIES)
  set(wxWidgets_CONFIG_EXECUTABLE "${WINDOWS_DEPENDENCIES}/bin/wx-config" CACHE FILEPATH "")
endif()

find_program(WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WINE64}")
endif()
