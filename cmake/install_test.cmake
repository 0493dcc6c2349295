# The installed game on its own: `cmake --install` into a scratch prefix, moved elsewhere as a copied
# tree would be, then run from a folder outside the checkout: it wins a level on the installed data,
# and with the installed font or levels gone it names the installed folder, which shows it read
# those and not the source tree's.
#   cmake -DBUILD_DIR=... -DBINDIR=games -DDATADIR=share/games/trapfall -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scratch_test.cmake)
scratch_test("install test" install BUILD_DIR BINDIR DATADIR)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${scratch}/prefix
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("cmake --install failed: ${err}")
endif()
foreach(file ${BINDIR}/trapfall ${BINDIR}/trapfall-backend ${DATADIR}/resources/Levels ${DATADIR}/fonts/DejaVuSans.ttf
             ${DATADIR}/fonts/DejaVuSans-Bold.ttf share/applications/trapfall.desktop
             share/icons/hicolor/scalable/apps/trapfall.svg)
  if(NOT EXISTS ${scratch}/prefix/${file})
    fail("${file} was not installed")
  endif()
endforeach()

file(RENAME ${scratch}/prefix ${scratch}/moved)
set(prefix ${scratch}/moved)
file(MAKE_DIRECTORY ${scratch}/elsewhere)
set(clean_env ${CMAKE_COMMAND} -E env --unset=TRAPFALL_RESOURCES --unset=TRAPFALL_FONT_DIR --unset=TRAPFALL_DATA_DIR)
set(game ${clean_env} ${prefix}/${BINDIR}/trapfall --data-dir ${scratch}/data)

execute_process(COMMAND ${game} --headless --bot --levels 1 WORKING_DIRECTORY ${scratch}/elsewhere
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "level 1 won")
  fail("the installed game did not win level 1 (status ${status})\n${out}\n${err}")
endif()
execute_process(COMMAND ${prefix}/${BINDIR}/trapfall-backend --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "^trapfall-backend [0-9]")
  fail("trapfall-backend --version answered \"${out}\" (status ${status})")
endif()
# The backend serves the installed documents (it runs until stopped: a second is enough to say so).
execute_process(COMMAND ${clean_env} ${prefix}/${BINDIR}/trapfall-backend TIMEOUT 1 OUTPUT_VARIABLE out)
if(NOT out MATCHES "serving ${prefix}/${DATADIR}/resources/backend")
  fail("the installed trapfall-backend does not serve the installed documents: ${out}")
endif()

# Text is set only in a window: a few frames under a virtual display, with the installed font and
# without it.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  # (the GL driver's own allocations live as long as the process: no leak check there)
  set(windowed ${XVFB_RUN} -a -s "-screen 0 1280x2400x24" ${clean_env} ASAN_OPTIONS=detect_leaks=0
               ${prefix}/${BINDIR}/trapfall --data-dir ${scratch}/data --frames 20)
  execute_process(COMMAND ${windowed} WORKING_DIRECTORY ${scratch}/elsewhere
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR err MATCHES "font")
    fail("the installed game did not draw with its font (status ${status})\n${err}")
  endif()
  file(REMOVE_RECURSE ${prefix}/${DATADIR}/fonts)
  execute_process(COMMAND ${windowed} WORKING_DIRECTORY ${scratch}/elsewhere
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT err MATCHES "${prefix}/${DATADIR}/fonts/DejaVuSans")
    fail("without its installed font the game should name the installed font (status ${status})\n${err}")
  endif()
else()
  message(STATUS "install test: no xvfb-run, the font is not checked")
endif()

file(REMOVE_RECURSE ${prefix}/${DATADIR}/resources/Levels)
execute_process(COMMAND ${game} --headless --bot --levels 1 WORKING_DIRECTORY ${scratch}/elsewhere
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "${prefix}/${DATADIR}/resources")
  fail("without its installed levels the game should stop naming the installed folder (status ${status})\n${err}")
endif()
file(REMOVE_RECURSE ${scratch})
