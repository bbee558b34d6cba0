// Inputs the fuzz targets found, kept so the faults stay fixed: numbers no int or long long can hold in
// property lists (sprite atlases, particle files).

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"

using namespace engine;

namespace {

std::string plistWith(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

TEST(HostilePlist, NumbersOutsideEveryIntegerTypeAreClampedNotCast) {
    struct Case {
        const char* value;
        std::string text;  // asString
        int asInt;
    };
    const Case cases[] = {
        {"<integer>9223372036854775807</integer>", "9223372036854775807", 2147483647},
        {"<integer>9223372036854775808</integer>", "9223372036854775807", 2147483647},
        {"<integer>-9223372036854775809</integer>", "-9223372036854775808", -2147483647 - 1},
        {"<integer>99999999999999999999999</integer>", "9223372036854775807", 2147483647},
        {"<integer>-7</integer>", "-7", -7},
        {"<real>1e300</real>", "1e+300", 2147483647},
        {"<real>-1e300</real>", "-1e+300", -2147483647 - 1},
        {"<real>nan</real>", "nan", 0},
        {"<string>-nan</string>", "-nan", 0},
        {"<string>inf</string>", "inf", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PlistValue root;
        ASSERT_TRUE(parsePlist(plistWith(std::string("<array>") + c.value + "</array>"), root));
        ASSERT_EQ(root.asArray().size(), 1u);
        const PlistValue& v = root.asArray()[0];
        EXPECT_EQ(v.asString(), c.text);
        EXPECT_EQ(v.asInt(), c.asInt);
    }
}

class HostileParticles : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogEcho(false);
        Stage::resetInstance();
        TextureCache::resetInstance();
    }
    void TearDown() override {
        TextureCache::resetInstance();
        Stage::resetInstance();
        setLogEcho(true);
    }
};

// A particle file's count and emitter type past int's range: the count is capped, the type is not radius.
TEST_F(HostileParticles, HugeCountsAndTypesAreClamped) {
    struct Case {
        const char* count;
        const char* type;
        int total;
    };
    const Case cases[] = {
        {"<integer>9223372036854775808</integer>", "<real>1e30</real>", 100000},
        {"<real>3e38</real>", "<real>-1e30</real>", 100000},
        {"<real>nan</real>", "<string>nan</string>", 0},
        {"<real>-1e20</real>", "<real>1.5</real>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        PlistValue root;
        ASSERT_TRUE(parsePlist(
            plistWith(std::string("<dict><key>maxParticles</key>") + c.count + "<key>emitterType</key>" +
                      c.type + "<key>particleLifespan</key><real>1</real></dict>"),
            root));
        Ptr<ParticleSystem> ps = make<ParticleSystem>();
        ps->initWithDictionary(root, "", "hostile");
        EXPECT_EQ(ps->getTotalParticles(), c.total);
        for (int i = 0; i < 3; ++i)
            ps->update(1.0f / 30);
    }
}

}  // namespace
