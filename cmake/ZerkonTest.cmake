# zerkon_add_test(<name>
#     SOURCES <files...>        the test program's sources
#     [LINKS <targets...>]      what it links besides GoogleTest
#     [DEFINITIONS <defs...>]   compile definitions (paths of programs it runs)
#     [DEPENDS <targets...>]    programs and libraries it starts or loads
#     [TIMEOUT <seconds>]       per test; 60 unless given
#     [PREFIX <text>]           put before each test's name (a second build of
#                               the same sources under other options)
#     [OWN_MAIN]                it brings its own main (else GoogleTest's)
#     [OFFSCREEN]               a forms test: Qt without a display
#     [PROPERTIES <prop> <value>...])  further CTest properties of each test
#
# Declares one GoogleTest program and registers its tests with CTest one by
# one. Tests that look inside the library link ostrel_parts; tests of the
# library as callers see it link Ostrel::Ostrel.
function(zerkon_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "OWN_MAIN;OFFSCREEN" "TIMEOUT;PREFIX"
                        "SOURCES;LINKS;DEFINITIONS;DEPENDS;PROPERTIES")
  if(NOT TEST_TIMEOUT)
    set(TEST_TIMEOUT 60)
  endif()
  add_executable(${name} ${TEST_SOURCES})
  target_link_libraries(${name} PRIVATE ${TEST_LINKS} zerkon_test_support)
  if(TEST_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(TEST_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${TEST_DEFINITIONS})
  endif()
  if(TEST_DEPENDS)
    add_dependencies(${name} ${TEST_DEPENDS})
  endif()
  zerkon_warnings(${name})

  if(TEST_OFFSCREEN)
    # Qt wants a private runtime folder of its own and no display; the
    # programs bring their own font aliases unless the user points
    # fontconfig elsewhere, and the tests check the programs' own choice.
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES
        TIMEOUT ${TEST_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${ZERKON_TEST_RUNTIME_DIR};LC_ALL=C.UTF-8"
        ENVIRONMENT_MODIFICATION "FONTCONFIG_FILE=unset:"
        ${TEST_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_PREFIX "${TEST_PREFIX}"
                         PROPERTIES TIMEOUT ${TEST_TIMEOUT} ${TEST_PROPERTIES})
  endif()
endfunction()
