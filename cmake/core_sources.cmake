# The core is the code of both programs: the same sources, the same rules.
set(ZELMOR_CORE_SOURCES
  textfile/io_error.cpp
  textfile/file_name.cpp
  textfile/decimal_text.cpp
  textfile/text_file.cpp
  textfile/disk_device.cpp
  textfile/comparing_device.cpp
  normaliser/program.cpp
  normaliser/file_exists.cpp
  normaliser/temporary_name.cpp
  normaliser/line_rules.cpp
  normaliser/section_marker.cpp
  normaliser/number_text.cpp
  normaliser/trim_chars.cpp
  normaliser/stop.cpp
  normaliser/file_check.cpp
  console/console_device.cpp
  console/named_messages.cpp
  console/console_screen.cpp
  console/break_handling.cpp
  console/critical_error.cpp
  console/interrupt_setup.cpp
)
list(TRANSFORM ZELMOR_CORE_SOURCES PREPEND "${PROJECT_SOURCE_DIR}/")
