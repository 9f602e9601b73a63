// The component registry: one class per name, so scene data always builds the class it means.
#include "Registry.h"

#include <gmock/gmock.h>

namespace first {
class Twin : public eng::Behaviour<Twin> {
  public:
    int value = 1;
};
} // namespace first

namespace second {
class Twin : public eng::Behaviour<Twin> {
  public:
    float value = 2;
};
} // namespace second

TEST(Registry, RefusesASecondClassUnderATakenNameAndNamesBoth) {
    eng::Registry& registry = eng::Registry::Get();
    const eng::ComponentClass* held = registry.Add<first::Twin>("RegistryTestTwin");
    const eng::ComponentClass* secondBefore = second::Twin::classInfo;
    try {
        registry.Add<second::Twin>("RegistryTestTwin");
        ADD_FAILURE() << "a second class took a registered name";
    } catch (const eng::DuplicateComponentName& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("\"RegistryTestTwin\""));
        EXPECT_THAT(e.what(), testing::HasSubstr("first::Twin"));
        EXPECT_THAT(e.what(), testing::HasSubstr("second::Twin"));
    }
    // The first class keeps the name and still builds its own kind.
    ASSERT_EQ(registry.Find("RegistryTestTwin"), held);
    EXPECT_NE(dynamic_cast<first::Twin*>(held->make().get()), nullptr);
    EXPECT_EQ(first::Twin::classInfo, held);
    EXPECT_EQ(second::Twin::classInfo, secondBefore);

    // The refused class can still be registered under a name of its own.
    const eng::ComponentClass* other = registry.Add<second::Twin>("RegistryTestOtherTwin");
    EXPECT_NE(dynamic_cast<second::Twin*>(other->make().get()), nullptr);
    EXPECT_EQ(second::Twin::classInfo, other);
}

TEST(Registry, RegisteringAClassAgainUnderItsNameKeepsTheFirstEntry) {
    eng::Registry& registry = eng::Registry::Get();
    const eng::ComponentClass* once = registry.Add<first::Twin>("RegistryTestTwin");
    EXPECT_EQ(registry.Add<first::Twin>("RegistryTestTwin"), once);
    EXPECT_EQ(first::Twin::classInfo, once);
}

TEST(Registry, EveryRegisteredNameBelongsToOneClass) {
    // The game's and the engine's classes registered at start-up: had two claimed one name, the
    // program would not have started; each entry is the class its name builds.
    for (const std::string& name : eng::Registry::Get().Names()) {
        const eng::ComponentClass* info = eng::Registry::Get().Find(name);
        ASSERT_NE(info->type, nullptr) << name;
        const std::shared_ptr<eng::Component> made = info->make();
        const eng::Component& component = *made;
        EXPECT_EQ(typeid(component), *info->type) << name;
    }
}
