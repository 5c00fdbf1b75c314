# Where `cmake --install` puts the program, and the Debian package made from it.
#
# Two layouts:
# - DORVA_SHOP_LAYOUT=ON (./scripts/run): everything in the prefix itself, which is the shop
#   folder: dorva, dorva-admin and the templates side by side with DORVA.mdb.
# - OFF (the default, and the package): the usual system places from GNUInstallDirs, the
#   programs in bin/, templates in share/dorva/, a menu entry, an icon and AppStream data.
#   Installed this way the program works in the user's shop folder, ~/DORVA, and finds the
#   templates it came with through the path from bin/ to share/dorva/.
option(DORVA_SHOP_LAYOUT "Install into the prefix as one shop folder (scripts/run)" OFF)

include(GNUInstallDirs)

set(DORVA_APP_ID org.dorva.dorva)

if(DORVA_SHOP_LAYOUT)
  set(DORVA_INSTALL_BINDIR .)
  set(DORVA_INSTALL_DATADIR .)
else()
  set(DORVA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(DORVA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/dorva)
  file(RELATIVE_PATH dorva_shared_from_program /p/${DORVA_INSTALL_BINDIR} /p/${DORVA_INSTALL_DATADIR})
  target_compile_definitions(dorva_common PRIVATE DORVA_SHARED_FROM_PROGRAM="${dorva_shared_from_program}")
endif()

foreach(program dorva dorva-admin)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${DORVA_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${report_templates} DESTINATION ${DORVA_INSTALL_DATADIR})

if(NOT DORVA_SHOP_LAYOUT)
  set(dorva_data ${PROJECT_SOURCE_DIR}/data)
  install(FILES ${dorva_data}/${DORVA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${dorva_data}/${DORVA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${dorva_data}/icons/${DORVA_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 48 128 256)
    install(FILES ${dorva_data}/icons/${DORVA_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${DORVA_APP_ID}.png)
  endforeach()
  set(dorva_docdir ${CMAKE_INSTALL_DATADIR}/doc/dorva)
  install(FILES ${dorva_data}/copyright ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_SOURCE_DIR}/docs/report-templates.md
          DESTINATION ${dorva_docdir})

  # The manual pages and the changelog, compressed as Debian keeps them: gzip -9 without a
  # name or time of its own, so the same source makes the same bytes. The package's version
  # has no Debian revision (a native package), so its changelog is changelog.gz.
  find_program(DORVA_GZIP gzip REQUIRED)
  set(dorva_compressed)
  foreach(page dorva.1 dorva-admin.1)
    list(APPEND dorva_compressed ${dorva_data}/man/${page})
  endforeach()
  list(APPEND dorva_compressed ${dorva_data}/changelog)
  set(dorva_gz_outputs)
  foreach(source ${dorva_compressed})
    get_filename_component(name ${source} NAME)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${out}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
                       COMMAND ${DORVA_GZIP} -9 -n -c ${source} > ${out}
                       DEPENDS ${source} VERBATIM)
    list(APPEND dorva_gz_outputs ${out})
  endforeach()
  add_custom_target(dorva_packaging_files ALL DEPENDS ${dorva_gz_outputs})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/dorva.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/dorva-admin.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${dorva_docdir})

  # What a stripped program still carries of its compiler's notes, as Debian's tools drop it.
  if(CMAKE_OBJCOPY)
    foreach(program dorva dorva-admin)
      install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DORVA_INSTALL_BINDIR}/${program}\")")
    endforeach()
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME dorva)
  set(CPACK_PACKAGE_VENDOR "DORVA authors")
  set(CPACK_PACKAGE_CONTACT "DORVA authors <dorva@example.org>")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "goods, sales and stock of a small shop")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
      "DORVA keeps a small shop's goods list, records sales line by line with their\n"
      "stock reduction and prints the goods list and the report of one sale, in\n"
      "Indonesian. All data is one SQLite file in the user's shop folder, ~/DORVA.\n"
      "dorva-admin brings goods in and out as CSV and makes consistent backups.")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "DORVA authors <dorva@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends comes from the libraries the programs really link (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mdbtools, sqlite3")
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
endif()
