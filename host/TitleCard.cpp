// Title-card layout and drawing.
#include "host/TitleCard.h"

#include <algorithm>

#include "host/VideoPlayer.h"

namespace host {

void TitleCard::build(engine::Size screen) {
    screen_ = screen;
    const float w = screen.width, h = screen.height;
    // Laid out in fractions of the screen so every window size gets the same card.
    const float s = h / 768.0f;
    background_ = engine::LayerColor::create({16, 20, 40, 255}, w, h);
    bar_ = engine::LayerColor::create({235, 190, 60, 255}, w, 10 * s);
    bar_->setPosition(0, 0.2f * h);
    title_ = engine::Label::createWithTTF("", kFont, 96 * s);
    title_->setPosition(0.5f * w, 0.62f * h);
    subtitle_ = engine::Label::createWithTTF("", kFont, 44 * s);
    subtitle_->setPosition(0.5f * w, 0.45f * h);
    hint_ = engine::Label::createWithTTF(hintText_, kFont, 26 * s);
    hint_->setPosition(0.5f * w, 0.12f * h);
    hint_->setColor({170, 175, 200});
    video_ = 0;
}

void TitleCard::draw(engine::Renderer& renderer, engine::Size screen, int video, double progress) {
    if (!background_ || !(screen == screen_)) build(screen);
    if (video != video_) {
        const VideoPlayer::Description d = VideoPlayer::describe(video);
        title_->setString(d.title);
        subtitle_->setString(d.subtitle);
        video_ = video;
    }
    // The bar shrinks from full width as the card's time runs out.
    const float left = static_cast<float>(1.0 - std::clamp(progress, 0.0, 1.0));
    bar_->setScaleX(left);
    const engine::Affine identity = engine::Affine::identity();
    background_->visit(renderer, identity, 255);
    bar_->visit(renderer, identity, 255);
    title_->visit(renderer, identity, 255);
    subtitle_->visit(renderer, identity, 255);
    hint_->visit(renderer, identity, 255);
}

}  // namespace host
