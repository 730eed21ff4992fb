// Stand-in for the NDK's <SLES/OpenSLES_Android.h>: Android's OpenSL ES extensions the engine uses,
// as the NDK documents them (see ../README.md).
#pragma once

#include "OpenSLES.h"

#ifdef __cplusplus
extern "C" {
#endif

// Declares how a caller describes an Android sound source and drives its player. A locator names
// either a byte range of an open file descriptor or a queue of buffers, and the two interfaces
// feed that queue and set a player's options. A handle points to a pointer to a const function
// table, so a call reads (*itf)->Enqueue(itf, data, size).
typedef int64_t SLAint64;

#define SL_DATALOCATOR_ANDROIDFD ((SLuint32)0x800007BC)
#define SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE ((SLuint32)0x800007BD)
#define SL_ANDROID_KEY_STREAM_TYPE ((const SLchar*)"androidPlaybackStreamType")
#define SL_ANDROID_STREAM_MEDIA ((SLint32)0x00000003)

// OpenSL ES receives a locator as a void pointer and reads locatorType to learn which struct it
// has, so that field must stay first.
typedef struct SLDataLocator_AndroidFD_ {
    SLuint32 locatorType;
    SLint32 fd;
    SLAint64 offset;
    SLAint64 length;
} SLDataLocator_AndroidFD;

typedef struct SLDataLocator_AndroidSimpleBufferQueue {
    SLuint32 locatorType;
    SLuint32 numBuffers;
} SLDataLocator_AndroidSimpleBufferQueue;

extern const SLInterfaceID SL_IID_ANDROIDSIMPLEBUFFERQUEUE;
extern const SLInterfaceID SL_IID_ANDROIDCONFIGURATION;

// Declared ahead of its body because the table's own functions take the handle type as self.
struct SLAndroidSimpleBufferQueueItf_;
typedef const struct SLAndroidSimpleBufferQueueItf_* const* SLAndroidSimpleBufferQueueItf;
typedef void (*slAndroidSimpleBufferQueueCallback)(SLAndroidSimpleBufferQueueItf caller, void* pContext);
struct SLAndroidSimpleBufferQueueItf_ {
    SLresult (*Enqueue)(SLAndroidSimpleBufferQueueItf self, const void* pBuffer, SLuint32 size);
    SLresult (*Clear)(SLAndroidSimpleBufferQueueItf self);
    SLresult (*RegisterCallback)(SLAndroidSimpleBufferQueueItf self,
                                 slAndroidSimpleBufferQueueCallback callback, void* pContext);
};

struct SLAndroidConfigurationItf_;
typedef const struct SLAndroidConfigurationItf_* const* SLAndroidConfigurationItf;
struct SLAndroidConfigurationItf_ {
    SLresult (*SetConfiguration)(SLAndroidConfigurationItf self, const SLchar* configKey,
                                 const void* pConfigValue, SLuint32 valueSize);
};

#ifdef __cplusplus
}
#endif
