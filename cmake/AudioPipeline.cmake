# Sounds: every Assets/Audio/*.json definition is rendered by our synthesiser (tools/synth) to
# ${CMAKE_BINARY_DIR}/sound/<name>.wav, then encoded as Ogg Vorbis to ${ZS_DATA_DIR}/Audio/<name>.ogg,
# which is what the game ships and plays. One command per sound, so Ninja renders them in parallel and
# only the definitions that changed (or all of them, when the synthesiser changes) are redone. The WAVs
# stay in the build folder: the sound test compares the loudness of each pair.
find_program(ZS_OGGENC oggenc)
if(NOT ZS_OGGENC)
  message(FATAL_ERROR "oggenc was not found; it encodes the game's sounds. "
                      "Install it with: apt-get install vorbis-tools")
endif()
# Vorbis quality (-1 to 10): effects are short and mono, so a higher setting costs little; the music
# is most of the download.
set(ZS_OGG_EFFECT_QUALITY 3 CACHE STRING "Vorbis quality of the sound effects")
set(ZS_OGG_MUSIC_QUALITY 2 CACHE STRING "Vorbis quality of the music")

file(GLOB ZS_AUDIO_DEFINITIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Assets/Audio/*.json)
set(ZS_AUDIO_DIR ${ZS_DATA_DIR}/Audio)
set(ZS_SOUND_WAV_DIR ${CMAKE_BINARY_DIR}/sound)
# Older builds wrote the WAVs into the data folder, which would ship them beside the Ogg files.
file(GLOB ZS_STALE_WAVS ${ZS_AUDIO_DIR}/*.wav)
if(ZS_STALE_WAVS)
  file(REMOVE ${ZS_STALE_WAVS})
endif()
set(ZS_AUDIO_FILES)
foreach(definition ${ZS_AUDIO_DEFINITIONS})
  get_filename_component(sound ${definition} NAME_WLE)
  set(wav ${ZS_SOUND_WAV_DIR}/${sound}.wav)
  set(ogg ${ZS_AUDIO_DIR}/${sound}.ogg)
  set(quality ${ZS_OGG_EFFECT_QUALITY})
  if(sound MATCHES "^music_")
    set(quality ${ZS_OGG_MUSIC_QUALITY})
  endif()
  add_custom_command(
    OUTPUT ${wav}
    COMMAND $<TARGET_FILE:zs_synth> ${definition} --out ${ZS_SOUND_WAV_DIR}
    DEPENDS zs_synth ${definition}
    COMMENT "Synthesising ${sound}.wav"
    VERBATIM)
  # A fixed stream serial number: the same WAV always gives the same bytes.
  add_custom_command(
    OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZS_AUDIO_DIR}
    COMMAND ${ZS_OGGENC} --quiet --quality=${quality} --serial=1 --output=${ogg}.tmp ${wav}
    COMMAND ${CMAKE_COMMAND} -E rename ${ogg}.tmp ${ogg}
    DEPENDS ${wav}
    COMMENT "Encoding ${sound}.ogg"
    VERBATIM)
  list(APPEND ZS_AUDIO_FILES ${ogg})
endforeach()
add_custom_target(audio_data DEPENDS ${ZS_AUDIO_FILES})
list(APPEND ZS_DATA_DEPENDS audio_data)
