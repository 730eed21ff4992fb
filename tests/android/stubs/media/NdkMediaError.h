// Stand-in for the NDK's <media/NdkMediaError.h> (see ../README.md).
#pragma once

typedef enum {
    AMEDIA_OK = 0,
    AMEDIA_ERROR_UNKNOWN = -10000,
} media_status_t;
