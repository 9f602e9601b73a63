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
  if(NOT name STREQUAL "b2_timer.h" AND NOT name STREQUAL "b2_math.h")
    configure_file(${header} ${ZS_BOX2D_INCLUDE}/box2d/${name} COPYONLY)
  endif()
endforeach()
# Box2D's rotations and angles take the game's own trigonometry, so that a body turns by the same
# bits on every processor and in the browser. The math header is the only place the library's
# simulation reaches for sinf, cosf and atan2f (the revolute joint's debug drawing and the rope,
# which the game does not use, keep the C library's); a source whose header no longer reads as
# expected stops the build instead of quietly keeping the C library's.
file(READ ${ZS_BOX2D_SOURCE}/include/box2d/b2_math.h ZS_B2_MATH)
set(ZS_B2_MATH_EDITS
  "#include <math.h>\n" "#include <math.h>\n#include \"SimMath.h\"\n"
  "atan2f(y, x)" "eng::sim::Atan2(y, x)"
  "sinf(angle)" "eng::sim::Sin(angle)"
  "cosf(angle)" "eng::sim::Cos(angle)")
while(ZS_B2_MATH_EDITS)
  list(POP_FRONT ZS_B2_MATH_EDITS from to)
  string(FIND "${ZS_B2_MATH}" "${from}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "Box2D's b2_math.h has no '${from}' to route through the game's trigonometry")
  endif()
  string(REPLACE "${from}" "${to}" ZS_B2_MATH "${ZS_B2_MATH}")
endwhile()
string(REGEX MATCH "[^a-z_](sinf|cosf|atan2f|tanf|expf|logf|powf)\\(" leftover "${ZS_B2_MATH}")
if(leftover)
  message(FATAL_ERROR "Box2D's b2_math.h still calls the C library: ${leftover}")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/box2d/b2_math.h.new "${ZS_B2_MATH}")
configure_file(${CMAKE_BINARY_DIR}/box2d/b2_math.h.new ${ZS_BOX2D_INCLUDE}/box2d/b2_math.h COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/box2d/b2_timer.h ${ZS_BOX2D_INCLUDE}/box2d/b2_timer.h COPYONLY)

file(GLOB_RECURSE ZS_BOX2D_SOURCES ${ZS_BOX2D_SOURCE}/src/*.cpp)
list(FILTER ZS_BOX2D_SOURCES EXCLUDE REGEX "/b2_timer\\.cpp$")
add_library(box2d STATIC ${ZS_BOX2D_SOURCES})
add_library(box2d::box2d ALIAS box2d)
# Engine/core for SimMath.h alone (header only, it needs nothing of the engine).
target_include_directories(box2d PUBLIC ${ZS_BOX2D_INCLUDE} ${CMAKE_SOURCE_DIR}/Engine/core
                           PRIVATE ${ZS_BOX2D_SOURCE}/src)
message(STATUS "Box2D from ${ZS_BOX2D_SOURCE}")
