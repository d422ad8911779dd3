#pragma once
// The test fixture that registers the stand-in Sun, Earth and Moon of SolarSystemBodies.h for one test
// and removes them after it.

#include <gtest/gtest.h>

#include "SolarSystemBodies.h"

namespace fakes {

// Registers the Sun, the Earth and the Moon for one test.
struct SolarSystem : ::testing::Test {
    std::shared_ptr<Sun> sun = std::make_shared<Sun>();
    std::shared_ptr<Earth> earth = std::make_shared<Earth>();
    std::shared_ptr<Moon> moon = std::make_shared<Moon>(earth);
    void SetUp() override {
        setTheSun(sun);
        setHomePlanet(earth);
        setTheMoon(moon);
    }
    void TearDown() override {
        setTheSun(nullptr);
        setHomePlanet(nullptr);
        setTheMoon(nullptr);
    }
};

} // namespace fakes
