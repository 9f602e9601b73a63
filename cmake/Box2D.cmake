# Box2D, built with the game as a static library from Debian 12's source package, the same source
# for the desktop and the browser, with the game's compiler flags and without Box2D's profiling
# timers. The source is fetched once into ZS_SOURCE_CACHE (inside the source tree, so that the
# browser build's chroot sees it too) and serves every preset.
set(ZS_SOURCE_CACHE ${CMAKE_SOURCE_DIR}/build/sources CACHE PATH "Debian source packages the game builds")

file(GLOB ZS_BOX2D_SOURCE LIST_DIRECTORIES true ${ZS_SOURCE_CACHE}/box2d-[0-9]*)
if(NOT ZS_BOX2D_SOURCE)
  if(EMSCRIPTEN)
    message(FATAL_ERROR "No Box2D source in ${ZS_SOURCE_CACHE}: configure the desktop build first "
                        "(cmake --preset release fetches it), or run make web")
  endif()
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/debian-source.sh ${ZS_SOURCE_CACHE} box2d
                  OUTPUT_VARIABLE ZS_BOX2D_SOURCE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "Could not fetch Debian's Box2D source into ${ZS_SOURCE_CACHE}")
  endif()
endif()
list(GET ZS_BOX2D_SOURCE 0 ZS_BOX2D_SOURCE)

# Box2D's headers as the game sees them, with the timer header swapped for ours: every file,
# Box2D's and the game's, then sees one and the same timer.
set(ZS_BOX2D_INCLUDE ${CMAKE_BINARY_DIR}/box2d/include)
file(GLOB ZS_BOX2D_HEADERS ${ZS_BOX2D_SOURCE}/include/box2d/*.h)
foreach(header ${ZS_BOX2D_HEADERS})
  get_filename_component(name ${header} NAME)
  if(NOT name STREQUAL "b2_timer.h")
    configure_file(${header} ${ZS_BOX2D_INCLUDE}/box2d/${name} COPYONLY)
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/box2d/b2_timer.h ${ZS_BOX2D_INCLUDE}/box2d/b2_timer.h COPYONLY)

file(GLOB_RECURSE ZS_BOX2D_SOURCES ${ZS_BOX2D_SOURCE}/src/*.cpp)
list(FILTER ZS_BOX2D_SOURCES EXCLUDE REGEX "/b2_timer\\.cpp$")
add_library(box2d STATIC ${ZS_BOX2D_SOURCES})
add_library(box2d::box2d ALIAS box2d)
target_include_directories(box2d PUBLIC ${ZS_BOX2D_INCLUDE} PRIVATE ${ZS_BOX2D_SOURCE}/src)
message(STATUS "Box2D from ${ZS_BOX2D_SOURCE}")
