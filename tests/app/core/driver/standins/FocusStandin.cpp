// Recording stand-in of the autofocus library: the exports the driver binds.
#include "StandinLog.h"
#include "ZHFocusControl.h"

using standin::call;

// Port and address are logged as plain decimals: 0x0100007F and 4001 become
// "initializeFocusControl(16777343, 4001)".
ZH_EXPORT ZHFocusModule* initializeFocusControl(uint32_t address, int32_t port)
{
    call("initializeFocusControl", address, port);
    // The cast of a null handle stays null, so a failed open reaches the driver as a null module.
    return static_cast<ZHFocusModule*>(standin::openHandle("focus"));
}

ZH_EXPORT int32_t closeFocusControl(ZHFocusModule* handle)
{
    call("closeFocusControl", handle);
    return standin::intAnswer();
}

ZH_EXPORT int32_t doFocusLowMag(ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request)
{
    // Mode is logged as a number and the request as an address; the request is not filled in.
    call("doFocusLowMag", handle, mode, request);
    return standin::intAnswer();
}

ZH_EXPORT int32_t doFocusHighMag(ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request)
{
    // Same arguments as the low magnification call, so only the logged name tells them apart.
    call("doFocusHighMag", handle, mode, request);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getFocusLastError(ZHFocusModule* handle)
{
    call("getFocusLastError", handle);
    // Shares its answer with the other int exports: after setAnswers(7, ...) both a focus call and
    // this one return 7.
    return standin::intAnswer();
}

ZH_EXPORT const char* getFocusControlVersion(void)
{
    call("getFocusControlVersion");
    return standin::textAnswer();
}
