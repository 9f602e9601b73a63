# The browser build (emscripten, inside the web toolchain's chroot: see web/toolchain.sh).
# It builds the engine and the game's components exactly as the desktop build does, links them into
# index.html/.js/.wasm with our shell page, and packs the desktop build's data folder into index.data
# (the art and sound tools are desktop programs, so the browser build takes what they made).

set(ZS_WEB_DATA_DIR ${CMAKE_SOURCE_DIR}/build/release/data
    CACHE PATH "Data folder made by the desktop build (make web builds it first)")
if(NOT EXISTS ${ZS_WEB_DATA_DIR}/Atlases/atlas.json)
  message(FATAL_ERROR "No game data in ${ZS_WEB_DATA_DIR}: build the desktop data first "
                      "(cmake --build --preset release --target game_data), or run make web")
endif()

# The wasm libraries are static-only; the engine names them as the desktop packages do.
foreach(library SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${library}::${library})
    add_library(${library}::${library} ALIAS ${library}::${library}-static)
  endif()
endforeach()

# Wasm exceptions: the engine catches JSON errors, and these cost nothing until one is thrown.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
include(${CMAKE_CURRENT_LIST_DIR}/Box2D.cmake)

add_subdirectory(Engine)
add_subdirectory(Assets)

set(ZS_WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(zombie-shooter Assets/Main.cpp)
target_link_libraries(zombie-shooter PRIVATE GameScripts)
target_compile_definitions(zombie-shooter PRIVATE ZS_VERSION="${PROJECT_VERSION}")
zs_warnings(zombie-shooter)
set_target_properties(zombie-shooter PROPERTIES OUTPUT_NAME index SUFFIX .html
                                                RUNTIME_OUTPUT_DIRECTORY ${ZS_WEB_SITE})
file(GLOB_RECURSE ZS_WEB_DATA_FILES CONFIGURE_DEPENDS ${ZS_WEB_DATA_DIR}/*)
set(ZS_WEB_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)
set(ZS_WEB_PRE_JS ${CMAKE_SOURCE_DIR}/web/platform.js)
set_property(TARGET zombie-shooter APPEND PROPERTY LINK_DEPENDS ${ZS_WEB_SHELL} ${ZS_WEB_PRE_JS} ${ZS_WEB_DATA_FILES})
target_link_options(zombie-shooter PRIVATE
  --shell-file ${ZS_WEB_SHELL}
  --pre-js ${ZS_WEB_PRE_JS}
  --preload-file ${ZS_WEB_DATA_DIR}@/data
  # The browser reads the PNG pages; their LZ4 copies are for the desktop.
  "--exclude-file=*.lz4"
  # A browser tab has no window of its own to put an icon on (the site's manifest has its icons).
  "--exclude-file=*/Icons/*"
  -lidbfs.js
  -sENVIRONMENT=web
  -sMINIFY_HTML=0 # the minifier is not packaged
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  # A Box2D world is about 100 KB and lives on the stack in places; the default 64 KB is too small.
  -sSTACK_SIZE=1MB
  # SDL2 built outside emscripten's ports calls the first two from its JavaScript side.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall','$UTF8ToString','$ccall']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','addRunDependency','removeRunDependency']")

# The match-frame benchmark in wasm, to set beside the desktop figure (make bench-web). Google Benchmark
# is only in the toolchain after `web/toolchain.sh setup-bench`.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(zs_bench_web ${CMAKE_SOURCE_DIR}/bench/MatchFrameBench.cpp)
  target_include_directories(zs_bench_web PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(zs_bench_web PRIVATE GameScripts benchmark::benchmark benchmark::benchmark_main)
  zs_warnings(zs_bench_web)
  target_link_options(zs_bench_web PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=1MB)
endif()
