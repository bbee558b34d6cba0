// The per-frame loop of a running level: controls, the physics step, sprites onto bodies, object updates,
// deadly bodies and bullets, the camera, the win, checkpoint and clock tests. Level scripts run their own
// rules after this.

#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/renderer.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "game/actors/game_object.h"
#include "game/actors/live_object.h"
#include "game/actors/player.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/level/contact_listener.h"
#include "game/level/level.h"
#include "game/level/level_hud.h"
#include "physics/body_record.h"

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kTab4Step = 0.033333335f;
constexpr float kTab4Step4 = 0.03125f;
constexpr float kRopeColourR = 140, kRopeColourG = 129, kRopeColourB = 91;
constexpr float kDashColourR = 190, kDashColourG = 176, kDashColourB = 115;
// Beyond the level's frame by this share of the screen (its width sideways, its height up or down) the ball
// has left the world.
constexpr float kLastGuardMargin = 0.5f;
// A spent bullet is parked here, far outside every level.
constexpr float kBulletPark = 50000;

// Camera rules shared by many levels of a volume. In space these levels keep the ball in the middle of the
// screen (and, but for the boss, at its height too); in the caves the first list centres on the ball and the
// second follows it down.
constexpr int kSpaceCentredLevels[] = {47, 51, 53, 55, 56, 57, 58, 59, 60};
constexpr int kCaveCentredLevels[] = {64, 65, 66, 68, 69, 70};
constexpr int kCaveFollowDownLevels[] = {62, 63, 64, 67, 71, 73};

template <size_t N>
bool inList(const int (&list)[N], int n) {
    return std::find(std::begin(list), std::end(list), n) != std::end(list);
}

engine::Color4F rgb(float r, float g, float b) {
    return engine::Color4F(r / 255.f, g / 255.f, b / 255.f, 1);
}

}  // namespace

// ---------- controls ----------

void Level::onEnter() {
    // The controller keys reach the level through Game::keyPressed, which sets the held-key flags read
    // each frame; the level listens to no keys itself.
    engine::Layer::onEnter();
}

void Level::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    Game* game = Game::sharedGame();
    game->sceneCode = scene::kLevel;
    if (musicReady) game->playGameMusic();
    scheduleUpdate();
    if (game->gameMode == 1) game->levelTime = 0;
}

// ---------- the frame ----------

void Level::update(float dt) {
    if (engine::Stage::instance().isPaused()) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ++frames_;
    Game* game = Game::sharedGame();
    leftPressed = (hud && hud->leftHeld()) || game->leftKeyDown;
    rightPressed = (hud && hud->rightHeld()) || game->rightKeyDown;
    jumpPressed = (hud && hud->jumpHeld()) || game->jumpKeyDown;

    updatePhysicsAndObjects(dt);
    // A second into the level (its start has the cores to itself until then), the next level's pictures
    // are decoded on worker threads while this one is played; near its end they become textures, one a
    // frame, so that the frame that builds the next level finds them ready. A boss level leads to the menus.
    if (frames_ == 60 && !isBoss) game->prefetchLevelPictures(number + 1);
    if (state == 1 || (player && player->sprite &&
                       player->sprite->getPositionX() > bounds.minX() + 0.8f * bounds.size.width))
        engine::TextureCache::instance().adoptPrefetched(1);

    // The last guard: inside the frame only the level's own hazards kill, but a ball that got out of it
    // whichever way (gravity points up in some levels) is lost rather than left falling for ever.
    if (player && player->alive && player->sprite && state == 0) {
        const engine::Vec2 p = player->sprite->getPosition();
        const float mx = kLastGuardMargin * design_.width, my = kLastGuardMargin * design_.height;
        if (p.x < bounds.minX() - mx || p.x > bounds.maxX() + mx || p.y < bounds.minY() - my ||
            p.y > bounds.maxY() + my)
            player->Fall();
    }

    const bool alive = player && player->alive;
    bool toChecks = false;
    if (state == 1) {
        if (alive) winTest();
        return;
    }
    if (!isBoss) {
        updateCamera(dt);
        if (alive) {
            winTest();
            toChecks = true;
        }
    } else {
        toChecks = alive;
    }
    if (toChecks) {
        if (state != 0) return;
        checkPointTest();
        if (vol == 5) game->emitterClock += dt;
    }
    if (state != 0) return;
    levelClock(dt);
}

// Time counts from the ball's first move until it is teleported. In game mode 1 the bar shows this
// time, so it is refreshed every frame once the clock has left zero.
void Level::levelClock(float dt) {
    Game* game = Game::sharedGame();
    if (player && player->hasMoved && !player->teleported) game->levelTime += dt;
    if (game->gameMode == 1 && game->levelTime > 0 && hud) hud->updateBar(0, true);
}

