# The Debian package: what a distribution package carries beyond the program folder
# (AppStream metainfo, man pages, shell completions, the documents Debian asks for) and the
# CPack settings. CPack packs whatever the install rules install, so anything another part
# of the build installs (a desktop entry's handlers, browser manifests, ...) joins the package
# without a change here.

set(MVD_HOMEPAGE_URL "https://morvane.org" CACHE STRING "Home page named in the package and the metainfo")
set(MVD_SCREENSHOT_BASE_URL "${MVD_HOMEPAGE_URL}/docs" CACHE STRING
    "Address under which the docs/ folder of the sources is published (screenshots of the metainfo)")
set(MVD_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX name of the program's licence")
set(MVD_PACKAGE_MAINTAINER "Morvane developers <packages@morvane.org>" CACHE STRING "Maintainer of the package")
set(MVD_METAINFO_ID "org.morvane.VideoDownloader")

set(_pkg_out ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${_pkg_out})

# The release of the metainfo comes from the changelog shipped beside the program: its
# "- " lines become the release notes, its date is the changelog's last change.
file(READ ${CMAKE_SOURCE_DIR}/data/changelog.txt _changelog)
file(TIMESTAMP ${CMAKE_SOURCE_DIR}/data/changelog.txt MVD_RELEASE_DATE "%Y-%m-%d" UTC)
string(REPLACE "&" "&amp;" _changelog "${_changelog}")
string(REPLACE "<" "&lt;" _changelog "${_changelog}")
string(REPLACE ">" "&gt;" _changelog "${_changelog}")
string(REGEX MATCHALL "(^|\n)- [^\n]*" _items "${_changelog}")
set(MVD_RELEASE_NOTES "        <ul>\n")
foreach(_item IN LISTS _items)
  string(REGEX REPLACE "^\n?- " "" _item "${_item}")
  string(APPEND MVD_RELEASE_NOTES "          <li>${_item}</li>\n")
endforeach()
string(APPEND MVD_RELEASE_NOTES "        </ul>")
configure_file(${CMAKE_SOURCE_DIR}/data/package/morvane-video-downloader.metainfo.xml.in
               ${_pkg_out}/${MVD_METAINFO_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/package/copyright ${_pkg_out}/copyright @ONLY)

# Man pages and the Debian changelog are shipped compressed, reproducibly (no name, no time).
find_program(MVD_GZIP gzip REQUIRED)
string(TIMESTAMP _now "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${_pkg_out}/changelog.in
  "morvane-video-downloader (${PROJECT_VERSION}) stable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}, see /usr/lib/morvane-video-downloader/changelog.txt.\n\n"
  " -- ${MVD_PACKAGE_MAINTAINER}  @MVD_CHANGELOG_DATE@\n")
file(TIMESTAMP ${CMAKE_SOURCE_DIR}/data/changelog.txt MVD_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${_pkg_out}/changelog.in ${_pkg_out}/changelog @ONLY)
set(_gz_files)
foreach(_src IN ITEMS ${CMAKE_SOURCE_DIR}/data/man/morvane.1 ${CMAKE_SOURCE_DIR}/data/man/morvane-video-downloader.1
                      ${_pkg_out}/changelog)
  get_filename_component(_name ${_src} NAME)
  add_custom_command(OUTPUT ${_pkg_out}/${_name}.gz
    COMMAND ${MVD_GZIP} -9 -n -c ${_src} > ${_pkg_out}/${_name}.gz
    DEPENDS ${_src} VERBATIM)
  list(APPEND _gz_files ${_pkg_out}/${_name}.gz)
endforeach()
add_custom_target(mvd_package_files ALL DEPENDS ${_gz_files})

install(FILES ${_pkg_out}/${MVD_METAINFO_ID}.metainfo.xml DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/metainfo)
install(FILES ${_pkg_out}/morvane.1.gz ${_pkg_out}/morvane-video-downloader.1.gz
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/completions/morvane.bash
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/bash-completion/completions RENAME morvane)
install(FILES ${CMAKE_SOURCE_DIR}/data/completions/_morvane
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/data/completions/morvane.fish
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/fish/vendor_completions.d)
install(FILES ${_pkg_out}/copyright ${_pkg_out}/changelog.gz
        DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/doc/${MVD_INSTALL_NAME})

# The icon in the other hicolor sizes menus, panels and software centres ask for (the
# program's own install rules bring 48, 128 and 256 and the scalable one).
foreach(size 16 22 24 32 64 512)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${MVD_INSTALL_NAME}-${size}.png
          DESTINATION ${MVD_INSTALL_SHARE_SUBDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${MVD_INSTALL_NAME}.png)
endforeach()

# CPack: cpack -G DEB in the build folder (scripts/package does it).
set(CPACK_PACKAGE_NAME ${MVD_INSTALL_NAME})
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MVD_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download videos, playlists and channels and convert them")
set(CPACK_PACKAGE_DESCRIPTION
  "A window and a headless program in front of the download engines yt-dlp and\n"
  "youtube-dl and of FFmpeg. Each pasted video becomes a row with its thumbnail,\n"
  "title and duration and is downloaded in the format, subtitle language and\n"
  "conversion chosen for it, one by one or many in parallel. Playlists, channels\n"
  "and feeds can be followed, and whole lists are kept in project files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MVD_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the linked libraries do not say: the engines, the libraries loaded at their first use
# (libsecret for the keyring, libcurl, libzip, libdbus), the Qt plugins the window loads at
# run time (the X11/Wayland platform, WebP thumbnails), the translations of Qt's own
# dialogs and the file-type databases the desktop files feed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "yt-dlp, ffmpeg, libsecret-1-0, libdbus-1-3, libcurl4, libzip4, qt6-qpa-plugins, qt6-image-formats-plugins, qt6-translations-l10n, shared-mime-info, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package's own test installs it on this machine and removes it again: as root, and
# only when asked for.
option(MVD_TEST_PACKAGE "Test the Debian package by installing it on this machine (needs root)" OFF)
if(MVD_TEST_PACKAGE AND MVD_BUILD_TESTS)
  add_test(NAME package_deb COMMAND ${CMAKE_SOURCE_DIR}/scripts/package --test)
  set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 1800 SKIP_RETURN_CODE 77 RUN_SERIAL ON)
endif()
