# The browser build (included from CMakeLists.txt under emscripten): the game
# as velmo.js + velmo.wasm + velmo.data (the content and the cut font) beside
# the page, in build/<preset>/site, which any static file server can serve.
# The font is packed at the place of the whole one in content/fonts/, so the
# game finds it as the desktop does; its licence goes along with the content.
#
# The preset builds it at -O2, not for size: at -Os the game's own work in a
# GamePlay step took 1.4 to 1.9 times as long in the browser (the README's
# browser figures), which a phone pays in frame rate and battery, for 86 KB
# less to download gzipped.

find_program(VELMO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  REQUIRED)
set(VELMO_FONT ${CMAKE_CURRENT_SOURCE_DIR}/content/fonts/DejaVuSans-Bold.ttf CACHE FILEPATH
  "The game's font, which the browser build cuts to the content's characters")

velmo_add_layer(velmo_web)
target_link_libraries(velmo_web PUBLIC velmo_gl)

set(site ${CMAKE_CURRENT_BINARY_DIR}/site)
# Not named .ttf: the whole font of the content is left out of the package by that name.
set(font ${CMAKE_CURRENT_BINARY_DIR}/game-font.cut)
file(GLOB_RECURSE VELMO_CONTENT_FILES CONFIGURE_DEPENDS content/*.json)
# The code's own texts (the guide's arrows) need their glyphs too: every folder of the layers.
set(VELMO_TEXT_SOURCE_DIRS ${VELMO_LAYER_FOLDERS})
list(TRANSFORM VELMO_TEXT_SOURCE_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
set(text_globs ${VELMO_TEXT_SOURCE_DIRS})
list(TRANSFORM text_globs APPEND /*.cpp OUTPUT_VARIABLE cpp_globs)
list(TRANSFORM text_globs APPEND /*.h OUTPUT_VARIABLE h_globs)
file(GLOB VELMO_TEXT_SOURCES CONFIGURE_DEPENDS ${cpp_globs} ${h_globs})
add_custom_command(OUTPUT ${font}
  COMMAND ${VELMO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cut-font.py ${VELMO_FONT}
          ${CMAKE_CURRENT_SOURCE_DIR}/content ${font} ${VELMO_TEXT_SOURCE_DIRS}
  DEPENDS ${VELMO_CONTENT_FILES} ${VELMO_TEXT_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/cut-font.py
  COMMENT "Cutting the font to the content's characters")
# The page around the game (platform/web): its shell, the web app manifest and
# the icons, drawn from dist/icons/velmo.svg by our own script.
set(VELMO_PAGE_FILES)
foreach(name index.html page.js manifest.webmanifest)
  add_custom_command(OUTPUT ${site}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/${name} ${site}/${name}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/${name})
  list(APPEND VELMO_PAGE_FILES ${site}/${name})
endforeach()
add_custom_command(OUTPUT ${site}/icon-192.png ${site}/icon-512.png
  COMMAND ${VELMO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-icons.py --web ${site}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dist/icons/velmo.svg
          ${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-icons.py
  COMMENT "Drawing the page's icons")
list(APPEND VELMO_PAGE_FILES ${site}/icon-192.png ${site}/icon-512.png)
add_custom_target(velmo_web_files DEPENDS ${font} ${VELMO_PAGE_FILES})

add_executable(velmo-web app/WebMain.cpp app/WebTestProbe.cpp)
velmo_link_layers(velmo-web velmo_game velmo_platform velmo_web velmo_gl)
add_dependencies(velmo-web velmo_web_files)
set_target_properties(velmo-web PROPERTIES OUTPUT_NAME velmo SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${site})
# The packed files change the link's output without being its sources.
set_property(TARGET velmo-web APPEND PROPERTY LINK_DEPENDS ${font} ${VELMO_CONTENT_FILES})
target_link_options(velmo-web PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sTOTAL_STACK=4MB
  -sEXPORTED_FUNCTIONS=_main,_velmo_probe
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
  -lidbfs.js -lopenal
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file *.ttf"
  "SHELL:--preload-file ${font}@/content/fonts/DejaVuSans-Bold.ttf")

# The whole site: the service worker last, named after the build it keeps
# for offline play (`make web` builds this).
add_custom_command(OUTPUT ${site}/sw.js
  COMMAND ${VELMO_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/finish-site.py
          ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/sw.js ${site}
  DEPENDS velmo-web ${VELMO_PAGE_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/sw.js
          ${CMAKE_CURRENT_SOURCE_DIR}/scripts/finish-site.py)
add_custom_target(velmo-site ALL DEPENDS ${site}/sw.js)

# The headless game for Node, on the host's own files (CI plays every level in
# it, as the native build does). Node 20 cannot compile this wasm asynchronously.
add_executable(velmo-node app/NodeMain.cpp)
velmo_link_layers(velmo-node velmo_app velmo_game velmo_platform)
set_target_properties(velmo-node PROPERTIES SUFFIX .js)
target_link_options(velmo-node PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB -sEXIT_RUNTIME=1)

# The GoogleTest suite in wasm under Node, on the host's files (`make web-unit`):
# the same tests on the library the browser runs, with the layers' objects of
# this build reused. GoogleTest is compiled here from Debian's sources (its
# installed library is built for the host). Tests that need what a wasm
# program under Node has not (child processes, fork, signals, FIFOs, threads)
# skip with their reason (tests/WasmSkip.h); nothing is left out of the build.
find_path(VELMO_GTEST_SOURCES googletest/src/gtest-all.cc PATHS /usr/src/googletest
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(VELMO_GTEST_SOURCES)
  set(gtest_root ${VELMO_GTEST_SOURCES}/googletest)
  add_library(velmo_gtest_web STATIC ${gtest_root}/src/gtest-all.cc)
  target_include_directories(velmo_gtest_web SYSTEM PUBLIC ${gtest_root}/include
    PRIVATE ${gtest_root})
  # No test uses gmock yet: it is built only once a target links it.
  set(gmock_root ${VELMO_GTEST_SOURCES}/googlemock)
  add_library(velmo_gmock_web STATIC EXCLUDE_FROM_ALL ${gmock_root}/src/gmock-all.cc)
  target_include_directories(velmo_gmock_web SYSTEM PUBLIC ${gmock_root}/include
    PRIVATE ${gmock_root})
  target_link_libraries(velmo_gmock_web PUBLIC velmo_gtest_web)

  file(GLOB_RECURSE VELMO_TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
  # As in the native suite: the game and the engine layer, not the GL layer.
  list(FILTER VELMO_TEST_SOURCES EXCLUDE REGEX ".*/tests/platform/gl/.*")
  add_executable(velmo-tests-node ${VELMO_TEST_SOURCES} ${gtest_root}/src/gtest_main.cc)
  target_include_directories(velmo-tests-node PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  velmo_link_layers(velmo-tests-node velmo_app velmo_game velmo_platform velmo_gtest_web)
  # The tests that would start the game as a child process skip here; the path
  # names the Node build only so that they compile.
  target_compile_definitions(velmo-tests-node PRIVATE
    VELMO_BINARY="$<TARGET_FILE:velmo-node>"
    VELMO_CONTENT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/content")
  # The suite is compiled on every CI run and only has to run, not be small or
  # fast: its own files without optimisation (the layers' objects keep the
  # site's -O2), the headers nearly every test parses compiled once.
  target_compile_options(velmo-tests-node PRIVATE -O0)
  target_precompile_headers(velmo-tests-node PRIVATE <gtest/gtest.h> <nlohmann/json.hpp>
    <filesystem> <string> <vector> ${CMAKE_CURRENT_SOURCE_DIR}/tests/TestWorld.h)
  set_source_files_properties(${gtest_root}/src/gtest_main.cc PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  set_target_properties(velmo-tests-node PROPERTIES SUFFIX .js)
  set_property(TARGET velmo-tests-node APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/wasm-host-env.js)
  # Linked at -O1, not the configuration's -O2: wasm-opt's passes cost time for nothing here.
  target_link_options(velmo-tests-node PRIVATE
    -O1 "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/tests/wasm-host-env.js"
    -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB -sEXIT_RUNTIME=1)
else()
  message(WARNING "GoogleTest's sources are not in /usr/src/googletest (googletest package): "
    "velmo-tests-node is not built")
endif()