void Level::updatePhysicsAndObjects(float dt) {
    if (!world) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    float h;
    if (isTab4) {
        h = vol == 4 ? kTab4Step4 : kTab4Step;
    } else {
        // Volume 4 runs at 15/16 speed: a frame of 0.016 s becomes a step of 0.015 s.
        h = vol == 4 ? dt * 0.9375f : dt;
        // Below 30 frames a second the game runs slower than real time rather than taking bigger steps.
        h = std::min(h, kMaxStep);
    }
    world->step(h, kVelocityIterations, kPositionIterations);

    // While this is set, destroyBody() only queues bodies. Freeing one at once could leave the
    // walk holding a dead pointer when it calls GetNext().
    inObjectPass_ = true;
    // Bodies made during the pass go to the head of the list, which the walk has already left; bodies
    // destroyed during it stay in the list until the pass ends.
    for (b2Body* b = world->get().GetBodyList(); b; b = b->GetNext()) {
        // A body already queued for destruction gets no more sprite moves, object updates or
        // contact tests in this pass.
        if (!doomed_.empty() && std::find(doomed_.begin(), doomed_.end(), b) != doomed_.end()) continue;
        physics::BodyRecord* r = physics::record(b);
        if (!r || !r->sprite) continue;
        engine::Node* node = r->sprite.get();
        if (b->GetType() != b2_staticBody) {
            if (auto* s = dynamic_cast<engine::Sprite*>(node)) synchSpriteWithBody(s, b);
        }
        // The object runs after its sprite was moved, so it sees the position of this step. It
        // gets the frame time dt, not the capped or slowed step h.
        if (engine::RefCounted* o = node->getUserObject())
            if (auto* object = dynamic_cast<GameObject*>(o)) object->update(dt);
        // The body still exists here even if update() has just passed it to destroyBody(), since
        // that call only queued it.
        if (r->isBullet) {
            if (b->GetType() == b2_dynamicBody) {
                // Bullets fly straight: their weight is held up.
                b->SetAwake(true);
                // A force lasts for one step and this one is applied after the step, so it acts in
                // the next frame and must be renewed each time.
                b->ApplyForce(b2Vec2(0, b->GetMass() * gravity), b->GetWorldCenter(), true);
            }
            contactPass(b);
        } else if (r->isDeadly) {
            contactPass(b);
        }
    }
    inObjectPass_ = false;
    std::vector<b2Body*> doomed;
    // The swap empties doomed_ before anything is freed, so no dead pointer is left in it to match
    // against in the next frame.
    doomed.swap(doomed_);
    for (b2Body* b : doomed)
        world->destroyBody(b);
}

void Level::contactPass(b2Body* body) {
    physics::BodyRecord* self = physics::record(body);
    if (!self) return;
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        b2Contact* c = ce->contact;
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        b2Body* other = ce->other;
        const b2Fixture* first = other->GetFixtureList();
        const bool sensor = first && first->IsSensor();
        const engine::Node* otherSprite = physics::spriteOf(other);
        auto* live = otherSprite ? dynamic_cast<LiveObject*>(otherSprite->getUserObject()) : nullptr;
        if (live && live->alive) {
            if (self->isHurting) {
                Game::sharedGame()->playEffect("pl_damage");
                live->Injure(10);
            } else {
                deadlyTouched(*live);
                if (live == player)
                    player->Prick();
                else
                    live->Kill();
            }
        }
        if (self->isBullet && !sensor) {
            // Spent: parked far away as a static body. Changing its type drops its contacts, so stop here.
            if (self->sprite) self->sprite->setVisible(false);
            body->SetTransform(b2Vec2(kBulletPark, kBulletPark), 0);
            self->isBullet = false;
            body->SetType(b2_staticBody);
            return;
        }
    }
}

// Callers must drop their pointer straight away, whether the body is freed now or at the end of
// the pass. The search keeps a body from being queued twice and so freed twice.
void Level::destroyBody(b2Body* body) {
    if (!body || !world) return;
    if (inObjectPass_) {
        if (std::find(doomed_.begin(), doomed_.end(), body) == doomed_.end()) doomed_.push_back(body);
        return;
    }
    world->destroyBody(body);
}

void Level::keepObject(GameObject* object) {
    if (object) objects_.emplace_back(object);
}

b2Body* Level::playerBody() const {
    return player ? player->body : nullptr;
}

// ---------- camera ----------

