// The effect decoder's loop on a stand-in of the NDK's extractor and codec: what it keeps, the format
// the codec says it really gives, the cap, and that a broken file or a stuck codec ends in an error
// instead of a hang.
#include <media/NdkMediaCodec.h>
#include <media/NdkMediaExtractor.h>
#include <media/NdkMediaFormat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "MediaDecoder.h"

using namespace eng::android;

namespace {

// Runs decodeSound against a scripted set of AMedia functions, linked in place of the platform's.
// Each case copies its script into the shared g_script before the call, and the extractor and
// codec functions read it to decide what to return. Every buffer queued as input becomes one entry
// in the codec's output queue, which later dequeues turn into 16-bit values. Counters of reads and
// of codecs made and deleted are set to zero before a case and compared after it.
struct Format {
    std::string mime;
    int32_t rate = 0;
    int32_t channels = 0;
};

// What the stand-in file holds and how the stand-in codec behaves.
struct Script {
    bool opens = true;
    std::vector<Format> tracks;
    int inputs = 3;               // samples of compressed data in the file
    // With the default 3 inputs a whole file gives 300 values, the count the uncut cases expect.
    size_t outputPerInput = 100;  // 16-bit values the codec gives for each
    bool hasDecoder = true;
    bool formatChange = false;  // the codec first says it gives this instead:
    // Returned by AMediaCodec_getOutputFormat whether or not a change was announced; left unset it
    // has a rate and channel count of 0.
    Format given;
    // Checked only when an input buffer is asked for. As nothing can then be queued, the output
    // side stays empty by itself.
    bool stuck = false;       // takes nothing and gives nothing
    bool badOffsets = false;  // gives buffers whose offset lies past their end
};

Script g_script;
int g_inputsRead = 0;
int g_codecsDeleted = 0;
int g_codecsMade = 0;

struct FakeExtractor {
    // Index of the current sample. Reading leaves it alone; only AMediaExtractor_advance moves it.
    int next = 0;
};
struct FakeCodec {
    // First in, first out, one entry per queued input, so the flags of the last input come out
    // after all the data.
    std::deque<std::pair<size_t, uint32_t>> outputs;  // values, flags
    bool formatPending = false;
    std::vector<uint8_t> in = std::vector<uint8_t>(64);
    // Holds only the latest output; the next dequeue overwrites it.
    std::vector<int16_t> out;
};

}  // namespace

// The NDK headers only declare these three types. Completing them at global scope lets the
// pointers in its signatures carry the state above.
struct AMediaExtractor : FakeExtractor {};
struct AMediaCodec : FakeCodec {};
struct AMediaFormat : Format {};

