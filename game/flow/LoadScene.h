// The loading scene every scene change but a restart passes through: a white screen that
// releases the atlas group of nPrevStage, requests the group of nNextStage (its atlases, then its
// loose pictures), polls until every picture has arrived, registers the frame lists and opens the
// scene of nNextStage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/guide/Decoration.h"

class LoadScene : public engine::LayerColor {
  public:
    static constexpr float kPollInterval = 0.1f;
    static constexpr const char* kPollKey = "checkIsDataLoaded";

    static engine::Scene* createScene();
    static LoadScene* create();
    bool init() override;

    void startLoadItem();
    void release1();
    void release2();
    void release3();
    void release4();
    void release5();
    void release6();
    void release7();
    void release8();
    void release9();
    void release10();
    void preload0();
    void preload1();
    void preload2();
    void preload3();
    void preload4();
    void preload5();
    void preload6();
    void preload7();
    void preload8();
    void preload9();
    void preload10();
    void loadingTextureFinished(engine::Texture* texture);
    void checkIsDataLoaded(float dt);

    // How the fetch of a screen's files stands, for a host that brings them only when the
    // player enters the screen (the browser). Natively there is none: the pack is on disk.
    struct GroupFetch {
        enum class State { Ready, Fetching, Failed };
        State state = State::Ready;
        float fFraction = 1;  // of the files' bytes that have arrived, while fetching
        std::string problem;  // what failed, naming the file
    };
    // Asked for the screen of nNextStage when the loading scene starts (which starts the fetch)
    // and at each poll until its files are on hand; meanwhile a loading bar shows how far it
    // is. A failed fetch opens the world map instead, whose files are always on hand. Empty:
    // no host fetches (the files are all there).
    using GroupFetcher = std::function<GroupFetch(int code)>;
    static void setGroupFetcher(GroupFetcher fetcher);
    static constexpr const char* kFetchPollKey = "waitForGroup";
    void waitForGroup(float dt);

    int32_t getPendingLoads() const { return nPendingLoads; }

    // A seam for tests: sees every texture and frame cache call, in order, before it is made.
    enum class CacheCall { RemoveFrames, RemoveTexture, RequestTexture, AddFrames };
    using CacheObserver = std::function<void(CacheCall call, const std::string& file)>;
    static void setCacheObserver(CacheObserver observer);

  protected:
    int32_t nPendingLoads = 0;
    Decoration* pFetchBar = nullptr;  // while a host fetches the screen's files

  private:
    void preloadNext();
    void releaseGroup(int code);
    void preloadGroup(int code);
    void requestPicture(const std::string& picture);
};
