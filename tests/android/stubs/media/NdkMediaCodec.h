// Stand-in for the NDK's <media/NdkMediaCodec.h> (API 21): what the engine calls (see ../README.md).
#pragma once

#include <android/native_window.h>
#include <stdbool.h>
#include <stdint.h>
#include <sys/types.h>

#include "NdkMediaError.h"
#include "NdkMediaFormat.h"

#ifdef __cplusplus
extern "C" {
#endif

// Declares the calls of a decode loop. A codec is created for a MIME type, configured with a
// track's format and started. After that, buffers travel by index: dequeue an input buffer, fill
// it and queue it, then dequeue an output buffer, read it and release it. The codec type stays
// incomplete, so callers can hold it only by pointer.
struct AMediaCodec;
typedef struct AMediaCodec AMediaCodec;
struct AMediaCrypto;
typedef struct AMediaCrypto AMediaCrypto;

struct AMediaCodecBufferInfo {
    int32_t offset;
    int32_t size;
    int64_t presentationTimeUs;
    uint32_t flags;
};
typedef struct AMediaCodecBufferInfo AMediaCodecBufferInfo;

// The negative values share the return of AMediaCodec_dequeueOutputBuffer with buffer indices, so
// a caller must rule them out before using the result as an index.
enum {
    AMEDIACODEC_BUFFER_FLAG_END_OF_STREAM = 4,
    AMEDIACODEC_INFO_OUTPUT_BUFFERS_CHANGED = -3,
    AMEDIACODEC_INFO_OUTPUT_FORMAT_CHANGED = -2,
    AMEDIACODEC_INFO_TRY_AGAIN_LATER = -1,
};

AMediaCodec* AMediaCodec_createDecoderByType(const char* mime_type);
media_status_t AMediaCodec_delete(AMediaCodec* codec);
media_status_t AMediaCodec_configure(AMediaCodec* codec, const AMediaFormat* format, ANativeWindow* surface,
                                     AMediaCrypto* crypto, uint32_t flags);
media_status_t AMediaCodec_start(AMediaCodec* codec);
media_status_t AMediaCodec_stop(AMediaCodec* codec);
ssize_t AMediaCodec_dequeueInputBuffer(AMediaCodec* codec, int64_t timeoutUs);
uint8_t* AMediaCodec_getInputBuffer(AMediaCodec* codec, size_t idx, size_t* out_size);
media_status_t AMediaCodec_queueInputBuffer(AMediaCodec* codec, size_t idx, off_t offset, size_t size,
                                            uint64_t time, uint32_t flags);
ssize_t AMediaCodec_dequeueOutputBuffer(AMediaCodec* codec, AMediaCodecBufferInfo* info, int64_t timeoutUs);
uint8_t* AMediaCodec_getOutputBuffer(AMediaCodec* codec, size_t idx, size_t* out_size);
media_status_t AMediaCodec_releaseOutputBuffer(AMediaCodec* codec, size_t idx, bool render);
// The caller owns the returned format and frees it with AMediaFormat_delete.
AMediaFormat* AMediaCodec_getOutputFormat(AMediaCodec* codec);

#ifdef __cplusplus
}
#endif
