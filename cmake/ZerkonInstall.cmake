# Where `cmake --install` puts each part of the system (GNUInstallDirs),
# and the relative paths between those folders that the programs and the
# library use to find their companions from their own location. Nothing
# installed holds an absolute path of the build: a tree installed under one
# prefix and moved elsewhere keeps working.
#
#   <bin>                          the programs
#   <lib>                          libOstrel.so.1, the CMake package, ostrel.pc
#   <include>                      ostrel.h
#   <libexec>/zerkon               the workers $Pelnor1..4 and libMekdal.so
#   <datadir>/zerkon               form descriptions, fonts/, help/, zerkon.chm
#
# Components (one Debian package each): runtime (the library and its
# workers), development (header, CMake package, ostrel.pc, library manual
# page), programs (the front-ends, their data and manual pages).
include(GNUInstallDirs)

set(ZERKON_INSTALL_COMPANIONDIR ${CMAKE_INSTALL_LIBEXECDIR}/zerkon)
set(ZERKON_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zerkon)
set(ZERKON_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrel)

# The relative path from one installed folder to another (both given as
# GNUInstallDirs gives them); "." when they are the same.
function(zerkon_relative_path out from to)
  foreach(dir from to)
    if(IS_ABSOLUTE "${${dir}}")
      set(${dir}_full "${${dir}}")
    else()
      set(${dir}_full "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
  endforeach()
  file(RELATIVE_PATH path "${from_full}" "${to_full}")
  if(path STREQUAL "")
    set(path ".")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

zerkon_relative_path(ZERKON_BIN_TO_LIB ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
zerkon_relative_path(ZERKON_BIN_TO_DATA ${CMAKE_INSTALL_BINDIR} ${ZERKON_INSTALL_DATADIR})
zerkon_relative_path(ZERKON_LIB_TO_COMPANIONS ${CMAKE_INSTALL_LIBDIR} ${ZERKON_INSTALL_COMPANIONDIR})

# Every target that `cmake --install` installs, so that whatever installs
# the tree (the installed-tree test) can have them built first. A part
# that installs a target of its own adds it with zerkon_installed_targets.
function(zerkon_installed_targets)
  set_property(GLOBAL APPEND PROPERTY ZERKON_INSTALLED_TARGETS ${ARGN})
endfunction()

# Installs programs into <bin>; installed, they find libOstrel.so.1 in <lib>.
function(zerkon_install_programs)
  zerkon_installed_targets(${ARGN})
  set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "\$ORIGIN/${ZERKON_BIN_TO_LIB}")
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endfunction()

# Installs the workers and the compiler module into the library's private
# folder. They carry the engine inside them and need no search path.
function(zerkon_install_companions)
  zerkon_installed_targets(${ARGN})
  set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "")
  install(TARGETS ${ARGN}
          RUNTIME DESTINATION ${ZERKON_INSTALL_COMPANIONDIR} COMPONENT runtime
          LIBRARY DESTINATION ${ZERKON_INSTALL_COMPANIONDIR} COMPONENT runtime)
endfunction()
