// MP3 through libmp3lame.
#include "content/Mp3Encoder.h"

#include <lame/lame.h>

#include <memory>
#include <stdexcept>

namespace content {

// Turns one block of mono samples into a complete MP3 byte stream in a single pass: it sets up a
// LAME handle that the unique_ptr closes on every way out, encodes, flushes, and then fills in the
// first frame.
std::vector<uint8_t> Mp3Encoder::encode(const std::vector<int16_t>& samples, int sampleRate) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) throw std::runtime_error("mp3: lame_init failed");
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 96);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), 7);
    lame_set_lowpassfreq(lame.get(), 11000);
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("mp3: bad encoder settings");

    // Room for LAME's worst case of 1.25 bytes a sample plus 7200, and more for the flush: 44100
    // samples get 55125 + 7200 + 16384 = 78709 bytes.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(lame.get(), samples.data(), samples.data(),
                               static_cast<int>(samples.size()), out.data(),
                               static_cast<int>(out.size()));
    if (n < 0) throw std::runtime_error("mp3: encoding failed");
    // The flush appends after the n bytes already written, with only the space left as its limit.
    int m = lame_encode_flush(lame.get(), out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) throw std::runtime_error("mp3: flush failed");
    out.resize(static_cast<size_t>(n + m));

    // The first frame was held for the Info tag; it can be filled in now that the length is known.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    // A size of 0 means no tag was made, and the stream stays as encoded.
    if (tagSize > 0 && tagSize <= out.size()) std::copy(tag, tag + tagSize, out.begin());
    return out;
}

}  // namespace content
