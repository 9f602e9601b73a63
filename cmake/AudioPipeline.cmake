# Sounds: every Assets/Audio/*.json definition is rendered by our synthesiser (tools/synth) to
# ${ZS_DATA_DIR}/Audio/<name>.wav. One command per sound, so Ninja renders them in parallel and
# only the definitions that changed (or all of them, when the synthesiser changes) are redone.
file(GLOB ZS_AUDIO_DEFINITIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Assets/Audio/*.json)
set(ZS_AUDIO_DIR ${ZS_DATA_DIR}/Audio)
set(ZS_AUDIO_FILES)
foreach(definition ${ZS_AUDIO_DEFINITIONS})
  get_filename_component(sound ${definition} NAME_WLE)
  set(wav ${ZS_AUDIO_DIR}/${sound}.wav)
  add_custom_command(
    OUTPUT ${wav}
    COMMAND $<TARGET_FILE:zs_synth> ${definition} --out ${ZS_AUDIO_DIR}
    DEPENDS zs_synth ${definition}
    COMMENT "Synthesising ${sound}.wav"
    VERBATIM)
  list(APPEND ZS_AUDIO_FILES ${wav})
endforeach()
add_custom_target(audio_data DEPENDS ${ZS_AUDIO_FILES})
list(APPEND ZS_DATA_DEPENDS audio_data)
