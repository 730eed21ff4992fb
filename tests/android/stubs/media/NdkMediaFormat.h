// Stand-in for the NDK's <media/NdkMediaFormat.h> (API 21): what the engine calls (see ../README.md).
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "NdkMediaError.h"

#ifdef __cplusplus
extern "C" {
#endif

// Declares an opaque set of named media properties, read by key through typed getters that return
// false when they find no value.
struct AMediaFormat;
typedef struct AMediaFormat AMediaFormat;

media_status_t AMediaFormat_delete(AMediaFormat* format);
bool AMediaFormat_getInt32(AMediaFormat* format, const char* name, int32_t* out);
// The string belongs to the format: don't free it or use it after AMediaFormat_delete.
bool AMediaFormat_getString(AMediaFormat* format, const char* name, const char** out);

extern const char* AMEDIAFORMAT_KEY_MIME;
extern const char* AMEDIAFORMAT_KEY_SAMPLE_RATE;
extern const char* AMEDIAFORMAT_KEY_CHANNEL_COUNT;

#ifdef __cplusplus
}
#endif
