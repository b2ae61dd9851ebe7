// A client library with only some of the entry points, as an old client has.

#include "platform/ociapi.h"

using namespace zq::oci;

extern "C" __attribute__((visibility("default"))) void OCIClientVersion(sword* major, sword* minor, sword* update,
                                                                        sword* patch, sword* port)
{
    *major = 9;
    *minor = 2;
    *update = *patch = *port = 0;
}

extern "C" __attribute__((visibility("default"))) sword OCIEnvNlsCreate(OCIEnv**, ub4, void*, void* (*)(void*, size_t),
                                                                        void* (*)(void*, void*, size_t),
                                                                        void (*)(void*, void*), size_t, void**, ub2, ub2)
{
    return OCI_ERROR;
}
