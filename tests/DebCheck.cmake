# Builds the Debian package (make deb), unpacks it into a scratch root without touching the system's
# package database, starts the unpacked game headless and has lintian look the package over.
# Run by ctest with -DBUILD=<build dir> -DSTAGE=<scratch dir>.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
execute_process(COMMAND cpack -G DEB -B ${STAGE}/out --config ${BUILD}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE packed OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB deb ${STAGE}/out/zombie-shooter_*.deb)
if(NOT packed EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack failed (${packed}):\n${out}\n${err}")
endif()

set(root ${STAGE}/root)
execute_process(COMMAND dpkg-deb -x ${deb} ${root} RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed (${unpacked})")
endif()
foreach(file games/zombie-shooter share/zombie-shooter/Scenes/scene0.json share/zombie-shooter/Text/en.json share/applications/zombie-shooter.desktop
             share/icons/hicolor/48x48/apps/zombie-shooter.png share/metainfo/io.github.zombie_shooter.metainfo.xml
             share/man/man6/zombie-shooter.6.gz share/doc/zombie-shooter/copyright
             share/doc/zombie-shooter/changelog.gz)
  if(NOT EXISTS ${root}/usr/${file})
    message(FATAL_ERROR "not in the package: /usr/${file}")
  endif()
endforeach()

file(WRITE ${STAGE}/run.jsonl "{\"t\":0.5,\"texts\":true}\n{\"t\":1,\"quit\":true}\n")
execute_process(COMMAND ${root}/usr/games/zombie-shooter --headless --seed 7 --profile ${STAGE}/profile.txt
                        --script ${STAGE}/run.jsonl
                WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0 OR NOT out MATCHES "\"texts\":\\[\\{")
  message(FATAL_ERROR "the packaged game did not start its menu (exit ${ran}):\n${out}\n${err}")
endif()

# Errors fail; warnings are known and listed in the README.
execute_process(COMMAND lintian --tag-display-limit 0 ${deb} RESULT_VARIABLE linted OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(out MATCHES "(^|\n)E: " OR NOT linted MATCHES "^[01]$")
  message(FATAL_ERROR "lintian found errors (exit ${linted}):\n${out}\n${err}")
endif()
message(STATUS "lintian:\n${out}")
file(REMOVE_RECURSE ${STAGE})
