#pragma once
// A scene that writes its enter/exit calls into a shared list, for the stage and transition tests.

#include <string>
#include <utility>
#include <vector>

#include "engine/scene.h"

namespace engine_test {

struct LoggedScene : engine::Scene {
    LoggedScene(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    std::string name;
    std::vector<std::string>* log;
    void onEnter() override {
        engine::Scene::onEnter();
        log->push_back(name + " enter");
    }
    void onEnterTransitionDidFinish() override {
        engine::Scene::onEnterTransitionDidFinish();
        log->push_back(name + " finish");
    }
    void onExitTransitionDidStart() override {
        engine::Scene::onExitTransitionDidStart();
        log->push_back(name + " start-exit");
    }
    void onExit() override {
        engine::Scene::onExit();
        log->push_back(name + " exit");
    }
};

}  // namespace engine_test
