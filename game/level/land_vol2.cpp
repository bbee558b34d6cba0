// Volume 2's land and decor: the front strip of land tiles seen through a clipping node that the waters cut
// their shapes out of, and the bushes, mushrooms and grass laid from the file and between the water edges.
// Nothing is placed by chance: every piece comes from the file or a fixed grid.

#include <cstdio>

#include "engine/clipping_node.h"
#include "engine/sprite.h"
#include "engine/sprite_batch_node.h"
#include "engine/stage.h"
#include "game/level/level.h"

namespace {

// Land tiles and the strip's lift by level: most levels show six tiles at the bounds' bottom.
struct LandStrip {
    int level;
    int tiles;
    float offset;
};
constexpr LandStrip kLandStrips[] = {
    {19, 6, 8}, {21, 6, 8}, {23, 6, 8}, {26, 7, 8}, {22, 6, 6}, {24, 6, 6},
    {25, 6, 6}, {28, 6, 6}, {29, 6, 6}, {27, 6, 4}, {30, 1, 2},
};
constexpr int kDefaultTiles = 6;
constexpr float kGrassStep = 300;
constexpr float kGrassLeftwardStart = 370;
constexpr int kBatchCapacity = 29;

}  // namespace

void Level::createLandVol2() {
    if (!landClip) return;
    int tiles = kDefaultTiles;
    for (const LandStrip& s : kLandStrips)
        if (s.level == number) {
            tiles = s.tiles;
            landOffset = s.offset;
        }
    const float csf = engine::Stage::instance().getContentScaleFactor();
    const float step = csf >= 1 ? 1023.5f : 1023.0f;
    const int z = 5 * LevelFile::readInt(doc.element("land1").attribute("z"));
    for (int i = 0; i < tiles; ++i) {
        engine::Ptr<engine::Sprite> tile =
            engine::Sprite::createWithSpriteFrameName(i % 2 == 0 ? "land1" : "land1a");
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setPosition(bounds.minX() + float(i) * step, bounds.minY() - 43 + landOffset);
        tile->setScale(csf);
        landClip->addChild(tile, 0, i);
    }
    landClip->setZOrder(z);
}

void Level::createBushAndMushVol2() {
    if (!decorBatch) return;
    struct Series {
        const char* prefix;
        int limit;
        const char* frame;
    };
    const float csf = engine::Stage::instance().getContentScaleFactor();
    for (const Series s :
         {Series{"bush", 20, "bush"}, Series{"mush", 10, "mush2"}, Series{"bigMush", 10, "mush1"}}) {
        // Numbered from 1; the first gap ends the series.
        for (const std::string& name : doc.numberedNames(s.prefix, 1, s.limit)) {
            const pugi::xml_node e = doc.element(name);
            engine::Ptr<engine::Sprite> piece = engine::Sprite::createWithSpriteFrameName(s.frame);
            piece->setAnchorPoint(engine::Vec2(0, 1));
            piece->setPosition(units().toPoints(
                FilePoint{LevelFile::readNumber(e.attribute("x")), LevelFile::readNumber(e.attribute("y"))}));
            piece->setScale(csf);
            decorBatch->addChild(piece);
        }
    }
}

std::vector<float> Level::grassPlaces(float from, float to) {
    std::vector<float> xs;
    if (from < to) {
        for (float x = from; x < to; x += kGrassStep)
            xs.push_back(x);
    } else if (from > to) {
        // Laid leftward, ending where the strip began.
        for (float x = from - kGrassLeftwardStart; x > to - kGrassLeftwardStart; x -= kGrassStep)
            xs.push_back(x);
    }
    return xs;
}

void Level::createGrassVol2(float from, float to) {
    if (!decorBatch) return;
    const float csf = engine::Stage::instance().getContentScaleFactor();
    for (float x : grassPlaces(from, to)) {
        engine::Ptr<engine::Sprite> grass = engine::Sprite::createWithSpriteFrameName("grass");
        grass->setAnchorPoint(engine::Vec2(0, 0.5f));
        grass->setScale(csf);
        grass->setPosition(x, bounds.minY() + 170 + landOffset);
        decorBatch->addChild(grass);
    }
}

void Level::layDecorVol2() {
    if (decorBatch) return;  // laid once, whoever calls createJoints again
    if (number == 28 && decorEdges.size() >= 4) decorEdges[3] -= 100;
    decorEdges.push_back(bounds.maxX());
    engine::Ptr<engine::SpriteBatchNode> batch =
        engine::SpriteBatchNode::create("Volume_02.png", kBatchCapacity);
    decorBatch = batch.get();
    addChild(batch);
    createBushAndMushVol2();
    const std::vector<float>& e = decorEdges;
    if (e.size() >= 2) createGrassVol2(e[1], e[0]);
    if (e.size() > 3) createGrassVol2(e[2], e[3]);
    if (e.size() == 6) createGrassVol2(e[4], e[5]);
}

void Level::createLandClipVol2() {
    engine::Ptr<engine::ClippingNode> clip = engine::ClippingNode::create(engine::Node::create());
    clip->setInverted(true);
    landClip = clip.get();
    addChild(clip);
    createLandVol2();
}
