// Tiny sounds written at test time, so no binary files live in the repository.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace engine::testing {

// A mono 16-bit PCM WAV file holding a sine tone of the given length and peak.
inline void writeWav(const std::filesystem::path& path, int milliseconds, int rate = 22050,
                     double amplitude = 8000.0) {
    const uint32_t frames =
        static_cast<uint32_t>(rate) * static_cast<uint32_t>(milliseconds) / 1000;
    const uint32_t dataBytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(amplitude * std::sin(i * 0.1))));
}

}  // namespace engine::testing
