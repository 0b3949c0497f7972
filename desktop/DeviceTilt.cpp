// The device accelerometer, through SDL's sensor support.
#include "desktop/DeviceTilt.h"

#include "engine/core/Log.h"

namespace desktop {

std::unique_ptr<DeviceTilt> DeviceTilt::open() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
        engine::log("Host: no sensors (%s)", SDL_GetError());
        return nullptr;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
            engine::log("Host: tilting with the accelerometer \"%s\"", SDL_SensorGetName(sensor));
            return std::unique_ptr<DeviceTilt>(new DeviceTilt(sensor));
        }
        engine::log("Host: accelerometer %d cannot be opened (%s)", i, SDL_GetError());
    }
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    return nullptr;
}

DeviceTilt::~DeviceTilt() {
    SDL_SensorClose(sensor_);
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

std::optional<double> DeviceTilt::readingX(SDL_DisplayOrientation orientation) const {
    std::array<float, 3> values{};
    if (SDL_SensorGetData(sensor_, values.data(), static_cast<int>(values.size())) != 0)
        return std::nullopt;
    return screenX(values, orientation);
}

double DeviceTilt::screenX(const std::array<float, 3>& values, SDL_DisplayOrientation orientation) {
    // Gravity's pull is opposite to what SDL reports. The devices a desktop runs on are made to
    // be held in landscape, so that is the orientation of their axes; turned, the screen's right
    // edge lies along another of them.
    const double g = SDL_STANDARD_GRAVITY;
    switch (orientation) {
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:  // upside down: screen right is the device's -x
            return values[0] / g;
        case SDL_ORIENTATION_PORTRAIT:  // its right side up: screen right is its -y
            return values[1] / g;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:  // its left side up: screen right is its +y
            return -values[1] / g;
        default:  // as made to be held: screen right is its +x
            return -values[0] / g;
    }
}

}  // namespace desktop
