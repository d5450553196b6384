# Every third-party library comes from Debian; nothing is vendored or downloaded.
if(SLOSH_WEB)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDeps.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(Freetype REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# Text: shaping, the fonts installed, and the line-breaking rules of every language.
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(ICU REQUIRED COMPONENTS uc data)

# stb ships headers only; its implementation is compiled once in platform/gfx.
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
add_library(slosh_stb INTERFACE)
target_include_directories(slosh_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# cpp-httplib: the sheet server of tools/ and the tests' loopback servers. Debian ships it as a
# compiled library; its header must see the same feature switches the library was built with.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(slosh_httplib INTERFACE)
target_link_libraries(slosh_httplib INTERFACE PkgConfig::CPP_HTTPLIB)

if(SLOSH_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SLOSH_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
