// Our stand-in for the laptop GPS SDK. It behaves like a receiver on a serial port as far as the
// console can tell: one port open at a time, the receiver switched on before it answers, text cut to
// the caller's buffer. Everything runs on the caller's thread; the console makes one call at a time.

#include "toughbook/ToughbookScript.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

using namespace toughbook;

// Each value indexes both FUNCTION_NAMES and Script::errors, so a new function goes before
// FUNCTION_COUNT, with its name at the same place in the table.
enum Function {
    GET_SDK_VERSION,
    GET_MODEL_NUMBER,
    INITIALIZE,
    UNINITIALIZE,
    ENABLE,
    DISABLE,
    GET_COORDINATES,
    IS_ENABLED,
    GET_FIX_STATUS,
    FUNCTION_COUNT
};

// These names are written to the log and matched by TBSIM_SetError. An entry left out would be a
// null pointer that both of them read.
const char* const FUNCTION_NAMES[FUNCTION_COUNT] = {
    "TBLIB_GetSDKVersion", "TBLIB_GetModelNumber", "TBGPS_Initialize", "TBGPS_Uninitialize", "TBGPS_Enable",
    "TBGPS_Disable",       "TBGPS_GetCoordinates", "TBGPS_IsEnabled",  "TBGPS_GetFixStatus"};

// Untouched, a port answers as if no device were attached.
struct Port {
    int initializeResult = ERR_NO_DEVICE;
    int pollsUntilEnabled = NEVER;
};

// What the test has laid down. Opening and closing ports leaves it alone; only the TBSIM functions
// change it.
struct Script {
    std::u16string sdkVersion = u"1.0.0";
    std::u16string model = u"Generic PC";
    std::array<Port, MAX_COM_PORT + 1> ports{}; // index = COM port number, 0 unused
    int pollsUntilFixed = NEVER;
    int32_t enabledValue = 1;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    // Zero lets the function work; any other code is returned before its arguments are looked at.
    std::array<int, FUNCTION_COUNT> errors{};
};

// What the calls so far have led to. It is replaced as a whole when a port opens or closes, so no
// count carries over from one session to the next.
struct Receiver {
    int openPort = 0; // 0: none
    bool enabled = false;
    int enabledPolls = 0;
    int fixPolls = 0;
};

// These three live as long as the library stays loaded, so a script, an open port or a log reaches
// the next test unless TBSIM_Reset runs in between.
Script s_script;
Receiver s_receiver;
std::string s_calls;

// Each SDK function calls this before any check, so failed calls appear in the log too. The TBSIM
// functions leave no line.
void logCall(Function f, const std::string& arguments = std::string()) {
    s_calls += FUNCTION_NAMES[f];
    s_calls += '(' + arguments + ")\n";
}

// On input the size counts the terminator, on success it does not. "Generic PC" has 10 characters:
// size 10 is refused, nothing is copied and the size becomes 11; with 11 the text is copied and
// the size comes back as 10. A caller has to restore the capacity before using the variable again.
int copyText(const std::u16string& text, char16_t* buffer, uint32_t* size) {
    if (!buffer || !size) {
        return ERR_INVALID_PARAMETER;
    }
    if (text.size() + 1 > *size) {
        *size = static_cast<uint32_t>(text.size() + 1);
        return ERR_INSUFFICIENT_BUFFER;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    // Like the vendor's library, the size variable comes back holding the length of the text.
    *size = static_cast<uint32_t>(text.size());
    return 0;
}

int queryText(Function f, const std::u16string& text, char16_t* buffer, uint32_t* size) {
    // Logged before copyText overwrites the size; null is tested here because the log itself reads
    // through the pointer.
    logCall(f, size ? "size=" + std::to_string(*size) : std::string("size=null"));
    if (s_script.errors[f] != 0) {
        return s_script.errors[f];
    }
    return copyText(text, buffer, size);
}

} // namespace

