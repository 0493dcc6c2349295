# The .deb as a player gets it: made by cpack, unpacked with dpkg -x into a scratch folder, its game
# run from another folder wins a level; its control file names the libraries opened by name.
#   cmake -DCPACK=cpack -DBUILD_DIR=... -DBINDIR=games -DPREFIX=/usr -P deb_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/scratch_test.cmake)
scratch_test("deb test" deb CPACK BUILD_DIR BINDIR PREFIX)

execute_process(COMMAND ${CPACK} -G DEB -B ${scratch}/package WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB deb ${scratch}/package/trapfall_*.deb)
if(NOT status EQUAL 0 OR NOT deb)
  fail("cpack made no package (status ${status})\n${out}\n${err}")
endif()
execute_process(COMMAND dpkg-deb -f ${deb} Depends RESULT_VARIABLE status OUTPUT_VARIABLE depends)
foreach(package libsdl2-2.0-0 libcurl4 libx11-6 libgl1 libsqlite3-0 libbullet)
  if(NOT depends MATCHES "${package}")
    fail("the package does not depend on ${package}: ${depends}")
  endif()
endforeach()

execute_process(COMMAND dpkg -x ${deb} ${scratch}/root RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("dpkg -x failed: ${err}")
endif()
file(MAKE_DIRECTORY ${scratch}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TRAPFALL_RESOURCES --unset=TRAPFALL_FONT_DIR
                        --unset=TRAPFALL_DATA_DIR ${scratch}/root${PREFIX}/${BINDIR}/trapfall --headless --bot
                        --levels 1 --data-dir ${scratch}/data
                WORKING_DIRECTORY ${scratch}/elsewhere RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "level 1 won")
  fail("the unpacked game did not win level 1 (status ${status})\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${scratch})