extern "C" {
const char* AMEDIAFORMAT_KEY_MIME = "mime";
const char* AMEDIAFORMAT_KEY_SAMPLE_RATE = "sample-rate";
const char* AMEDIAFORMAT_KEY_CHANNEL_COUNT = "channel-count";

// Both functions that hand out a format allocate it, so the caller has to release each one here.
media_status_t AMediaFormat_delete(AMediaFormat* f) {
    delete f;
    return AMEDIA_OK;
}
bool AMediaFormat_getInt32(AMediaFormat* f, const char* name, int32_t* out) {
    if (std::strcmp(name, AMEDIAFORMAT_KEY_SAMPLE_RATE) == 0) {
        *out = f->rate;
        return true;
    }
    if (std::strcmp(name, AMEDIAFORMAT_KEY_CHANNEL_COUNT) == 0) {
        *out = f->channels;
        return true;
    }
    return false;
}
// The pointer given out belongs to the format's own string and dies with AMediaFormat_delete, so a
// caller that needs the name longer must copy it.
bool AMediaFormat_getString(AMediaFormat* f, const char* name, const char** out) {
    if (std::strcmp(name, AMEDIAFORMAT_KEY_MIME) != 0) {
        return false;
    }
    *out = f->mime.c_str();
    return true;
}

AMediaExtractor* AMediaExtractor_new() {
    return new AMediaExtractor();
}
media_status_t AMediaExtractor_delete(AMediaExtractor* e) {
    delete e;
    return AMEDIA_OK;
}
// The descriptor and range are ignored, which is why the test can pass a 3 it never opened.
media_status_t AMediaExtractor_setDataSourceFd(AMediaExtractor*, int, off64_t, off64_t) {
    return g_script.opens ? AMEDIA_OK : AMEDIA_ERROR_UNKNOWN;
}
size_t AMediaExtractor_getTrackCount(AMediaExtractor*) {
    return g_script.tracks.size();
}
AMediaFormat* AMediaExtractor_getTrackFormat(AMediaExtractor*, size_t i) {
    auto* f = new AMediaFormat();
    // Assigns only the Format part, since the derived type has no assignment from a plain Format.
    static_cast<Format&>(*f) = g_script.tracks[i];
    return f;
}
media_status_t AMediaExtractor_selectTrack(AMediaExtractor*, size_t) {
    return AMEDIA_OK;
}
// Reports half the offered capacity without writing any bytes, and -1 once the samples are used
// up. Only successful reads are counted, so the count shows how much of the file was consumed.
ssize_t AMediaExtractor_readSampleData(AMediaExtractor* e, uint8_t*, size_t capacity) {
    if (e->next >= g_script.inputs) {
        return -1;
    }
    ++g_inputsRead;
    return static_cast<ssize_t>(capacity / 2);
}
int64_t AMediaExtractor_getSampleTime(AMediaExtractor* e) {
    return e->next * 1000;
}
bool AMediaExtractor_advance(AMediaExtractor* e) {
    ++e->next;
    return e->next < g_script.inputs;
}

// Returns before counting when there is no decoder, so made and deleted both stay 0 in that case.
AMediaCodec* AMediaCodec_createDecoderByType(const char*) {
    if (!g_script.hasDecoder) {
        return nullptr;
    }
    ++g_codecsMade;
    auto* c = new AMediaCodec();
    c->formatPending = g_script.formatChange;
    return c;
}
media_status_t AMediaCodec_delete(AMediaCodec* c) {
    ++g_codecsDeleted;
    delete c;
    return AMEDIA_OK;
}
media_status_t AMediaCodec_configure(AMediaCodec*, const AMediaFormat*, ANativeWindow*, AMediaCrypto*,
                                     uint32_t) {
    return AMEDIA_OK;
}
media_status_t AMediaCodec_start(AMediaCodec*) {
    return AMEDIA_OK;
}
media_status_t AMediaCodec_stop(AMediaCodec*) {
    return AMEDIA_OK;
}
// Buffer 0 is free at every call unless the script is stuck, so input never has to wait for output
// to be drained.
ssize_t AMediaCodec_dequeueInputBuffer(AMediaCodec*, int64_t) {
    return g_script.stuck ? AMEDIACODEC_INFO_TRY_AGAIN_LATER : 0;
}
uint8_t* AMediaCodec_getInputBuffer(AMediaCodec* c, size_t, size_t* size) {
    *size = c->in.size();
    return c->in.data();
}
media_status_t AMediaCodec_queueInputBuffer(AMediaCodec* c, size_t, off_t, size_t size, uint64_t,
                                            uint32_t flags) {
    // An empty input, such as one that only carries the end-of-stream flag, yields an entry with
    // no values but keeps its flags.
    c->outputs.emplace_back(size > 0 ? g_script.outputPerInput : 0, flags);
    return AMEDIA_OK;
}
// A pending format change comes out first and once, before any data; then queued entries in order;
// with none left, the caller is told to try again.
ssize_t AMediaCodec_dequeueOutputBuffer(AMediaCodec* c, AMediaCodecBufferInfo* info, int64_t) {
    if (c->formatPending) {
        c->formatPending = false;
        return AMEDIACODEC_INFO_OUTPUT_FORMAT_CHANGED;
    }
    if (c->outputs.empty()) {
        return AMEDIACODEC_INFO_TRY_AGAIN_LATER;
    }
    auto [values, flags] = c->outputs.front();
    c->outputs.pop_front();
    c->out.assign(values, 7);
    // A normal output is 100 values, or 200 bytes, so an offset of 1000 lies well outside it.
    info->offset = g_script.badOffsets ? 1000 : 0;
    info->size = static_cast<int32_t>(values * sizeof(int16_t));
    info->presentationTimeUs = 0;
    info->flags = flags;
    return 0;
}
// The size is that of the whole buffer in bytes, the bound against which offset and size from the
// dequeue can be checked.
uint8_t* AMediaCodec_getOutputBuffer(AMediaCodec* c, size_t, size_t* size) {
    *size = c->out.size() * sizeof(int16_t);
    return reinterpret_cast<uint8_t*>(c->out.data());
}
media_status_t AMediaCodec_releaseOutputBuffer(AMediaCodec*, size_t, bool) {
    return AMEDIA_OK;
}
AMediaFormat* AMediaCodec_getOutputFormat(AMediaCodec*) {
    auto* f = new AMediaFormat();
    static_cast<Format&>(*f) = g_script.given;
    return f;
}
}  // extern "C"