void Level::updateCamera(float dt) {
    if (!player || !player->sprite) return;
    const float W = design_.width, H = design_.height;
    const float px = player->sprite->getPositionX(), py = player->sprite->getPositionY();

    float c = 0, d = 0;
    if (!viewPoints.empty()) {
        if (px <= viewPoints.front().x) {
            c = viewPoints.front().f;
            d = viewPoints.front().y;
        } else {
            size_t i = 1;
            while (i < viewPoints.size() && !(viewPoints[i].x > px))
                ++i;
            if (i >= viewPoints.size()) {
                c = viewPoints.back().f;
                d = viewPoints.back().y;
            } else {
                const ViewPoint& a = viewPoints[i - 1];
                const ViewPoint& b = viewPoints[i];
                const float span = b.x - a.x;
                const float t = span != 0 ? (px - a.x) / span : 0;
                c = a.f + (b.f - a.f) * t;
                d = a.y + (b.y - a.y) * t;
            }
        }
    }

    if (vol == 2 && H < 768) d -= (768 - H) * 0.125f;
    if (vol == 4) {
        if (inList(kSpaceCentredLevels, number)) {
            c = 0.5f;
            if (!isBoss) d = py;
        }
        const float v =
            player->alive && player->body && !player->teleported ? player->body->GetLinearVelocity().x : 0;
        camSpeed += (v - camSpeed) * dt;
        c -= camSpeed / 50;
        c = std::clamp(c, 0.3f, 0.7f);
        if (py > d + 0.1f * H) d = py - spaceCameraLead() * H;
    }
    if (vol == 5) {
        if (isBoss && H < 768) d += (768 - H) * 0.0625f;
        if (inList(kCaveCentredLevels, number)) {
            c = 0.5f;
            d = py;
        }
        if (inList(kCaveFollowDownLevels, number) && py > d + 0.1f * H) d = py - 0.1f * H;
    }
    adjustCamera(c, d, px, py);
    if (H > 0 && W / H > 1.7777778f && bounds.size.width != 0) {
        const float o = 1 - (16.0f / 9.0f) / (W / H);
        const float u = (px - bounds.minX()) / bounds.size.width;
        float k = o * (py - d);
        adjustWideCamera(u, c, k);
        d += k;
    }

    float X = W * c - px;
    float Y = 0.5f * H - d;
    X = std::min(X, -leftLimit);
    X = std::max(X, W - bounds.maxX());
    Y = std::min(Y, -bounds.minY());
    Y = std::max(Y, H - bounds.maxY());
    setPosition(X, Y);
    const float scrollable = bounds.size.width - W;
    scrollFraction = scrollable != 0 ? (std::fabs(bounds.minX()) - X) / scrollable : 0;
}

// ---------- drawing ----------

void Level::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) {
    engine::Layer::visit(renderer, parentTransform);
    if (!isVisible() || !world) return;
    const engine::AffineTransform t = parentTransform * nodeToParentTransform();
    const float dpi = float(engine::Stage::instance().getDPI());
    for (b2Joint* j = world->get().GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() != e_distanceJoint && j->GetType() != e_ropeJoint) continue;
        const b2Vec2 a = j->GetAnchorA(), b = j->GetAnchorB();
        const engine::Vec2 pa(a.x * PTM_RATIO, a.y * PTM_RATIO), pb(b.x * PTM_RATIO, b.y * PTM_RATIO);
        renderer.drawSegment(t, pa, pb, dpi / 500 * 10, rgb(kRopeColourR, kRopeColourG, kRopeColourB));
        renderer.drawDashedLine(t, pa, pb, 8, dpi / 500 * 5, rgb(kDashColourR, kDashColourG, kDashColourB));
    }
    if (vol == 4) drawAlienRays(renderer, t);  // actors/alien_box.cpp
}

void Level::ShakeIt(float amplitude, int) {
    // Volume 5 shakes the level itself; elsewhere the background, the scene's first layer behind the level.
    engine::Node* target = this;
    if (vol != 5) {
        target = nullptr;
        if (engine::Node* scene = getParent();
            scene && !scene->getChildren().empty() && scene->getChildren().front().get() != this)
            target = scene->getChildren().front().get();
    }
    // A target that is still moving is left alone. A second shake would otherwise take a position
    // in mid-shake as the place to return to.
    if (!target || target->getNumberOfRunningActions() > 0) return;
    const engine::Vec2 back = vol == 5 ? target->getPosition() : engine::Vec2(0, 0);
    auto there = engine::MoveBy::create(0.05f, engine::Vec2(-amplitude, -amplitude));
    auto again = engine::MoveBy::create(0.05f, engine::Vec2(amplitude, amplitude));
    // Five times there and back takes 0.5 s; the last 0.05 s brings the target exactly to its
    // resting place.
    auto shake = engine::Repeat::create(engine::Sequence::create(there, again), 5);
    target->runAction(engine::Sequence::create(shake, engine::MoveTo::create(0.05f, back)));
}
