// Stand-in for the NDK's <media/NdkMediaExtractor.h> (API 21): what the engine calls (see ../README.md).
#pragma once

#include <stdbool.h>
#include <stdint.h>
#include <sys/types.h>

#include "NdkMediaError.h"
#include "NdkMediaFormat.h"

#ifdef __cplusplus
extern "C" {
#endif

// Declares the calls that pull encoded samples out of a media file. A source is set from a
// descriptor and a byte range, a track is chosen by its format and selected, and then each sample
// is read, timed and stepped past with AMediaExtractor_advance.
struct AMediaExtractor;
typedef struct AMediaExtractor AMediaExtractor;

AMediaExtractor* AMediaExtractor_new(void);
media_status_t AMediaExtractor_delete(AMediaExtractor* extractor);
media_status_t AMediaExtractor_setDataSourceFd(AMediaExtractor* extractor, int fd, off64_t offset,
                                               off64_t length);
size_t AMediaExtractor_getTrackCount(AMediaExtractor* extractor);
AMediaFormat* AMediaExtractor_getTrackFormat(AMediaExtractor* extractor, size_t idx);
media_status_t AMediaExtractor_selectTrack(AMediaExtractor* extractor, size_t idx);
// Returns -1 once no samples are left, so the result must be checked before it serves as a size.
ssize_t AMediaExtractor_readSampleData(AMediaExtractor* extractor, uint8_t* buffer, size_t capacity);
int64_t AMediaExtractor_getSampleTime(AMediaExtractor* extractor);
bool AMediaExtractor_advance(AMediaExtractor* extractor);

#ifdef __cplusplus
}
#endif