namespace {

TEST(MediaDecoder, KeepsWhatTheCodecGivesAndEndsEveryBrokenCaseWithAReason) {
    const Format vorbis{"audio/vorbis", 22050, 1};
    struct Case {
        const char* what;
        Script script;
        // Counted in frames, while samples counts single values: the stereo case's 300 values are
        // 150 frames.
        size_t maxFrames;
        size_t samples;
        int channels, rate;
        const char* error;  // a piece of it; "" for none
    };
    Script plain;
    plain.tracks = {vorbis};
    Script videoFirst = plain;
    // The sound track is at index 1 here, so taking the first track without looking at its type
    // would fail.
    videoFirst.tracks = {{"video/avc", 0, 0}, vorbis};
    Script stereo = plain;
    stereo.formatChange = true;
    // Differs from the track in both rate and channels, so a result still carrying the file's
    // 22050 and 1 is noticed.
    stereo.given = {"audio/raw", 48000, 2};
    Script unreadable = plain;
    unreadable.opens = false;
    Script silentFile;
    silentFile.tracks = {{"video/avc", 0, 0}};
    Script noDecoder = plain;
    noDecoder.hasDecoder = false;
    Script stuck = plain;
    stuck.stuck = true;
    Script lying = plain;
    lying.badOffsets = true;
    Script empty = plain;
    // The first read already gives -1, so no values ever come out and the result has to be an
    // error, not an empty success.
    empty.inputs = 0;
    const Case cases[] = {
        {"three packets", plain, 1000, 300, 1, 22050, ""},
        {"the sound track after a picture track", videoFirst, 1000, 300, 1, 22050, ""},
        {"the codec gives another format than the file says", stereo, 1000, 300, 2, 48000, ""},
        {"cut at the cap, without decoding the rest", plain, 150, 150, 1, 22050, ""},
        {"a file the platform cannot read", unreadable, 1000, 0, 0, 0, "cannot read"},
        {"no sound track", silentFile, 1000, 0, 0, 0, "no sound track"},
        {"no decoder for it", noDecoder, 1000, 0, 0, 0, "no decoder for audio/vorbis"},
        {"a codec that never answers", stuck, 1000, 0, 0, 0, "stopped answering"},
        {"buffers that point past their end", lying, 1000, 0, 0, 0, "no sound"},
        {"a file without packets", empty, 1000, 0, 0, 0, "no sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_script = c.script;
        g_inputsRead = 0;
        g_codecsDeleted = 0;
        g_codecsMade = 0;
        const DecodedSound d = decodeSound(3, 0, 100, c.maxFrames);
        EXPECT_EQ(d.samples.size(), c.samples);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.rate, c.rate);
        // An empty string stands for success, where the error must be exactly empty; otherwise a
        // fragment of the message is enough.
        if (*c.error) {
            EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
        } else {
            EXPECT_EQ(d.error, "");
        }
        EXPECT_EQ(g_codecsDeleted, g_codecsMade);  // every codec made is let go, whatever happened
    }
    // The cap stops reading the file: two packets of the three give the 150 values kept.
    g_script = plain;
    g_inputsRead = 0;
    decodeSound(3, 0, 100, 150);
    EXPECT_EQ(g_inputsRead, 2);
}

}  // namespace
