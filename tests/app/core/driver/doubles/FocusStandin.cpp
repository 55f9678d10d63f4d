// Recording stand-in of the autofocus library: the exports the driver binds.
#include "StandinLog.h"
#include "ZHFocusControl.h"

ZH_STANDIN_EXPORT(ZHFocusModule*, static_cast<ZHFocusModule*>(standin::openHandle("focus")), initializeFocusControl,
                  (uint32_t address, int32_t port), address, port)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, closeFocusControl, (ZHFocusModule* handle), handle)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, doFocusLowMag,
                  (ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request), handle, mode, request)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, doFocusHighMag,
                  (ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request), handle, mode, request)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getFocusLastError, (ZHFocusModule* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getFocusControlVersion, (void))
