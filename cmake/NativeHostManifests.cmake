# Install-time script: writes the native messaging host manifests of Chromium, Chrome and
# Firefox, which name the host by its final absolute path (known only now: --prefix and
# DESTDIR). Set before it runs: MVD_NATIVE_HOST_NAME, MVD_NATIVE_HOST_APP_SUBDIR,
# MVD_CHROMIUM_EXTENSION_ID, MVD_FIREFOX_EXTENSION_ID.

set(_prefix "${CMAKE_INSTALL_PREFIX}")
set(_root "$ENV{DESTDIR}${_prefix}")
if(_prefix STREQUAL "/usr")
  set(_etc "$ENV{DESTDIR}/etc")
else()
  set(_etc "${_root}/etc")
endif()

# A JSON string of the host's path: backslashes and quotes escaped.
set(_host "${_prefix}/${MVD_NATIVE_HOST_APP_SUBDIR}/morvane-native-host")
string(REPLACE "\\" "\\\\" _host "${_host}")
string(REPLACE "\"" "\\\"" _host "${_host}")

set(_head "{\n  \"name\": \"${MVD_NATIVE_HOST_NAME}\",\n  \"description\": \"Morvane Video Downloader\",\n  \"path\": \"${_host}\",\n  \"type\": \"stdio\",\n")
set(_chromium "${_head}  \"allowed_origins\": [\"chrome-extension://${MVD_CHROMIUM_EXTENSION_ID}/\"]\n}\n")
set(_firefox "${_head}  \"allowed_extensions\": [\"${MVD_FIREFOX_EXTENSION_ID}\"]\n}\n")

foreach(_dir "${_etc}/chromium/native-messaging-hosts" "${_etc}/opt/chrome/native-messaging-hosts")
  message(STATUS "Installing: ${_dir}/${MVD_NATIVE_HOST_NAME}.json")
  file(WRITE "${_dir}/${MVD_NATIVE_HOST_NAME}.json" "${_chromium}")
endforeach()
set(_dir "${_root}/lib/mozilla/native-messaging-hosts")
message(STATUS "Installing: ${_dir}/${MVD_NATIVE_HOST_NAME}.json")
file(WRITE "${_dir}/${MVD_NATIVE_HOST_NAME}.json" "${_firefox}")
