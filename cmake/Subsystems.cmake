# One static library per subsystem folder, named vt_<folder>. Sources are every .cpp in the
# folder; a folder without sources yet becomes an interface library so the link graph stays whole.
function(vt_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(vt_${name} STATIC ${srcs})
    target_include_directories(vt_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(vt_${name} PUBLIC ${ARG_DEPS})
    target_compile_definitions(vt_${name} PRIVATE VT_BUILD_TAG="${VT_BUILD_TAG}")
    set_property(GLOBAL APPEND PROPERTY VT_STATIC_LIBS vt_${name})
  else()
    add_library(vt_${name} INTERFACE)
    target_include_directories(vt_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(vt_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every subsystem library, in a rescanned link group: the design's arrows point down, but a few
# calls go up through neighbour services (the bike asks the AI for a line, the shell calls menus).
function(vt_link_all target)
  get_property(libs GLOBAL PROPERTY VT_STATIC_LIBS)
  if(libs)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${libs}>")
  endif()
endfunction()
