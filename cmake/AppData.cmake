# Lays the files that live beside the executable into the build's program folder.
file(MAKE_DIRECTORY ${MVD_APP_DIR}/Data ${MVD_APP_DIR}/Tools)

set(MVD_DATA_FILES)
foreach(f langs.txt changelog.txt)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/${f})
    add_custom_command(OUTPUT ${MVD_APP_DIR}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/${f} ${MVD_APP_DIR}/${f}
      DEPENDS ${CMAKE_SOURCE_DIR}/data/${f})
    list(APPEND MVD_DATA_FILES ${MVD_APP_DIR}/${f})
  endif()
endforeach()

file(GLOB MVD_STATE_IMAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/images/*.png)
foreach(img ${MVD_STATE_IMAGES})
  get_filename_component(name ${img} NAME)
  add_custom_command(OUTPUT ${MVD_APP_DIR}/Data/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${img} ${MVD_APP_DIR}/Data/${name}
    DEPENDS ${img})
  list(APPEND MVD_DATA_FILES ${MVD_APP_DIR}/Data/${name})
endforeach()

# The catalogue is kept as reviewed SQL and turned into data.db at build time.
if(EXISTS ${CMAKE_SOURCE_DIR}/data/catalogue.sql)
  find_program(SQLITE3_CLI sqlite3 REQUIRED)
  add_custom_command(OUTPUT ${MVD_APP_DIR}/Data/data.db
    COMMAND ${CMAKE_COMMAND} -E rm -f ${MVD_APP_DIR}/Data/data.db.tmp
    COMMAND ${SQLITE3_CLI} -bail ${MVD_APP_DIR}/Data/data.db.tmp < ${CMAKE_SOURCE_DIR}/data/catalogue.sql
    COMMAND ${CMAKE_COMMAND} -E rename ${MVD_APP_DIR}/Data/data.db.tmp ${MVD_APP_DIR}/Data/data.db
    DEPENDS ${CMAKE_SOURCE_DIR}/data/catalogue.sql
    COMMENT "Building the format catalogue")
  list(APPEND MVD_DATA_FILES ${MVD_APP_DIR}/Data/data.db)
endif()
# The warm engine server, run by the engine's own interpreter.
add_custom_command(OUTPUT ${MVD_APP_DIR}/Tools/warm-engine.py
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/src/core/engine/warm-engine.py ${MVD_APP_DIR}/Tools/warm-engine.py
  DEPENDS ${CMAKE_SOURCE_DIR}/src/core/engine/warm-engine.py)
list(APPEND MVD_DATA_FILES ${MVD_APP_DIR}/Tools/warm-engine.py)
add_custom_target(mvd_app_data ALL DEPENDS ${MVD_DATA_FILES})

# Tools/ holds links to the system's engines, found now, so the program folder
# works the same from the build tree and from an installation.
foreach(tool yt-dlp youtube-dl ffmpeg)
  string(MAKE_C_IDENTIFIER ${tool} var)
  find_program(MVD_SYSTEM_${var} ${tool} PATHS /usr/bin /usr/local/bin NO_CACHE)
  if(MVD_SYSTEM_${var})
    file(CREATE_LINK ${MVD_SYSTEM_${var}} ${MVD_APP_DIR}/Tools/${tool} SYMBOLIC)
  else()
    message(STATUS "${tool} not found; the program will report it at start")
  endif()
endforeach()
