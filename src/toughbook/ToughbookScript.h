#pragma once

// Script of our stand-in for the laptop GPS SDK, for tests and for running the console on a machine
// without the vendor's library. By default it reports a computer without GPS. The SDK functions keep
// a log of their calls ("TBGPS_Initialize(3)", one line each) that tests read back.

#include "toughbook/ToughbookSdk.h"

namespace toughbook {

// Error codes the stand-in returns.
inline constexpr int ERR_NO_DEVICE = 2;  // nothing answers on that COM port
inline constexpr int ERR_NOT_READY = 21; // no port open, or the receiver is not switched on
inline constexpr int ERR_INVALID_PARAMETER = 87;
inline constexpr int ERR_INSUFFICIENT_BUFFER = 122;
inline constexpr int ERR_BUSY = 170; // a port is already open

inline constexpr int MAX_COM_PORT = 20;
inline constexpr int NEVER = -1;

// The functions below, as a test resolves them.
using ResetFn = void (*)();
using SetTextFn = void (*)(const char16_t* text);
using SetPortFn = void (*)(int comPort, int initializeResult, int pollsUntilEnabled);
using SetPollsFn = void (*)(int polls);
using SetEnabledValueFn = void (*)(int32_t value);
using SetCoordinatesFn = void (*)(double latitude, double longitude, double altitude);
using SetErrorFn = void (*)(const char* function, int code);
using CallLogFn = int (*)(char* buffer, int size);

} // namespace toughbook

extern "C" {
// Back to a computer without GPS: model "Generic PC", no COM port that opens, no fix, an empty log.
TOUGHBOOK_SDK_API void TBSIM_Reset();
TOUGHBOOK_SDK_API void TBSIM_SetSdkVersion(const char16_t* text);
TOUGHBOOK_SDK_API void TBSIM_SetModel(const char16_t* text);
// `initializeResult` is what TBGPS_Initialize returns for the port; once it opened, the receiver
// reports itself enabled from the `pollsUntilEnabled`-th TBGPS_IsEnabled on (NEVER: not at all).
TOUGHBOOK_SDK_API void TBSIM_SetPort(int comPort, int initializeResult, int pollsUntilEnabled);
// The fix comes with the `polls`-th TBGPS_GetFixStatus after TBGPS_Enable (NEVER: not at all).
TOUGHBOOK_SDK_API void TBSIM_SetPollsUntilFixed(int polls);
// The truth value TBGPS_IsEnabled writes for an enabled receiver (1 unless set; never 0).
TOUGHBOOK_SDK_API void TBSIM_SetEnabledValue(int32_t value);
TOUGHBOOK_SDK_API void TBSIM_SetCoordinates(double latitude, double longitude, double altitude);
// Every later call of the SDK function named `function` returns `code` and does nothing (0: works again).
TOUGHBOOK_SDK_API void TBSIM_SetError(const char* function, int code);
// Copies the call log, one line per call, into `buffer` (terminated, cut to fit); returns its full length.
TOUGHBOOK_SDK_API int TBSIM_CallLog(char* buffer, int size);
}
