// The game library's C entry points, called by the host application.
#pragma once

extern "C" {

// Called once when the host starts the native side: logs under the tag "main" and creates the
// one application object (engine::Application::getInstance() afterwards). The host then makes
// its view factory known to the director and calls launch() on the application.
void tovan_native_init(void);

// The end-of-video hook, under the platform's native-method name for the host's video-player
// class ("com/tovan/game/VideoPlayer") and its static native method "onOver". The host may call it
// from any thread; the game hands the work to its game-loop thread.
void Java_com_tovan_game_VideoPlayer_onOver(void* env, void* cls);
}
