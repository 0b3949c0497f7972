// Encodes mono 16-bit samples as an MPEG-1 Layer III stream with LAME's library.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

class Mp3Encoder {
  public:
    // 96 kbit/s constant rate, with a leading Info frame that records the encoder delay and
    // padding. Throws std::runtime_error if the encoder refuses.
    static std::vector<uint8_t> encode(const std::vector<int16_t>& samples, int sampleRate);
};

}  // namespace content
