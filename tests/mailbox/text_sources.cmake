# The plain text code of the POP3 client (no Qt, no socket layer), shared
# by the unit tests and the fuzz targets.
set(MELDER_MAILBOX_TEXT_SOURCES
  ${PROJECT_SOURCE_DIR}/src/pop3/header_scan.cpp
  ${PROJECT_SOURCE_DIR}/src/pop3/mail_date.cpp
  ${PROJECT_SOURCE_DIR}/src/pop3/mime_decode.cpp
  ${PROJECT_SOURCE_DIR}/src/pop3/preview_writer.cpp
  ${PROJECT_SOURCE_DIR}/src/pop3/size_text.cpp)
