# Copies the scene data, the text tables and the configuration into the game's data folder (the fonts are cut down and
# written there by FontPipeline.cmake).
# Run with: cmake -DSRC=<Assets> -DDST=<data> -P CopyData.cmake
if(NOT SRC OR NOT DST)
  message(FATAL_ERROR "CopyData.cmake needs -DSRC=<Assets> and -DDST=<data folder>")
endif()
file(REMOVE_RECURSE ${DST}/Scenes ${DST}/Text ${DST}/Config)
foreach(dir Scenes Text Config)
  if(EXISTS ${SRC}/${dir})
    file(COPY ${SRC}/${dir} DESTINATION ${DST})
  else()
    file(MAKE_DIRECTORY ${DST}/${dir})
  endif()
endforeach()
file(TOUCH ${DST}/.scenes.stamp)
