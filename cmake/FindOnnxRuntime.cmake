# Finds ONNX Runtime and defines the imported target OnnxRuntime::OnnxRuntime.
# A runtime named by ONNXRUNTIME_ROOT (variable or environment) is used when
# given; else an installed runtime is preferred, and last the layout that
# scripts/fetch-onnxruntime.sh makes in the cache folder.
if(NOT ONNXRUNTIME_ROOT AND DEFINED ENV{ONNXRUNTIME_ROOT})
  set(ONNXRUNTIME_ROOT $ENV{ONNXRUNTIME_ROOT})
endif()

if(ONNXRUNTIME_ROOT)
  find_path(OnnxRuntime_INCLUDE_DIR onnxruntime_c_api.h
    PATHS ${ONNXRUNTIME_ROOT} PATH_SUFFIXES include include/onnxruntime NO_DEFAULT_PATH)
  find_library(OnnxRuntime_LIBRARY NAMES onnxruntime
    PATHS ${ONNXRUNTIME_ROOT} PATH_SUFFIXES lib lib64 NO_DEFAULT_PATH)
else()
  set(_ort_cache)
  if(DEFINED ENV{ZH_CACHE_DIR})
    list(APPEND _ort_cache $ENV{ZH_CACHE_DIR}/onnxruntime-0.4.9)
  endif()
  if(DEFINED ENV{XDG_CACHE_HOME})
    list(APPEND _ort_cache $ENV{XDG_CACHE_HOME}/zanderhook/onnxruntime-0.4.9)
  endif()
  list(APPEND _ort_cache $ENV{HOME}/.cache/zanderhook/onnxruntime-0.4.9)
  find_path(OnnxRuntime_INCLUDE_DIR onnxruntime_c_api.h
    PATH_SUFFIXES onnxruntime include include/onnxruntime PATHS ${_ort_cache})
  find_library(OnnxRuntime_LIBRARY NAMES onnxruntime
    PATH_SUFFIXES lib lib64 PATHS ${_ort_cache})
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OnnxRuntime REQUIRED_VARS OnnxRuntime_LIBRARY OnnxRuntime_INCLUDE_DIR)
if(OnnxRuntime_FOUND AND NOT TARGET OnnxRuntime::OnnxRuntime)
  add_library(OnnxRuntime::OnnxRuntime SHARED IMPORTED)
  set_target_properties(OnnxRuntime::OnnxRuntime PROPERTIES
    IMPORTED_LOCATION ${OnnxRuntime_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OnnxRuntime_INCLUDE_DIR})
  get_filename_component(OnnxRuntime_LIBRARY_DIR ${OnnxRuntime_LIBRARY} DIRECTORY)
endif()
