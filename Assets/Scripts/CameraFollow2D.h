#pragma once
#include "Graphics.h"
#include "Registry.h"

// Keeps the view on the player: every frame its object moves a share of the
// way toward a point ahead of the target, on the side the target last moved
// to. The profile key "Cam" can hand the view to a boss.
class CameraFollow2D : public eng::Behaviour<CameraFollow2D> {
  public:
    float dumping = 1.5f;
    float m_ViewWidth = 0;
    float m_ViewHeight = 0;
    eng::Vec2 offset{2, 1};
    bool isLeft = false;
    eng::Ref<eng::GameObject> player;
    int lastX = 0;
    int WhoOnCam = 0;
    eng::Ref<eng::Camera> m_OrthographicCamera;

    static constexpr float kBossViewSize = 13;
    static constexpr float kBossViewDelay = 2;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

    // Makes the player the target and puts the view on its look-ahead point at once.
    void FindPlayer(bool playerIsLeft);

  private:
    void Sizing();
    // A new target by tag; with nothing bearing the tag the current one stays.
    void FollowTagged(const char* tag);
};
