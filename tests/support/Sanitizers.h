#pragma once

// Whether the test program, and the programs it runs, are built with AddressSanitizer
// (scripts/test --sanitize), and why the few tests that cannot run then skip.

#if defined(__SANITIZE_ADDRESS__)
#define ZMR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZMR_ADDRESS_SANITIZER 1
#endif
#endif

namespace Sanitizers {

#ifdef ZMR_ADDRESS_SANITIZER
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif

// A program under AddressSanitizer reserves some 14 TiB of address space as it starts.
inline constexpr char AddressSpaceCapReason[] =
    "AddressSanitizer reserves terabytes of address space at start, which an address-space "
    "cap (ulimit -v) refuses";
inline constexpr char OutOfMemoryReason[] =
    "AddressSanitizer's own reserve passes any address-space cap, and it ends the program on "
    "an allocation that fails instead of raising std::bad_alloc";
inline constexpr char PreloadReason[] =
    "a preloaded library would come before AddressSanitizer's runtime, which must come first";

} // namespace Sanitizers

// Skips the running test function under AddressSanitizer, giving `reason`.
#define ZMR_SKIP_UNDER_ADDRESS_SANITIZER(reason) \
    do { \
        if (Sanitizers::AddressSanitizer) \
            QSKIP(reason); \
    } while (false)
