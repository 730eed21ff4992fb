// Stand-in for OpenSL ES 1.0.1's <SLES/OpenSLES.h>: the types, values and interface methods the
// engine calls, as the standard defines them (see ../README.md). Only the methods used are listed,
// so the interface structs do not have the standard's layout: nothing built with this is linked.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the C interface through which sound is set up and controlled. slCreateEngine yields an
// engine object, whose engine interface creates the output mix and the players, which are objects
// in turn. An object is realized first, then asked for its interfaces by id, and Destroy ends it
// together with them. Methods are called through a table, with the handle passed again as the
// first argument.
typedef uint8_t SLuint8;
typedef int16_t SLint16;
typedef uint16_t SLuint16;
typedef int32_t SLint32;
typedef uint32_t SLuint32;
// 32 bits wide, so an array of C++ bool cannot be passed where SLboolean flags are expected.
typedef SLuint32 SLboolean;
typedef SLuint8 SLchar;
// Hundredths of a decibel: half the amplitude is about -602.
typedef SLint16 SLmillibel;
typedef SLuint32 SLmillisecond;
typedef SLint16 SLpermille;
typedef SLuint32 SLresult;

#define SL_BOOLEAN_FALSE ((SLboolean)0x00000000)
#define SL_BOOLEAN_TRUE ((SLboolean)0x00000001)
#define SL_RESULT_SUCCESS ((SLuint32)0x00000000)
// As the end position of a loop it means the end of the media.
#define SL_TIME_UNKNOWN ((SLuint32)0xFFFFFFFF)
#define SL_MILLIBEL_MIN ((SLmillibel)(-32768))

// The states start at 1, so a zeroed variable is not a valid state.
#define SL_PLAYSTATE_STOPPED ((SLuint32)0x00000001)
#define SL_PLAYSTATE_PAUSED ((SLuint32)0x00000002)
#define SL_PLAYSTATE_PLAYING ((SLuint32)0x00000003)
#define SL_PLAYEVENT_HEADATEND ((SLuint32)0x00000001)

#define SL_DATAFORMAT_MIME ((SLuint32)0x00000001)
#define SL_DATAFORMAT_PCM ((SLuint32)0x00000002)
#define SL_CONTAINERTYPE_UNSPECIFIED ((SLuint32)0x00000001)
#define SL_DATALOCATOR_OUTPUTMIX ((SLuint32)0x00000004)
// In millihertz: 44100 Hz times 1000.
#define SL_SAMPLINGRATE_44_1 ((SLuint32)44100000)
#define SL_PCMSAMPLEFORMAT_FIXED_16 ((SLuint16)0x0010)
#define SL_SPEAKER_FRONT_CENTER ((SLuint32)0x00000004)
#define SL_BYTEORDER_LITTLEENDIAN ((SLuint32)0x00000002)

struct SLInterfaceID_;
// Points to a type that is never completed here, so ids can only be compared by address.
typedef const struct SLInterfaceID_* SLInterfaceID;
extern const SLInterfaceID SL_IID_ENGINE;
extern const SLInterfaceID SL_IID_PLAY;
extern const SLInterfaceID SL_IID_SEEK;
extern const SLInterfaceID SL_IID_VOLUME;

struct SLObjectItf_;
// A pointer to a pointer to the table, hence calls of the form (*object)->Realize(object, ...).
typedef const struct SLObjectItf_* const* SLObjectItf;
struct SLObjectItf_ {
    SLresult (*Realize)(SLObjectItf self, SLboolean async);
    // pInterface is the address of a handle variable whose type must match iid; being void*, it
    // gets no check from the compiler.
    SLresult (*GetInterface)(SLObjectItf self, const SLInterfaceID iid, void* pInterface);
    void (*Destroy)(SLObjectItf self);
};

typedef struct SLDataSource_ {
    // Untyped: the 32-bit type at the start of the struct pointed to tells which locator it is.
    void* pLocator;
    void* pFormat;
} SLDataSource;

typedef struct SLDataSink_ {
    void* pLocator;
    void* pFormat;
} SLDataSink;

typedef struct SLDataFormat_MIME_ {
    SLuint32 formatType;
    SLchar* mimeType;
    SLuint32 containerType;
} SLDataFormat_MIME;

typedef struct SLDataFormat_PCM_ {
    SLuint32 formatType;
    SLuint32 numChannels;
    // Takes millihertz despite its name, so a plain 44100 would mean 44.1 Hz.
    SLuint32 samplesPerSec;
    SLuint32 bitsPerSample;
    SLuint32 containerSize;
    SLuint32 channelMask;
    SLuint32 endianness;
} SLDataFormat_PCM;

typedef struct SLDataLocator_OutputMix {
    SLuint32 locatorType;
    SLObjectItf outputMix;
} SLDataLocator_OutputMix;

typedef struct SLEngineOption_ {
    SLuint32 feature;
    SLuint32 data;
} SLEngineOption;

struct SLEngineItf_;
typedef const struct SLEngineItf_* const* SLEngineItf;
struct SLEngineItf_ {
    // The two arrays run in parallel, numInterfaces entries each: an id and whether the player
    // must have it.
    SLresult (*CreateAudioPlayer)(SLEngineItf self, SLObjectItf* pPlayer, SLDataSource* pAudioSrc,
                                  SLDataSink* pAudioSnk, SLuint32 numInterfaces,
                                  const SLInterfaceID* pInterfaceIds, const SLboolean* pInterfaceRequired);
    SLresult (*CreateOutputMix)(SLEngineItf self, SLObjectItf* pMix, SLuint32 numInterfaces,
                                const SLInterfaceID* pInterfaceIds, const SLboolean* pInterfaceRequired);
};

struct SLPlayItf_;
typedef const struct SLPlayItf_* const* SLPlayItf;
typedef void (*slPlayCallback)(SLPlayItf caller, void* pContext, SLuint32 event);
struct SLPlayItf_ {
    SLresult (*SetPlayState)(SLPlayItf self, SLuint32 state);
    SLresult (*GetPlayState)(SLPlayItf self, SLuint32* pState);
    SLresult (*RegisterCallback)(SLPlayItf self, slPlayCallback callback, void* pContext);
    // A registered callback hears only the events whose bits are set here.
    SLresult (*SetCallbackEventsMask)(SLPlayItf self, SLuint32 eventFlags);
};

struct SLSeekItf_;
typedef const struct SLSeekItf_* const* SLSeekItf;
struct SLSeekItf_ {
    SLresult (*SetLoop)(SLSeekItf self, SLboolean loopEnable, SLmillisecond startPos, SLmillisecond endPos);
};

struct SLVolumeItf_;
typedef const struct SLVolumeItf_* const* SLVolumeItf;
struct SLVolumeItf_ {
    SLresult (*SetVolumeLevel)(SLVolumeItf self, SLmillibel level);
    // Has to be on for SetStereoPosition to be heard.
    SLresult (*EnableStereoPosition)(SLVolumeItf self, SLboolean enable);
    // From -1000, fully left, to 1000, fully right.
    SLresult (*SetStereoPosition)(SLVolumeItf self, SLpermille stereoPosition);
};

SLresult slCreateEngine(SLObjectItf* pEngine, SLuint32 numOptions, const SLEngineOption* pEngineOptions,
                        SLuint32 numInterfaces, const SLInterfaceID* pInterfaceIds,
                        const SLboolean* pInterfaceRequired);

#ifdef __cplusplus
}
#endif
