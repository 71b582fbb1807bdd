# ondrel_browser_check(<test name> PAGES <kind>=<file>... [FIXTURES <fixture>...])
#
# A test that opens each HTML file in headless Chromium, all in one browser,
# and checks it as testing/browser/check-reports.mjs describes for its kind
# (page, report, example, empty, hostile). FIXTURES name the tests that write
# the files. Screenshots go to screenshots/<test name>/ in the build folder.
function(ondrel_browser_check name)
  cmake_parse_arguments(ARG "" "" "PAGES;FIXTURES" ${ARGN})
  add_test(NAME ${name}
    COMMAND bash ${PROJECT_SOURCE_DIR}/testing/browser/check-reports.sh
      --screenshots ${PROJECT_BINARY_DIR}/screenshots/${name} ${ARG_PAGES})
  set_tests_properties(${name} PROPERTIES
    LABELS browser TIMEOUT 120 SKIP_RETURN_CODE 77
    # Chromium takes more than one core while it starts.
    PROCESSORS 2)
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()
