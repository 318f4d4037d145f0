#pragma once

// The laptop GPS SDK as the platform manager calls it: nine functions resolved by name at run time,
// each returning 0 on success and an error code otherwise. Text comes back as terminated 16-bit
// characters in the caller's buffer; the size variable is in characters. A truth value is the
// vendor's 32-bit one: 0 is false, anything else true.

#include <cstdint>

#if defined(TOUGHBOOK_SDK_BUILD)
#define TOUGHBOOK_SDK_API __attribute__((visibility("default")))
#else
#define TOUGHBOOK_SDK_API
#endif

namespace toughbook {

// Where the SDK lives, relative to the program's own folder.
inline constexpr const char* SDK_FILE = "toughbook-lib/Toughbook_x64.so";

using GetTextFn = int (*)(char16_t* text, uint32_t* size);
using InitializeFn = int (*)(int comPort);
using ActionFn = int (*)();
using IsEnabledFn = int (*)(int32_t* enabled);
using FixStatusFn = int (*)(int* status);
using CoordinatesFn = int (*)(double* latitude, double* longitude, double* altitude);

// The fix status that means a position fix.
inline constexpr int FIX = 1;

} // namespace toughbook

extern "C" {
TOUGHBOOK_SDK_API int TBLIB_GetSDKVersion(char16_t* text, uint32_t* size);
TOUGHBOOK_SDK_API int TBLIB_GetModelNumber(char16_t* text, uint32_t* size);
TOUGHBOOK_SDK_API int TBGPS_Initialize(int comPort);
TOUGHBOOK_SDK_API int TBGPS_Uninitialize();
TOUGHBOOK_SDK_API int TBGPS_Enable();
TOUGHBOOK_SDK_API int TBGPS_Disable();
TOUGHBOOK_SDK_API int TBGPS_GetCoordinates(double* latitude, double* longitude, double* altitude);
TOUGHBOOK_SDK_API int TBGPS_IsEnabled(int32_t* enabled);
TOUGHBOOK_SDK_API int TBGPS_GetFixStatus(int* status);
}
