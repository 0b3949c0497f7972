// A device accelerometer that SDL reports (a tablet's or a convertible's), read as the engine's
// accelerometer readings are given (engine::Acceleration): the pull of gravity in g along the
// screen's x, positive when the screen's right edge is the lower one.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <optional>

namespace desktop {

class DeviceTilt {
  public:
    // The first accelerometer SDL lists, opened; nothing when there is none (or SDL's sensor
    // support cannot start).
    static std::unique_ptr<DeviceTilt> open();
    ~DeviceTilt();
    DeviceTilt(const DeviceTilt&) = delete;
    DeviceTilt& operator=(const DeviceTilt&) = delete;

    // The current reading along the screen's x, or nothing while the sensor gives no data.
    std::optional<double> readingX(SDL_DisplayOrientation orientation) const;

    // SDL gives metres per second squared along the device's own axes (those of its natural
    // orientation, landscape for the devices a desktop runs on), pointing away from the pull of
    // gravity; the screen shown in `orientation` turns those axes. An unknown orientation is
    // taken as the natural one.
    static double screenX(const std::array<float, 3>& values, SDL_DisplayOrientation orientation);

  private:
    explicit DeviceTilt(SDL_Sensor* sensor) : sensor_(sensor) {}
    SDL_Sensor* sensor_;
};

}  // namespace desktop
