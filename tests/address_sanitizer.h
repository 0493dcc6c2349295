#pragma once
// TRAPFALL_ASAN is 1 in a build under the address sanitizer: gcc says so with a macro, clang
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TRAPFALL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRAPFALL_ASAN 1
#endif
#endif
#ifndef TRAPFALL_ASAN
#define TRAPFALL_ASAN 0
#endif
