# Qt's own texts in Indonesian (message-box buttons, the child windows' system menu, context
# menus, the PDF save and print dialogs): translations/dorva_id.ts, made into dorva_id.qm by
# lrelease from qt6-l10n-tools, built into the program as the resource :/i18n/dorva_id.qm and
# installed with the templates.
find_program(DORVA_LRELEASE NAMES lrelease lrelease-qt6
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin
  REQUIRED)
set(dorva_ts ${PROJECT_SOURCE_DIR}/translations/dorva_id.ts)
set(dorva_qm ${PROJECT_BINARY_DIR}/dorva_id.qm)
add_custom_command(OUTPUT ${dorva_qm}
  COMMAND ${DORVA_LRELEASE} -silent ${dorva_ts} -qm ${dorva_qm}
  DEPENDS ${dorva_ts}
  COMMENT "Indonesian translation of Qt's texts"
  VERBATIM)
qt_add_resources(dorva_ui dorva_translation PREFIX /i18n BASE ${PROJECT_BINARY_DIR} FILES ${dorva_qm})
install(FILES ${dorva_qm} DESTINATION ${DORVA_INSTALL_DATADIR})
