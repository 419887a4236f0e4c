# Installation: the program folder (executable, Data/, Tools/, langs.txt, changelog.txt and
# the headless program) goes to <prefix>/lib/morvane-video-downloader, as the program finds
# everything beside its executable; <prefix>/bin gets relative symlinks to the two programs
# (the program resolves its own folder through the link). Desktop integration: a .desktop
# entry, the icon in the hicolor theme and the MIME type of the project files (*.mrq).

set(MVD_INSTALL_APP_SUBDIR "lib/morvane-video-downloader" CACHE STRING
    "Program folder below the installation prefix")
set(MVD_INSTALL_BIN_SUBDIR "bin")
set(MVD_INSTALL_SHARE_SUBDIR "share")
set(MVD_INSTALL_NAME "morvane-video-downloader")

if(TARGET MorvaneVideoDownloader)
  install(TARGETS MorvaneVideoDownloader RUNTIME DESTINATION ${MVD_INSTALL_APP_SUBDIR})
endif()
if(TARGET morvane)
  install(TARGETS morvane RUNTIME DESTINATION ${MVD_INSTALL_APP_SUBDIR})
endif()
if(TARGET webp2jpeg)
  install(TARGETS webp2jpeg RUNTIME DESTINATION ${MVD_INSTALL_APP_SUBDIR}/Tools)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/src/core/engine/warm-engine.py DESTINATION ${MVD_INSTALL_APP_SUBDIR}/Tools)
install(FILES ${MVD_APP_DIR}/langs.txt ${MVD_APP_DIR}/changelog.txt
        DESTINATION ${MVD_INSTALL_APP_SUBDIR} OPTIONAL)
install(DIRECTORY ${MVD_APP_DIR}/Data/ DESTINATION ${MVD_INSTALL_APP_SUBDIR}/Data
        FILES_MATCHING PATTERN "data.db" PATTERN "*.png")

# Desktop integration files.
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${MVD_INSTALL_NAME}.xml
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${MVD_INSTALL_NAME}.svg
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${MVD_INSTALL_NAME}-${size}.png
          DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${MVD_INSTALL_NAME}.png)
endforeach()

# Engine links: the same system engines the build folder links to (found at configure time).
set(MVD_INSTALL_ENGINE_LINKS "")
foreach(tool yt-dlp youtube-dl ffmpeg)
  string(MAKE_C_IDENTIFIER ${tool} var)
  if(MVD_SYSTEM_${var})
    list(APPEND MVD_INSTALL_ENGINE_LINKS "${tool}=${MVD_SYSTEM_${var}}")
  endif()
endforeach()

# Launchers in bin/: name=program in the program folder.
set(MVD_INSTALL_LAUNCHERS "${MVD_INSTALL_NAME}=MorvaneVideoDownloader")
if(TARGET morvane)
  list(APPEND MVD_INSTALL_LAUNCHERS "morvane=morvane")
endif()

# Links, launchers and the desktop entry are made at install time, when the final prefix
# (cmake --install --prefix) and DESTDIR are known.
install(CODE "
  set(_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(_root \"\$ENV{DESTDIR}\${_prefix}\")
  set(_app \"\${_root}/${MVD_INSTALL_APP_SUBDIR}\")
  set(_bin \"\${_root}/${MVD_INSTALL_BIN_SUBDIR}\")

  file(MAKE_DIRECTORY \"\${_app}/Tools\")
  foreach(_link ${MVD_INSTALL_ENGINE_LINKS})
    string(REGEX REPLACE \"=.*\" \"\" _name \"\${_link}\")
    string(REGEX REPLACE \"^[^=]*=\" \"\" _target \"\${_link}\")
    message(STATUS \"Installing: \${_app}/Tools/\${_name} -> \${_target}\")
    file(REMOVE \"\${_app}/Tools/\${_name}\")
    file(CREATE_LINK \"\${_target}\" \"\${_app}/Tools/\${_name}\" SYMBOLIC)
  endforeach()

  file(MAKE_DIRECTORY \"\${_bin}\")
  foreach(_l ${MVD_INSTALL_LAUNCHERS})
    string(REGEX REPLACE \"=.*\" \"\" _name \"\${_l}\")
    string(REGEX REPLACE \"^[^=]*=\" \"\" _exe \"\${_l}\")
    file(RELATIVE_PATH _rel \"\${_bin}\" \"\${_app}/\${_exe}\")
    message(STATUS \"Installing: \${_bin}/\${_name} -> \${_rel}\")
    file(REMOVE \"\${_bin}/\${_name}\")
    file(CREATE_LINK \"\${_rel}\" \"\${_bin}/\${_name}\" SYMBOLIC)
  endforeach()

  # Exec holds the launcher's final path (without DESTDIR), quoted when it needs to be.
  set(_exec \"\${_prefix}/${MVD_INSTALL_BIN_SUBDIR}/${MVD_INSTALL_NAME}\")
  if(NOT _exec MATCHES \"^[A-Za-z0-9/._+-]+\$\")
    string(REGEX REPLACE \"([\\\"`$\\\\\\\\])\" \"\\\\\\\\\\\\1\" _exec \"\${_exec}\")
    string(REPLACE \"%\" \"%%\" _exec \"\${_exec}\")
    string(REPLACE \"\\\\\" \"\\\\\\\\\" _exec \"\${_exec}\")
    set(_exec \"\\\"\${_exec}\\\"\")
  endif()
  set(MVD_DESKTOP_EXEC \"\${_exec}\")
  set(_desktop_dir \"\${_root}/${MVD_INSTALL_SHARE_SUBDIR}/applications\")
  message(STATUS \"Installing: \${_desktop_dir}/${MVD_INSTALL_NAME}.desktop\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/desktop/${MVD_INSTALL_NAME}.desktop.in\"
                 \"\${_desktop_dir}/${MVD_INSTALL_NAME}.desktop\" @ONLY)
")

# The install test needs every installed program built first, and knows where to find cmake.
if(TARGET e2e_test_install)
  foreach(t MorvaneVideoDownloader morvane webp2jpeg mvd_app_data)
    if(TARGET ${t})
      add_dependencies(e2e_test_install ${t})
    endif()
  endforeach()
  target_compile_definitions(e2e_test_install PRIVATE MVD_CMAKE_COMMAND="${CMAKE_COMMAND}"
                             MVD_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()
