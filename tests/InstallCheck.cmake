# Installs the build into a scratch prefix and starts the installed game from elsewhere: it has to
# find its data under share/ (no data folder beside an installed binary), and the menu entry and
# icons have to land where desktops look. Run by ctest with -DBUILD=<build dir> -DSTAGE=<scratch dir>.
file(REMOVE_RECURSE ${STAGE})
set(prefix ${STAGE}/usr/local)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()

foreach(file bin/zombie-shooter share/zombie-shooter/Scenes/scene0.json share/zombie-shooter/Text/en.json share/zombie-shooter/Atlases/atlas.json
             share/zombie-shooter/Audio/music_menu.ogg share/applications/zombie-shooter.desktop
             share/icons/hicolor/scalable/apps/zombie-shooter.svg share/icons/hicolor/48x48/apps/zombie-shooter.png
             share/man/man6/zombie-shooter.6.gz share/metainfo/io.github.zombie_shooter.metainfo.xml
             share/doc/zombie-shooter/LICENSE share/doc/zombie-shooter/LICENSE.fonts-dejavu)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/bin/data)
  message(FATAL_ERROR "a data folder was installed beside the binary")
endif()

file(WRITE ${STAGE}/run.jsonl "{\"t\":0.5,\"texts\":true}\n{\"t\":1,\"quit\":true}\n")
execute_process(COMMAND ${prefix}/bin/zombie-shooter --headless --seed 7 --profile ${STAGE}/profile.txt
                        --script ${STAGE}/run.jsonl
                WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0 OR NOT out MATCHES "\"texts\":\\[\\{")
  message(FATAL_ERROR "the installed game did not start its menu (exit ${ran}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${STAGE})
