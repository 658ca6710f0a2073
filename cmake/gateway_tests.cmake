# The end-to-end tests bind 127.0.0.1 port 40000. Where this machine lets a test
# have a network namespace of its own, each runs in one through the launcher
# own_network (testing/own_network.c), with a loopback of its own, and they run
# side by side; elsewhere they keep the CTest resource lock gateway_port and take
# turns, and ctest says so once as it starts.
#
# The choice is made here, at configure time, by running the launcher once: a
# lock is part of a test's listing, so ctest could not drop it at run time, and a
# launcher that fell back at run time would let tests race for the port. Should
# the machine change its mind later, the launcher fails a test with a message that
# asks for the build to be configured again. OWN_NETWORK_TESTS=OFF keeps the lock
# everywhere.
#
# The launcher is built with this machine's C compiler, also in a cross build: it
# runs before the emulator that runs the test.
option(OWN_NETWORK_TESTS "Run each end-to-end test in a network namespace of its own, where one can be made" ON)

set(ownNetworkSource ${PROJECT_SOURCE_DIR}/testing/own_network.c)
set(OWN_NETWORK_LAUNCHER ${CMAKE_BINARY_DIR}/testing/own_network)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ownNetworkSource})
set(ownNetworkFailure "")
if(NOT OWN_NETWORK_TESTS)
  set(ownNetworkFailure "OWN_NETWORK_TESTS is OFF")
else()
  find_program(HOST_C_COMPILER NAMES cc gcc clang NO_CMAKE_FIND_ROOT_PATH)
  if(NOT HOST_C_COMPILER)
    set(ownNetworkFailure "no C compiler of this machine was found to build the launcher")
  else()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testing)
    execute_process(
      COMMAND ${HOST_C_COMPILER} -O2 -Wall -Wextra -o ${OWN_NETWORK_LAUNCHER} ${ownNetworkSource}
      RESULT_VARIABLE built OUTPUT_VARIABLE buildOutput ERROR_VARIABLE buildOutput)
    if(NOT built EQUAL 0)
      set(ownNetworkFailure "the launcher did not build: ${buildOutput}")
    else()
      execute_process(COMMAND ${OWN_NETWORK_LAUNCHER} --check
        RESULT_VARIABLE checked OUTPUT_VARIABLE checkOutput OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT checked EQUAL 0)
        set(ownNetworkFailure "${checkOutput}")
      endif()
    endif()
  endif()
endif()

set(ownNetworkNote ${CMAKE_BINARY_DIR}/own_network_note.cmake)
if(ownNetworkFailure)
  string(REGEX REPLACE "[\"\\\n]+" " " ownNetworkFailure "${ownNetworkFailure}")
  message(STATUS "End-to-end tests: one at a time, with the lock gateway_port (${ownNetworkFailure})")
  file(WRITE ${ownNetworkNote}
    "message(\"The end-to-end tests take turns with the lock gateway_port: no network namespace of their own (${ownNetworkFailure})\")\n")
else()
  message(STATUS "End-to-end tests: each in a network namespace of its own, side by side")
  # Under Wine the programs' sockets are those of Wine's one server, outside the
  # tests' namespaces: scripts/test-windows runs them in this machine's network,
  # one at a time.
  file(WRITE ${ownNetworkNote}
    "if(\"\$ENV{TEST_OWN_NETWORK}\" STREQUAL \"off\")\n"
    "  message(\"TEST_OWN_NETWORK=off: the end-to-end tests run in this machine's network, with no lock: run them one at a time\")\n"
    "endif()\n")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${ownNetworkNote})

# gtest_discover_tests for a test program that binds the gateway's port.
function(discover_gateway_tests target)
  if(ownNetworkFailure)
    gtest_discover_tests(${target} ${ARGN} PROPERTIES RESOURCE_LOCK gateway_port)
    return()
  endif()
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    set_property(TARGET ${target} PROPERTY TEST_LAUNCHER ${OWN_NETWORK_LAUNCHER})
  else()
    # Before TEST_LAUNCHER, the emulator's words are the one place before the
    # test's command; a cross build's own emulator follows the launcher.
    get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${OWN_NETWORK_LAUNCHER} ${emulator})
  endif()
  gtest_discover_tests(${target} ${ARGN})
endfunction()
