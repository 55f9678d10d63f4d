/* A runtime that offers only the first eight of the entry points the MTF
 * measurement binds. */
#define STUB(name) __attribute__((visibility("default"))) void name(void) {}
STUB(Py_DecRef)
STUB(Py_Initialize)
STUB(Py_Finalize)
STUB(PyUnicode_FromString)
STUB(PyImport_Import)
STUB(PyModule_GetDict)
STUB(PyDict_GetItemString)
STUB(Py_BuildValue)