extern "C" {

TOUGHBOOK_SDK_API int TBLIB_GetSDKVersion(char16_t* text, uint32_t* size) {
    return queryText(GET_SDK_VERSION, s_script.sdkVersion, text, size);
}

TOUGHBOOK_SDK_API int TBLIB_GetModelNumber(char16_t* text, uint32_t* size) {
    return queryText(GET_MODEL_NUMBER, s_script.model, text, size);
}

// The checks run in a fixed order: scripted error, port number, port already open, then the port's
// own result. Port 21 is therefore an invalid parameter even while another port is open, and
// opening port 3 twice gives ERR_BUSY. A failed call leaves the receiver as it was.
TOUGHBOOK_SDK_API int TBGPS_Initialize(int comPort) {
    logCall(INITIALIZE, std::to_string(comPort));
    if (s_script.errors[INITIALIZE] != 0) {
        return s_script.errors[INITIALIZE];
    }
    if (comPort < 1 || comPort > MAX_COM_PORT) {
        return ERR_INVALID_PARAMETER;
    }
    if (s_receiver.openPort != 0) {
        return ERR_BUSY;
    }
    if (s_script.ports[comPort].initializeResult != 0) {
        return s_script.ports[comPort].initializeResult;
    }
    // A newly opened port starts switched off with both poll counts at zero.
    s_receiver = Receiver();
    s_receiver.openPort = comPort;
    return 0;
}

// Succeeds even with no port open. A scripted error returns first and leaves the port open, so the
// next TBGPS_Initialize is answered with ERR_BUSY.
TOUGHBOOK_SDK_API int TBGPS_Uninitialize() {
    logCall(UNINITIALIZE);
    if (s_script.errors[UNINITIALIZE] != 0) {
        return s_script.errors[UNINITIALIZE];
    }
    s_receiver = Receiver();
    return 0;
}

TOUGHBOOK_SDK_API int TBGPS_Enable() {
    logCall(ENABLE);
    if (s_script.errors[ENABLE] != 0) {
        return s_script.errors[ENABLE];
    }
    if (s_receiver.openPort == 0) {
        return ERR_NOT_READY;
    }
    s_receiver.enabled = true;
    // Both counts restart even if the receiver was already on, so a repeated call puts off the
    // enabled report and the fix.
    s_receiver.enabledPolls = 0;
    s_receiver.fixPolls = 0;
    return 0;
}

TOUGHBOOK_SDK_API int TBGPS_Disable() {
    logCall(DISABLE);
    if (s_script.errors[DISABLE] != 0) {
        return s_script.errors[DISABLE];
    }
    // The port stays open, so TBGPS_Enable can follow without another TBGPS_Initialize.
    s_receiver.enabled = false;
    return 0;
}

// With no port open or the receiver off, this succeeds and writes 0, where TBGPS_GetFixStatus
// returns ERR_NOT_READY.
TOUGHBOOK_SDK_API int TBGPS_IsEnabled(int32_t* enabled) {
    logCall(IS_ENABLED);
    if (s_script.errors[IS_ENABLED] != 0) {
        return s_script.errors[IS_ENABLED];
    }
    if (!enabled) {
        return ERR_INVALID_PARAMETER;
    }
    const int needed = s_receiver.openPort ? s_script.ports[s_receiver.openPort].pollsUntilEnabled : NEVER;
    // Counted before the comparison: with pollsUntilEnabled at 3, two polls write 0 and the third
    // writes enabledValue. Calls that returned above use up no poll.
    ++s_receiver.enabledPolls;
    // All four bytes are written, as the vendor's library does.
    *enabled = s_receiver.enabled && needed != NEVER && s_receiver.enabledPolls >= needed
                   ? s_script.enabledValue
                   : 0;
    return 0;
}

TOUGHBOOK_SDK_API int TBGPS_GetFixStatus(int* status) {
    logCall(GET_FIX_STATUS);
    if (s_script.errors[GET_FIX_STATUS] != 0) {
        return s_script.errors[GET_FIX_STATUS];
    }
    if (!status) {
        return ERR_INVALID_PARAMETER;
    }
    // Looks at the switch set by TBGPS_Enable, not at whether TBGPS_IsEnabled has reported true
    // yet.
    if (!s_receiver.enabled) {
        return ERR_NOT_READY;
    }
    ++s_receiver.fixPolls;
    *status = s_script.pollsUntilFixed != NEVER && s_receiver.fixPolls >= s_script.pollsUntilFixed ? FIX : 0;
    return 0;
}

// Needs the receiver switched on but no fix: the scripted values come back even while the status
// is still 0. One null pointer leaves all three outputs unwritten.
TOUGHBOOK_SDK_API int TBGPS_GetCoordinates(double* latitude, double* longitude, double* altitude) {
    logCall(GET_COORDINATES);
    if (s_script.errors[GET_COORDINATES] != 0) {
        return s_script.errors[GET_COORDINATES];
    }
    if (!latitude || !longitude || !altitude) {
        return ERR_INVALID_PARAMETER;
    }
    if (!s_receiver.enabled) {
        return ERR_NOT_READY;
    }
    *latitude = s_script.latitude;
    *longitude = s_script.longitude;
    *altitude = s_script.altitude;
    return 0;
}

TOUGHBOOK_SDK_API void TBSIM_Reset() {
    s_script = Script();
    s_receiver = Receiver();
    s_calls.clear();
}

TOUGHBOOK_SDK_API void TBSIM_SetSdkVersion(const char16_t* text) {
    // Null becomes empty text, because a std::u16string must not be assigned from a null pointer.
    s_script.sdkVersion = text ? text : u"";
}

TOUGHBOOK_SDK_API void TBSIM_SetModel(const char16_t* text) {
    s_script.model = text ? text : u"";
}

// A number outside 1 to MAX_COM_PORT is ignored without notice. For a port already open, the new
// poll count holds from the next TBGPS_IsEnabled, while the result waits for the next
// TBGPS_Initialize.
TOUGHBOOK_SDK_API void TBSIM_SetPort(int comPort, int initializeResult, int pollsUntilEnabled) {
    if (comPort >= 1 && comPort <= MAX_COM_PORT) {
        s_script.ports[comPort] = Port{initializeResult, pollsUntilEnabled};
    }
}

TOUGHBOOK_SDK_API void TBSIM_SetPollsUntilFixed(int polls) {
    // Compared with the running count, so setting 2 after four polls brings the fix on the fifth.
    s_script.pollsUntilFixed = polls;
}

TOUGHBOOK_SDK_API void TBSIM_SetEnabledValue(int32_t value) {
    s_script.enabledValue = value;
}

TOUGHBOOK_SDK_API void TBSIM_SetCoordinates(double latitude, double longitude, double altitude) {
    s_script.latitude = latitude;
    s_script.longitude = longitude;
    s_script.altitude = altitude;
}

TOUGHBOOK_SDK_API void TBSIM_SetError(const char* function, int code) {
    for (int f = 0; f < FUNCTION_COUNT; ++f) {
        // The name has to match exactly; null or an unknown name changes nothing and is not
        // reported.
        if (function && std::strcmp(function, FUNCTION_NAMES[f]) == 0) {
            s_script.errors[f] = code;
        }
    }
}

// The returned length leaves out the terminator and ignores the cut, so a null buffer can be used
// to ask for the size. With only "TBGPS_Initialize(3)" logged, a size of 8 yields "TBGPS_I" and
// returns 20, newline included.
TOUGHBOOK_SDK_API int TBSIM_CallLog(char* buffer, int size) {
    if (buffer && size > 0) {
        const size_t n = std::min(s_calls.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, s_calls.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(s_calls.size());
}

} // extern "C"
