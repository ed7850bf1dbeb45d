// Whether this build runs under the address sanitizer, whose runtime needs
// address space and descriptors of its own: tests of tight limits skip then.
#pragma once

namespace dbfpeek::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitizer = true;
#else
inline constexpr bool address_sanitizer = false;
#endif
#else
inline constexpr bool address_sanitizer = false;
#endif

}  // namespace dbfpeek::testing
