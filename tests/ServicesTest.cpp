// The services the app hands every scene: each held under the type it was provided as.
#include "Services.h"

#include <gtest/gtest.h>

namespace {

struct Sound {
    int id = 0;
};
struct Adverts {
    virtual ~Adverts() = default;
    int id = 0;
};
struct TestAdverts : Adverts {};

} // namespace

TEST(Services, EachServiceIsFoundUnderTheTypeItWasProvidedAs) {
    eng::Services services;
    EXPECT_EQ(services.Find<Sound>(), nullptr);

    Sound sound;
    TestAdverts adverts;
    services.Provide<Sound>(&sound);
    services.Provide<Adverts>(&adverts);
    EXPECT_EQ(services.Find<Sound>(), &sound);
    EXPECT_EQ(services.Find<Adverts>(), &adverts);
    EXPECT_EQ(services.Find<const Sound>(), &sound);
    // Provided as the base, it is not found as the derived class.
    EXPECT_EQ(services.Find<TestAdverts>(), nullptr);

    Sound other;
    services.Provide<Sound>(&other);
    EXPECT_EQ(services.Find<Sound>(), &other);

    services.Provide<Sound>(nullptr);
    EXPECT_EQ(services.Find<Sound>(), nullptr);
    EXPECT_EQ(services.Find<Adverts>(), &adverts);
}
