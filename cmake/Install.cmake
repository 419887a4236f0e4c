# Installation mirrors the program folder of the build: <prefix>/lib/MorvaneVideoDownloader
# holds the executables with Data/, Tools/, langs.txt and changelog.txt beside them (the
# program finds its files next to its executable), and <prefix>/bin gets links to the
# executables. Tools/ keeps its links to the system's engines.
include(GNUInstallDirs)
set(MVD_INSTALL_APP_DIR ${CMAKE_INSTALL_LIBDIR}/MorvaneVideoDownloader)

install(DIRECTORY ${MVD_APP_DIR}/ DESTINATION ${MVD_INSTALL_APP_DIR} USE_SOURCE_PERMISSIONS
  PATTERN "*.tmp" EXCLUDE)

foreach(program MorvaneVideoDownloader morvane)
  if(TARGET ${program})
    install(CODE "
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(REMOVE \"\${link}\")
      file(CREATE_LINK \"../${MVD_INSTALL_APP_DIR}/${program}\" \"\${link}\" SYMBOLIC)
      message(STATUS \"Installing: \${link}\")")
  endif()
endforeach()

# A menu entry that also opens project files.
if(TARGET MorvaneVideoDownloader)
  file(WRITE ${CMAKE_BINARY_DIR}/MorvaneVideoDownloader.desktop
"[Desktop Entry]
Type=Application
Name=Morvane Video Downloader
Comment=Download videos with yt-dlp and FFmpeg
Exec=${CMAKE_INSTALL_FULL_BINDIR}/MorvaneVideoDownloader %f
Terminal=false
Categories=Network;AudioVideo;
MimeType=application/x-morvane-project;
")
  install(FILES ${CMAKE_BINARY_DIR}/MorvaneVideoDownloader.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
