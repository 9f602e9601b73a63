# Writes OUT: a source file that includes every header the game's components include (SRC/Scripts/*.h
# and *.cpp, their quoted includes) and fails to compile when that pulled in SDL or the whole JSON
# library. Game code sees the engine through headers that forward-declare what they can, so a change
# to SDL or to the JSON library does not rebuild every component.
file(GLOB sources ${SRC}/Scripts/*.h ${SRC}/Scripts/*.cpp)
list(SORT sources)
set(includes)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^#include \"")
  list(APPEND includes ${lines})
endforeach()
list(REMOVE_DUPLICATES includes)
list(JOIN includes "\n" text)
string(APPEND text "
#if defined(SDL_stdinc_h_)
#error a header that game code includes pulls in SDL: declare what it needs ahead and include SDL in the .cpp
#endif
#if defined(INCLUDE_NLOHMANN_JSON_HPP_)
#error a header that game code includes pulls in the whole JSON library: nlohmann/json_fwd.hpp serves a header
#endif
")
# Rewritten only when it changes, so that the probe compiles again only then.
file(CONFIGURE OUTPUT ${OUT} CONTENT "${text}\n" @ONLY)
