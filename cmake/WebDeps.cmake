# The browser build's libraries: those scripts/web-deps.sh built with emscripten from Debian's
# source packages (SQLite, FreeType, HarfBuzz, libsndfile, libebur128, libcrypto) and Debian's header-only
# ones, linked into its prefix (SDL2 with its browser backend; libunibreak standing in for ICU's
# line breaking). The browser itself stands in for GL loading, EGL, libcurl and fontconfig, so
# those targets are empty here; the web backends in platform/ replace the code that used them.
set(SLOSH_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Prefix of the libraries built by scripts/web-deps.sh")
set(SLOSH_HOST_BUILD "${PROJECT_SOURCE_DIR}/build/release" CACHE PATH "Native build whose generated assets the page packs")
if(NOT EXISTS ${SLOSH_WEB_DEPS}/lib/libsqlite3.a)
  message(FATAL_ERROR "No web libraries in ${SLOSH_WEB_DEPS}: run scripts/install-deps.sh web first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${SLOSH_WEB_DEPS})
# Coroutines hand control on by tail calls (every current browser runs them). The libc++ of
# Debian's emscripten keeps the coroutine library under std::experimental (platform/base/coroutine.h).
add_compile_options(-mtail-call $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-mtail-call)
# wasm's 128-bit vectors (every current browser has them): the kernels' plain form vectorises to
# the same bits as the native baseline form (make web-kernels checks) at about 2.7 times the speed.
add_compile_options(-msimd128)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

function(slosh_web_library name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${SLOSH_WEB_DEPS}/lib/${lib}
                                           INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
slosh_web_library(SQLite::SQLite3 libsqlite3.a ${SLOSH_WEB_DEPS}/include)
slosh_web_library(Freetype::Freetype libfreetype.a ${SLOSH_WEB_DEPS}/include/freetype2)
slosh_web_library(slosh_web_harfbuzz libharfbuzz.a ${SLOSH_WEB_DEPS}/include/harfbuzz)
target_link_libraries(slosh_web_harfbuzz INTERFACE Freetype::Freetype)
add_library(PkgConfig::HARFBUZZ ALIAS slosh_web_harfbuzz)
slosh_web_library(slosh_web_sndfile libsndfile.a ${SLOSH_WEB_DEPS}/include)
add_library(PkgConfig::SNDFILE ALIAS slosh_web_sndfile)
slosh_web_library(slosh_web_ebur128 libebur128.a ${SLOSH_WEB_DEPS}/include)
add_library(PkgConfig::EBUR128 ALIAS slosh_web_ebur128)
slosh_web_library(OpenSSL::Crypto libcrypto.a ${SLOSH_WEB_DEPS}/include)
slosh_web_library(SDL2::SDL2 libSDL2.a ${SLOSH_WEB_DEPS}/include/SDL2 ${SLOSH_WEB_DEPS}/include)
# Searched before emscripten's own SDL 1 headers, which it puts on the system include path.
set_target_properties(SDL2::SDL2 PROPERTIES SYSTEM OFF)
slosh_web_library(slosh_web_unibreak libunibreak.a ${SLOSH_WEB_DEPS}/include)
add_library(ICU::uc ALIAS slosh_web_unibreak)

# Debian's header-only libraries, through links in the prefix (the whole of /usr/include would
# bring the host's C library into the build).
add_library(slosh_web_headers INTERFACE)
target_include_directories(slosh_web_headers SYSTEM INTERFACE ${SLOSH_WEB_DEPS}/headers)
add_library(glm::glm ALIAS slosh_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS slosh_web_headers)
add_library(CLI11::CLI11 ALIAS slosh_web_headers)
add_library(slosh_web_fmt INTERFACE)
target_link_libraries(slosh_web_fmt INTERFACE slosh_web_headers)
target_compile_definitions(slosh_web_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS slosh_web_fmt)
add_library(slosh_stb INTERFACE)
target_include_directories(slosh_stb SYSTEM INTERFACE ${SLOSH_WEB_DEPS}/headers/stb)

# What the browser replaces.
foreach(t PkgConfig::EPOXY PkgConfig::EGL PkgConfig::X11 CURL::libcurl PkgConfig::FONTCONFIG ICU::data
          OpenSSL::SSL PkgConfig::LIBAV ZLIB::ZLIB)
  string(MAKE_C_IDENTIFIER ${t} id)
  add_library(slosh_web_none_${id} INTERFACE)
  add_library(${t} ALIAS slosh_web_none_${id})
endforeach()
