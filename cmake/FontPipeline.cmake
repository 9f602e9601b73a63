# Fonts: Debian's DejaVu Sans, regular and bold, cut down with fonttools' pyftsubset to the characters
# the game's texts use (tools/fonts/glyphs.py collects them), into ${ZS_DATA_DIR}/Fonts. Included by
# Assets/CMakeLists.txt.
find_program(ZS_PYFTSUBSET pyftsubset)
if(NOT ZS_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset was not found; it cuts the game's fonts down. "
                      "Install it with: apt-get install fonttools")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZS_FONT_SOURCES /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(ZS_FONT_DIR ${ZS_DATA_DIR}/Fonts)
set(ZS_GLYPH_LIST ${CMAKE_BINARY_DIR}/fonts/glyphs.txt)
set(ZS_GLYPH_SOURCE_DIRS ${CMAKE_SOURCE_DIR}/Assets/Scenes ${CMAKE_SOURCE_DIR}/Assets/Text
                         ${CMAKE_SOURCE_DIR}/Assets/Config ${CMAKE_SOURCE_DIR}/Assets/Scripts
                         ${CMAKE_SOURCE_DIR}/Engine)
set(ZS_GLYPH_SOURCE_FILES)
foreach(dir IN LISTS ZS_GLYPH_SOURCE_DIRS)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.json ${dir}/*.txt ${dir}/*.tsv ${dir}/*.csv ${dir}/*.cpp
       ${dir}/*.h)
  list(APPEND ZS_GLYPH_SOURCE_FILES ${files})
endforeach()

# The list is rewritten only when the characters change, so an edit elsewhere re-cuts nothing.
add_custom_command(
  OUTPUT ${ZS_GLYPH_LIST}.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/fonts/glyphs.py --out ${ZS_GLYPH_LIST}
          ${ZS_GLYPH_SOURCE_DIRS}
  COMMAND ${CMAKE_COMMAND} -E touch ${ZS_GLYPH_LIST}.stamp
  BYPRODUCTS ${ZS_GLYPH_LIST}
  DEPENDS ${ZS_GLYPH_SOURCE_FILES} ${CMAKE_SOURCE_DIR}/tools/fonts/glyphs.py
  COMMENT "Collecting the characters of the game's texts"
  VERBATIM)

set(ZS_FONT_FILES)
foreach(source IN LISTS ZS_FONT_SOURCES)
  get_filename_component(name ${source} NAME)
  set(font ${ZS_FONT_DIR}/${name})
  # Kerning and the other layout features stay; so does the hinting, which small labels need.
  add_custom_command(
    OUTPUT ${font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZS_FONT_DIR}
    COMMAND ${ZS_PYFTSUBSET} ${source} --text-file=${ZS_GLYPH_LIST} --layout-features=* --output-file=${font}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${font}.tmp ${font}
    DEPENDS ${source} ${ZS_GLYPH_LIST}.stamp ${ZS_GLYPH_LIST}
    COMMENT "Cutting ${name} down to the game's characters"
    VERBATIM)
  list(APPEND ZS_FONT_FILES ${font})
endforeach()
add_custom_target(font_data DEPENDS ${ZS_FONT_FILES})
list(APPEND ZS_DATA_DEPENDS font_data)
