# Art pipeline: every Assets/Art/**/*.svg is rasterised with rsvg-convert, then zs_atlas packs the
# pictures into ${ZS_DATA_DIR}/Atlases/atlas_<n>.png (with an LZ4 copy, atlas_<n>.lz4, that the desktop
# game reads faster) and atlas.json. Included by Assets/CMakeLists.txt.
# Only changed SVGs are rasterised again; the packer runs whenever any picture, the sprite list or a scene
# file changes.

find_program(ZS_RSVG_CONVERT rsvg-convert)
if(NOT ZS_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert was not found; it rasterises the game's art. "
                      "Install it with: apt-get install librsvg2-bin")
endif()
find_program(ZS_OPTIPNG optipng)
if(NOT ZS_OPTIPNG)
  message(FATAL_ERROR "optipng was not found; it recompresses the atlas pages. "
                      "Install it with: apt-get install optipng")
endif()
if(NOT TARGET zs_atlas)
  message(FATAL_ERROR "The zs_atlas tool (tools/atlas) must be added before the art pipeline.")
endif()

# 1 renders the art at its authored size (world sprites at 128 pixels per unit, UI at 1920x1080).
set(ZS_ART_SCALE 1 CACHE STRING "Zoom applied when rasterising the art (0.5 for a half-resolution build)")
# The match camera shows 14 units over the screen's height, about 77 pixels per unit on a 1080-pixel
# screen, so the sprites that only ever appear in the world (maps, zombies, effects, pickups,
# projectiles, the characters' bodies and held weapons) are rasterised at 80 pixels per unit instead
# of 128: the same look at a third of the texture memory. Interface art keeps ZS_ART_SCALE.
set(ZS_WORLD_ART_SCALE 0.625 CACHE STRING "Zoom for the sprites that only appear in the world")
set(ZS_WORLD_ART_PATTERN "^(maps|zombies|fx|pickups|projectiles)/|^characters/.*_(pistol|rifle|melee|barrel|dead_[0-9]+)$|^weapons/held_")

set(ZS_ART_SOURCE_DIR ${CMAKE_SOURCE_DIR}/Assets/Art)
set(ZS_ART_RASTER_DIR ${CMAKE_BINARY_DIR}/art)
set(ZS_ATLAS_DIR ${ZS_DATA_DIR}/Atlases)

file(GLOB_RECURSE ZS_ART_SVGS CONFIGURE_DEPENDS ${ZS_ART_SOURCE_DIR}/*.svg)
list(SORT ZS_ART_SVGS)
if(NOT ZS_ART_SVGS)
  message(FATAL_ERROR "No SVG art found under ${ZS_ART_SOURCE_DIR}")
endif()

set(ZS_ART_PNGS)
set(ZS_ART_NAMES)
foreach(svg IN LISTS ZS_ART_SVGS)
  file(RELATIVE_PATH relative ${ZS_ART_SOURCE_DIR} ${svg})
  string(REGEX REPLACE "\\.svg$" "" name "${relative}")
  set(png ${ZS_ART_RASTER_DIR}/${name}.png)
  set(zoom ${ZS_ART_SCALE})
  if(name MATCHES "${ZS_WORLD_ART_PATTERN}")
    set(zoom ${ZS_WORLD_ART_SCALE})
  endif()
  get_filename_component(png_dir ${png} DIRECTORY)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${ZS_RSVG_CONVERT} --zoom=${zoom} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising art ${relative}"
    VERBATIM)
  list(APPEND ZS_ART_PNGS ${png})
  list(APPEND ZS_ART_NAMES ${name})
endforeach()

# Pages are packed per scene from the sprites its data names: the match's first, so that the sprites both
# scenes use (buttons, panels) ride on the match's pages and the match loads nothing of the menu's.
set(ZS_ART_SCENES ${CMAKE_SOURCE_DIR}/Assets/Scenes/scene1.json ${CMAKE_SOURCE_DIR}/Assets/Scenes/scene0.json)
file(GLOB_RECURSE ZS_ART_SCENE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Assets/Scenes/*.json)
set(ZS_ART_SCENE_ARGS)
foreach(scene IN LISTS ZS_ART_SCENES)
  list(APPEND ZS_ART_SCENE_ARGS --scene ${scene})
endforeach()

# The sprite list only changes on disk when a sprite is added or removed, so the packer reruns then too.
list(JOIN ZS_ART_NAMES "\n" zs_art_list_text)
set(ZS_ART_LIST ${ZS_ART_RASTER_DIR}/sprites.txt)
file(CONFIGURE OUTPUT ${ZS_ART_LIST} CONTENT "${zs_art_list_text}\n" @ONLY)

add_custom_command(
  OUTPUT ${ZS_ATLAS_DIR}/atlas.json
  COMMAND $<TARGET_FILE:zs_atlas>
          --list ${ZS_ART_LIST}
          --svg-root ${ZS_ART_SOURCE_DIR}
          --png-root ${ZS_ART_RASTER_DIR}
          --out ${ZS_ATLAS_DIR}
          --scale ${ZS_ART_SCALE}
          --max-size 2048
          --padding 2
          ${ZS_ART_SCENE_ARGS}
  # The pages are recompressed losslessly (a sixth smaller than the packer's own PNG writer makes them,
  # and the browser build downloads every byte), each page beside the others.
  COMMAND sh -c "find \"$0\" -maxdepth 1 -name 'atlas_*.png' -print0 | xargs -0 -n1 -P4 \"$1\" -quiet -o2 -strip all"
          ${ZS_ATLAS_DIR} ${ZS_OPTIPNG}
  DEPENDS zs_atlas ${ZS_ART_LIST} ${ZS_ART_PNGS} ${ZS_ART_SVGS} ${ZS_ART_SCENE_FILES}
  COMMENT "Packing the art atlases"
  VERBATIM)
add_custom_target(art_data DEPENDS ${ZS_ATLAS_DIR}/atlas.json)

list(APPEND ZS_DATA_DEPENDS art_data)
