# Translations: translations/morvane_<language>.ts are kept by lupdate (target mvd_lupdate)
# and compiled by lrelease into the program folder's translations/, where the program loads
# them. translations/morvane.ts is the template a translation service starts a new
# language from.
find_program(MVD_LRELEASE NAMES lrelease lrelease-qt6
             HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}
             REQUIRED)
find_program(MVD_LUPDATE NAMES lupdate lupdate-qt6
             HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})

file(GLOB MVD_TS_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/morvane_*.ts)
file(MAKE_DIRECTORY ${MVD_APP_DIR}/translations)
set(MVD_QM_FILES)
foreach(ts ${MVD_TS_FILES})
  get_filename_component(name ${ts} NAME_WE)
  set(qm ${MVD_APP_DIR}/translations/${name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${MVD_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Compiling the translation ${name}")
  list(APPEND MVD_QM_FILES ${qm})
endforeach()
add_custom_target(mvd_translations ALL DEPENDS ${MVD_QM_FILES})
install(FILES ${MVD_QM_FILES} DESTINATION ${MVD_INSTALL_APP_SUBDIR}/translations)

if(MVD_LUPDATE)
  add_custom_target(mvd_lupdate
    COMMAND ${MVD_LUPDATE} -silent -locations none -no-obsolete -source-language en_US
            ${CMAKE_SOURCE_DIR}/src -ts ${CMAKE_SOURCE_DIR}/translations/morvane.ts ${MVD_TS_FILES}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Bringing the translations up to date with the sources"
    VERBATIM)
endif()
