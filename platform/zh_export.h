// The one export macro of the four libraries. Everything else is built with
// hidden visibility; a function marked ZH_EXPORT is part of a library's flat
// interface and keeps its plain, unmangled name.
#pragma once

#ifdef __cplusplus
#define ZH_EXTERN_C extern "C"
#else
#define ZH_EXTERN_C
#endif

#if defined(_WIN32)
#define ZH_EXPORT ZH_EXTERN_C __declspec(dllexport)
#else
#define ZH_EXPORT ZH_EXTERN_C __attribute__((visibility("default")))
#endif
