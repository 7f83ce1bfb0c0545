// Whether this test program is built with AddressSanitizer, whose shadow memory and quarantine
// make a process's resident memory grow far more than the game's own allocations: the memory
// checks of the fault tests allow more room there.
#pragma once

namespace mivo::faults {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace mivo::faults
