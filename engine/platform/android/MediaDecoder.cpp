/*
 * Turns the first audio track in a byte range of an open file into 16-bit samples in memory, using
 * the platform's extractor and codec. One call does it all on the calling thread: it picks the
 * track, sets up a decoder, then in each turn feeds at most one compressed sample and takes at
 * most one block of sound, until the stream ends, the cap is reached or the decoder stalls.
 * Failures come back as text in the result's error, with no samples.
 */
#include "MediaDecoder.h"

#include <media/NdkMediaCodec.h>
#include <media/NdkMediaExtractor.h>
#include <media/NdkMediaFormat.h>

#include <cstring>
#include <memory>

namespace eng::android {

namespace {

// How long one wait for the decoder's buffers may take, and how many turns in a row without input
// taken or sound given mean it is stuck (a broken file must not hang the worker).
constexpr int64_t kWaitUs = 10000;
// An idle turn waits up to 10 ms for input and 10 ms for output, so 201 of them give up after
// about 4 s, or about 2 s once the input is finished.
constexpr int kMaxIdleWaits = 200;

struct ExtractorDeleter {
    void operator()(AMediaExtractor* e) const { AMediaExtractor_delete(e); }
};
struct FormatDeleter {
    void operator()(AMediaFormat* f) const { AMediaFormat_delete(f); }
};
struct CodecDeleter {
    void operator()(AMediaCodec* c) const {
        AMediaCodec_stop(c);
        AMediaCodec_delete(c);
    }
};

}  // namespace

// Reaching maxFrames is a success with the sound cut there, not an error. The file descriptor is
// not closed here.
DecodedSound decodeSound(int fd, long long start, long long length, size_t maxFrames) {
    DecodedSound out;
    std::unique_ptr<AMediaExtractor, ExtractorDeleter> extractor(AMediaExtractor_new());
    if (!extractor || AMediaExtractor_setDataSourceFd(extractor.get(), fd, start, length) != AMEDIA_OK) {
        out.error = "the platform cannot read the file";
        return out;
    }
    // Owns the text that mime points to, so it has to live until the last use of mime below.
    std::unique_ptr<AMediaFormat, FormatDeleter> format;
    const char* mime = nullptr;
    for (size_t i = 0; i < AMediaExtractor_getTrackCount(extractor.get()); ++i) {
        format.reset(AMediaExtractor_getTrackFormat(extractor.get(), i));
        if (format && AMediaFormat_getString(format.get(), AMEDIAFORMAT_KEY_MIME, &mime) && mime &&
            std::strncmp(mime, "audio/", 6) == 0) {
            AMediaExtractor_selectTrack(extractor.get(), i);
            break;
        }
        // The next reset() frees this text, and a null mime after the last track is what tells
        // that none was sound.
        mime = nullptr;
    }
    if (!mime) {
        out.error = "no sound track in the file";
        return out;
    }
    int32_t channels = 0;
    int32_t rate = 0;
    AMediaFormat_getInt32(format.get(), AMEDIAFORMAT_KEY_CHANNEL_COUNT, &channels);
    AMediaFormat_getInt32(format.get(), AMEDIAFORMAT_KEY_SAMPLE_RATE, &rate);
    std::unique_ptr<AMediaCodec, CodecDeleter> codec(AMediaCodec_createDecoderByType(mime));
    if (!codec) {
        out.error = std::string("no decoder for ") + mime;
        return out;
    }
    if (AMediaCodec_configure(codec.get(), format.get(), nullptr, nullptr, 0) != AMEDIA_OK ||
        AMediaCodec_start(codec.get()) != AMEDIA_OK) {
        out.error = std::string("the decoder for ") + mime + " refused the file";
        return out;
    }
    bool inputDone = false;
    int idle = 0;  // turns in a row in which the decoder took nothing and gave nothing
    for (;;) {
        bool progressed = false;
        if (!inputDone) {
            const ssize_t in = AMediaCodec_dequeueInputBuffer(codec.get(), kWaitUs);
            if (in >= 0) {
                progressed = true;
                size_t capacity = 0;
                uint8_t* buffer = AMediaCodec_getInputBuffer(codec.get(), static_cast<size_t>(in), &capacity);
                const ssize_t size =
                    buffer ? AMediaExtractor_readSampleData(extractor.get(), buffer, capacity) : -1;
                // No more samples, or no buffer to read into: an empty buffer with the end flag
                // lets the decoder give out what it still holds, and no input follows it.
                if (size < 0) {
                    AMediaCodec_queueInputBuffer(codec.get(), static_cast<size_t>(in), 0, 0, 0,
                                                 AMEDIACODEC_BUFFER_FLAG_END_OF_STREAM);
                    inputDone = true;
                } else {
                    // Taken before advance(), which moves on to the next sample. A negative time
                    // would turn into a huge unsigned one, hence the 0.
                    const int64_t time = AMediaExtractor_getSampleTime(extractor.get());
                    AMediaCodec_queueInputBuffer(codec.get(), static_cast<size_t>(in), 0,
                                                 static_cast<size_t>(size),
                                                 static_cast<uint64_t>(time < 0 ? 0 : time), 0);
                    AMediaExtractor_advance(extractor.get());
                }
            }
        }
        AMediaCodecBufferInfo info{};
        const ssize_t outIndex = AMediaCodec_dequeueOutputBuffer(codec.get(), &info, kWaitUs);
        if (outIndex >= 0) {
            size_t size = 0;
            const uint8_t* data =
                AMediaCodec_getOutputBuffer(codec.get(), static_cast<size_t>(outIndex), &size);
            // Counted in single samples and worked out anew for each block, because the format may
            // change: 1000 frames are 2000 samples in stereo, 1000 in mono.
            const size_t cap = maxFrames * static_cast<size_t>(channels > 0 ? channels : 1);
            if (data && info.size > 0 && info.offset >= 0 &&
                static_cast<size_t>(info.offset) + static_cast<size_t>(info.size) <= size) {
                const auto* pcm = reinterpret_cast<const int16_t*>(data + info.offset);
                const size_t count = static_cast<size_t>(info.size) / sizeof(int16_t);
                // If the channel count drops from 2 to 1 with 1500 samples held and maxFrames at
                // 1000, cap falls to 1000; the comparison keeps the unsigned subtraction from
                // wrapping.
                const size_t room = out.samples.size() < cap ? cap - out.samples.size() : 0;
                out.samples.insert(out.samples.end(), pcm, pcm + std::min(count, room));
                progressed = progressed || count > 0;
            }
            // Handed back even when nothing was copied, or the decoder would run out of buffers;
            // only after the copy, since data points into it.
            AMediaCodec_releaseOutputBuffer(codec.get(), static_cast<size_t>(outIndex), false);
            if ((info.flags & AMEDIACODEC_BUFFER_FLAG_END_OF_STREAM) || out.samples.size() >= cap) {
                break;  // the end, or as much as an effect may hold
            }
        } else if (outIndex == AMEDIACODEC_INFO_OUTPUT_FORMAT_CHANGED) {
            // The decoder says what it really gives (some give stereo for a mono file).
            progressed = true;
            std::unique_ptr<AMediaFormat, FormatDeleter> given(AMediaCodec_getOutputFormat(codec.get()));
            if (given) {
                AMediaFormat_getInt32(given.get(), AMEDIAFORMAT_KEY_CHANNEL_COUNT, &channels);
                AMediaFormat_getInt32(given.get(), AMEDIAFORMAT_KEY_SAMPLE_RATE, &rate);
            }
        }
        // A negative index other than the format change is no progress, so a decoder that only
        // returns errors ends below too.
        idle = progressed ? 0 : idle + 1;
        if (idle > kMaxIdleWaits) {
            out.error = "the decoder stopped answering";
            out.samples.clear();
            return out;
        }
    }
    if (out.samples.empty() || channels <= 0 || rate <= 0) {
        out.error = "the file decodes to no sound";
        out.samples.clear();
        return out;
    }
    out.channels = channels;
    out.rate = rate;
    return out;
}

}  // namespace eng::android
