#pragma once
// The parallax picture behind a level of volumes 1 to 4: a far picture and (except in volume 4) a near one,
// each sliding from its left edge to its right edge as the camera crosses the level, the wider one faster.
// Volume 5 plays in caves and has none.

#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"

class Level;

class Background : public engine::Layer {
  public:
    // Loads "Back_%02d" of the level's volume and becomes the level's `background`.
    explicit Background(Level* level);
    static engine::Ptr<Background> create(Level* level);
    ~Background() override;

    // The per-frame parallax, from the level's scrollFraction.
    void update(float dt) override;

    // Picture scales by volume (before the content scale factor); 0 where a volume has no such picture.
    static float farScale(int vol);
    static float nearScale(int vol);

    Level* level = nullptr;           // not owned (the layer keeps a reference so it never outlives it)
    int vol = 1;                      // 1 to 4
    engine::Sprite* back1 = nullptr;  // the far picture, a child of the layer
    engine::Sprite* back2 = nullptr;  // the near picture or null (volume 4), a child of the layer

  private:
    engine::Ptr<engine::RefCounted> hold_;  // keeps `level` alive while the layer is
};
