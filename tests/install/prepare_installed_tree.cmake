# Prepares the installed tree that installed_tree_tests check, once for all
# of them:
#   1. cmake --install of the build into TREE/stage, then the whole tree
#      moved to TREE/moved (nothing may depend on where it was installed);
#   2. the consumer project (a C and a C++ program) configured and built
#      against TREE/moved through find_package(Ostrel);
#   3. the same two sources compiled and linked through pkg-config's flags
#      for ostrel.
# Takes -D BUILD, TREE, CONSUMER, GENERATOR, C_COMPILER, CXX_COMPILER,
# PKG_CONFIG (empty: step 3 is left out), LIBDIR.

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${TREE})
run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${TREE}/stage)
file(RENAME ${TREE}/stage ${TREE}/moved)

run_step("configuring the consumer through find_package"
         ${CMAKE_COMMAND} -S ${CONSUMER} -B ${TREE}/find-package -G ${GENERATOR}
         -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
         -DCMAKE_PREFIX_PATH=${TREE}/moved -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run_step("building the consumer through find_package" ${CMAKE_COMMAND} --build ${TREE}/find-package)

if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${TREE}/moved/${LIBDIR}/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ostrel RESULT_VARIABLE result
                  OUTPUT_VARIABLE flags ERROR_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir ostrel
                  OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know ostrel:\n${flags}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY ${TREE}/pkg-config)
  run_step("compiling the C program through pkg-config"
           ${C_COMPILER} ${CONSUMER}/use_from_c.c ${flags} -Wl,-rpath,${libdir} -ldl
           -o ${TREE}/pkg-config/use_from_c)
  run_step("compiling the C++ program through pkg-config"
           ${CXX_COMPILER} -std=c++17 ${CONSUMER}/use_from_cpp.cpp ${flags} -Wl,-rpath,${libdir} -ldl
           -o ${TREE}/pkg-config/use_from_cpp)
endif()
