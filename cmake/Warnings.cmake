# Warnings and sanitizers for every target of ours (not for system headers).
add_library(slosh_warnings INTERFACE)
target_compile_options(slosh_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-unused-parameter
  -Wno-missing-field-initializers $<$<BOOL:${SLOSH_WERROR}>:-Werror>)

# Sized deallocation is on by default in GCC and off in clang 14; the object pools rely on it.
add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-fsized-deallocation>)

if(SLOSH_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the fuzzer's main when linking.
  # Clang 14 cannot emit the function-type check together with coverage in coroutines ("cannot
  # represent a difference across sections"), so that one check is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(SLOSH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' default options, as objects of every target made after this point (an
  # object in an archive would never be pulled in, as nothing refers to it).
  add_library(slosh_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
  link_libraries(slosh_sanitizer_defaults)
endif()

# Optimised builds keep their assertions (asserts mark bugs, and tests should see them) and line
# tables for backtraces; full debug info is the debug preset's, which keeps CI builds quick.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)
